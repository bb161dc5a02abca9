#pragma once

#include "platform/Shell.h"

#include <QStringList>

// Stands in for the desktop while it lives: answers file dialogs with a set
// path and questions with a set answer, and records what the program asks
// to open.
class FakeShell : public Shell {
public:
    FakeShell() { Shell::Replace(this); }
    ~FakeShell() override { Shell::Replace(nullptr); }

    QString ChooseFile(QWidget*, const FileRequest& request) override
    {
        requests.append(request);
        return chosenFile;
    }
    void ShowMessage(QWidget*, const QString& text) override { messages << text; }
    bool AskToGoOn(QWidget*, const QString& text, const QString&, const QString&) override
    {
        questions << text;
        return goOn;
    }
    void OpenDocument(const QString& path) override { documents << path; }
    void OpenTextFile(const QString& path) override { textFiles << path; }

    QString chosenFile;  // empty: the user cancels
    bool goOn = false;   // the answer to every question: the default, stop
    QStringList questions;
    QList<FileRequest> requests;
    QStringList messages;
    QStringList documents;
    QStringList textFiles;
};
