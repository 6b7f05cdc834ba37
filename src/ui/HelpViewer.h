// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QTextBrowser;
class QUrl;

namespace lumetick {

// The program's help window: shows the help document, an HTML file of our
// own, in a text browser. Links are followed only within the document and to
// other help documents in the same folder; nothing outside the program is
// opened or run. A missing or unreadable document is reported in the window.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* owner);

    // Shows the help document at `path` in the viewer of `owner`: creates the
    // viewer when there is none, opens the document when it is not already
    // shown, and brings the viewer forward.
    static HelpViewer* showHelpFile(QWidget* owner, const QString& path);
    // The viewer of `owner` that is open now, or null.
    static HelpViewer* of(const QWidget* owner);

    // Shows the document at `path`; links may then open the help documents
    // of its folder.
    void showFile(const QString& path);
    // The document shown (its full path), empty while a message is shown.
    QString shownFile() const { return file_; }
    QTextBrowser* browser() const { return browser_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void load(const QString& path);
    void followLink(const QUrl& link);
    void showMessage(const QString& text);
    void updateTitle();

    QTextBrowser* browser_ = nullptr;
    QString root_; // the folder whose help documents links may open
    QString file_;
    bool closing_ = false;
};

} // namespace lumetick
