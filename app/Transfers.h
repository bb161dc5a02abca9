#pragma once

#include "core/DialogueEnding.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class PageHost;
class QWidget;
class Session;
class StatusLine;

// The transfers into the drive: a parameter file and a program file, each
// chosen (from the desktop at first, then from the folder of the last file
// of its kind), read whole and checked, then sent by its dialogue, which the
// window starts.
class Transfers : public QObject {
    Q_OBJECT

public:
    // What the transfers ask of the window around them.
    struct Hooks {
        // A dialogue runs: no file dialog comes in the middle of it.
        std::function<bool()> dialogueRunning;
        // The page shown asks the drive for its block again.
        std::function<void()> reread;
    };

    struct ChosenFile {
        QString path;
        QByteArray content;
    };

    Transfers(QWidget* window, Session& session, PageHost& host, StatusLine& status, Hooks hooks);

    // The file dialog and the reading; nothing when cancelled, unreadable
    // (the user told), or asked for while a dialogue runs.
    std::optional<ChosenFile> ChooseTransferFile(DialogueKind kind);
    void DownloadParameters();
    void DownloadProgram();

private:
    QString ChooseDesktopFile(DialogueKind kind);
    // A file chosen for a transfer, read whole; false (the user told) when
    // it cannot be read.
    bool ReadTransferFile(DialogueKind kind, const QString& path, QByteArray* content);

    QWidget* m_window;
    Session& m_session;
    PageHost& m_host;
    StatusLine& m_status;
    Hooks m_hooks;
};
