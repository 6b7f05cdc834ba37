// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The yardstick of the benchmarks: the plainest Qt 6 clock window one would
// write, a main window with a menu bar, five labels and a 500 ms QTimer that
// writes the time. Nothing is tuned: the timer is a default coarse timer and
// the labels are laid out by a grid.

#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTime>
#include <QTimer>
#include <QWidget>

class BareWindow : public QMainWindow {
public:
    BareWindow() {
        setWindowTitle(QStringLiteral("Bare Qt window"));
        QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
        file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
        menuBar()->addMenu(QStringLiteral("&Settings"))->addAction(QStringLiteral("&Colours"));
        menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));

        auto* central = new QWidget(this);
        auto* grid = new QGridLayout(central);
        utcCaption = new QLabel(QStringLiteral("UTC"), central);
        utcTime = new QLabel(central);
        status = new QLabel(QStringLiteral("Start QSO"), central);
        localTime = new QLabel(central);
        localCaption = new QLabel(QStringLiteral("Local"), central);
        grid->addWidget(utcCaption, 0, 0);
        grid->addWidget(utcTime, 0, 1);
        grid->addWidget(status, 0, 2);
        grid->addWidget(localTime, 0, 3);
        grid->addWidget(localCaption, 0, 4);
        setCentralWidget(central);

        tick();
        connect(&timer, &QTimer::timeout, this, &BareWindow::tick);
        timer.start(500);
    }

    QLabel* utcCaption;
    QLabel* utcTime;
    QLabel* status;
    QLabel* localTime;
    QLabel* localCaption;

private:
    void tick() {
        localTime->setText(QTime::currentTime().toString());
        utcTime->setText(QDateTime::currentDateTimeUtc().time().toString(QStringLiteral("HH:mm")));
    }

    QTimer timer;
};
