// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/OleColor.h"

#include <QString>

#include <optional>

class QWidget;

namespace lumetick {

// The standard dialogs the windows use: pick a colour, pick a file to open,
// show a help document. Each runs modally over `owner` and returns what the
// user chose, or nothing when the dialog was cancelled (or its owner went
// away while it was open).
class CommonDialogs {
public:
    virtual ~CommonDialogs() = default;
    virtual std::optional<OleColor> pickColor(QWidget* owner, OleColor initial) = 0;
    // `filter` is "Description | *.a;*.b"; the dialog opens in `folder`.
    virtual std::optional<QString> pickFile(QWidget* owner, const QString& filter, const QString& folder) = 0;
    // Shows the document at `path` in the help viewer of `owner`; false if
    // it could not be shown.
    virtual bool showHelp(QWidget* owner, const QString& path) = 0;

    // Qt's form of a filter text "Description | *.a;*.b": "Description (*.a *.b)".
    static QString qtFilter(const QString& filter);
};

class QtCommonDialogs final : public CommonDialogs {
public:
    std::optional<OleColor> pickColor(QWidget* owner, OleColor initial) override;
    std::optional<QString> pickFile(QWidget* owner, const QString& filter, const QString& folder) override;
    bool showHelp(QWidget* owner, const QString& path) override;
};

} // namespace lumetick
