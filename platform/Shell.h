#pragma once

#include <QString>

#include <optional>

class QWidget;

// Where the last file of each kind was chosen; kept between runs by whoever
// keeps the program's settings.
class FolderMemory {
public:
    virtual QString LastFolder(const QString& kind) const = 0;
    virtual void KeepFolder(const QString& kind, const QString& folder) = 0;

protected:
    ~FolderMemory() = default;
};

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
        // The kind of file ("capture", "parameters", ...): the dialog starts
        // where the last file of that kind was chosen, when that folder is
        // still there. Empty: a dialog that keeps no folder.
        QString kind;
    };

    virtual ~Shell() = default;

    // The full path of the chosen file, or an empty text when cancelled.
    virtual QString ChooseFile(QWidget* parent, const FileRequest& request);
    // A modal message box with an OK button.
    virtual void ShowMessage(QWidget* parent, const QString& text);
    // A modal question with two buttons: true when the user chose `goOn`.
    // `stop` is the default, and what Escape or closing the box answers.
    virtual bool AskToGoOn(QWidget* parent, const QString& text, const QString& goOn, const QString& stop);
    // A modal box asking for a whole number from `lowest` to `highest`,
    // `value` at first; nothing when the user cancels.
    virtual std::optional<int> AskNumber(QWidget* parent, const QString& text, int value, int lowest, int highest);
    // Opens the file with the desktop's default program for it.
    virtual void OpenDocument(const QString& path);
    // Opens a text file in the desktop's text editor.
    virtual void OpenTextFile(const QString& path);

    static Shell& Current();
    // Puts `shell` in place of the current one (not owned); null restores the desktop's.
    static void Replace(Shell* shell);

    // The current shell's file dialog, started in the last folder of the
    // request's kind, which it keeps once a file is chosen.
    static QString Choose(QWidget* parent, FileRequest request);
    // Where folders are kept (not owned); null: nowhere, every dialog starts
    // where its request says.
    static void KeepFoldersIn(FolderMemory* memory);
};

// Filter texts in the "description|patterns|...||" form as file dialogs list them.
QStringList NameFiltersFromText(const QString& filter);
