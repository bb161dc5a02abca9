#pragma once

#include <QString>

class QWidget;

// What the program asks of the desktop: file dialogs, message boxes and
// opening documents. One object serves the whole program; tests put their own
// in its place.
class Shell {
public:
    struct FileRequest {
        bool save = false;
        QString filter;        // "Text File(*.txt)|*.txt||"; empty lists every file
        QString proposedName;  // file name offered in a save dialog
        QString startFolder;   // empty: the dialog's own choice
    };

    virtual ~Shell() = default;

    // The full path of the chosen file, or an empty text when cancelled.
    virtual QString ChooseFile(QWidget* parent, const FileRequest& request);
    // A modal message box with an OK button.
    virtual void ShowMessage(QWidget* parent, const QString& text);
    // A modal question with two buttons: true when the user chose `goOn`.
    // `stop` is the default, and what Escape or closing the box answers.
    virtual bool AskToGoOn(QWidget* parent, const QString& text, const QString& goOn, const QString& stop);
    // Opens the file with the desktop's default program for it.
    virtual void OpenDocument(const QString& path);
    // Opens a text file in the desktop's text editor.
    virtual void OpenTextFile(const QString& path);

    static Shell& Current();
    // Puts `shell` in place of the current one (not owned); null restores the desktop's.
    static void Replace(Shell* shell);
};

// Filter texts in the "description|patterns|...||" form as file dialogs list them.
QStringList NameFiltersFromText(const QString& filter);
