#pragma once

#include "platform/OleColor.h"

#include <QString>

class QWidget;

namespace lumetick {

// The common-dialog component: a colour picker, an open-file dialog and the
// help command. An instance keeps what was set on it and what it last
// reported, from one use to the next.
class CommonDialog {
public:
    virtual ~CommonDialog() = default;

    int Flags = 0;
    OleColor Color = 0;
    QString Filter;
    QString FileName;
    // The folder the open-file dialog starts in; empty: the current folder.
    QString InitDir;
    bool CancelError = false;
    int HelpCommand = 0;
    QString HelpFile;

    // Each shows its dialog modally and returns true when the user chose
    // (a colour, a file), false when the dialog was cancelled. A cancel
    // leaves Color and FileName as they were.
    virtual bool ShowColor() = 0;
    virtual bool ShowOpen() = 0;
    // Shows HelpFile (resolved against the current folder) in the help
    // viewer; false if it could not be shown.
    virtual bool ShowHelp() = 0;

    // Qt's form of a filter text "Description | *.a;*.b": "Description (*.a *.b)".
    static QString qtFilter(const QString& filter);
};

class CommonDialogFactory {
public:
    virtual ~CommonDialogFactory() = default;
    // An instance owned by the caller, its dialogs parented to `owner`.
    virtual CommonDialog* create(QWidget* owner) = 0;
};

} // namespace lumetick
