#pragma once

#include "core/ParameterList.h"
#include "pages/PageHost.h"

#include <QByteArrayView>
#include <QObject>

#include <functional>
#include <optional>

class CCompareDlg;
class QMenu;
class QWidget;
class Session;
class StatusLine;
class Transfers;

// The parameter tools of the "工具" menu: the drive's parameters kept in a
// file, and compared with a file in a window that can write the file into the
// drive and read it back; and the backup of the drive's block kept before its
// parameters are put at risk. What reaches the drive goes as dialogues the
// window starts.
class ParameterTools : public QObject {
    Q_OBJECT

public:
    static constexpr int kSaveDriveParametersCommand = 32900;
    static constexpr int kCompareWithFileCommand = 32901;

    // What the tools ask of the window around them.
    struct Hooks {
        // A dialogue runs: the menus are locked, and the tools with them.
        std::function<bool()> dialogueRunning;
        // The page shown asks the drive for its block again.
        std::function<void()> reread;
    };

    ParameterTools(QWidget* window, Session& session, PageHost& host, StatusLine& status, Transfers& transfers,
                   Hooks hooks);

    // The tools' entries, at the end of `menu`.
    void AddTo(QMenu* menu);
    // See PageHost::BackUpBlock.
    Backup BackUpBlock(const QString& block);

private:
    void OnSaveDriveParameters();
    void OnCompareWithFile();
    // Reads the drive's parameters as a dialogue and hands them to `then`;
    // when they do not come, `then` gets nothing and the status line says
    // why. False when it did not start.
    bool StartReadingParameters(std::function<void(const std::optional<QList<DriveParameter>>& parameters)> then);
    // The compare window's write: the file loaded, then read back.
    void WriteCompared(CCompareDlg* compare, const QByteArray& content, const QList<DriveParameter>& file);
    // A backup of `block` kept in a file; when it cannot be, the user
    // decides whether the action goes on without one.
    Backup KeepBackup(QByteArrayView block);

    QWidget* m_window;
    Session& m_session;
    PageHost& m_host;
    StatusLine& m_status;
    Transfers& m_transfers;
    Hooks m_hooks;
};
