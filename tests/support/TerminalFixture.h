#pragma once

#include "app/CPELRIXDlg.h"
#include "platform/TemplateBuilder.h"
#include "resources/ControlIds.h"
#include "serial/PortMap.h"

#include "PtyPeer.h"
#include "VirtualDrive.h"

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

#include <memory>

inline void WaitForDialogues(const CPELRIXDlg& window, int timeoutMs = 60'000);

// The main window with COM1 mapped to `device` and opened while page `tab`
// is shown (a network port's open waited for). On the Modbus page (tab 4)
// opening sends nothing, so a test sees only the bytes it sends itself; on
// the others the page asks for the drive's parameters.
inline std::unique_ptr<CPELRIXDlg> MainWindowOn(const QString& device, int tab = 4)
{
    PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + device, {}, nullptr);
    auto dialog = std::make_unique<CPELRIXDlg>();
    Control<QTabBar>(dialog.get(), ids::mainwin::kTabs)->setCurrentIndex(tab);
    Control<QPushButton>(dialog.get(), ids::mainwin::kOpenClose)->click();
    WaitForDialogues(*dialog);
    return dialog;
}

// The device a window's COM1 stands for: a bare peer's terminal, or the link
// to the virtual drive's, which leads to its new terminal after a replug.
inline QString PortDevice(const PtyPeer& peer) { return peer.SlavePath(); }
inline QString PortDevice(const VirtualDrive& drive) { return drive.LinkPath(); }

// The main window on COM1, whose other end the test holds: a bare
// pseudo-terminal peer or the virtual drive.
template <typename OtherEnd, int Tab = 4>
struct WindowFixture {
    OtherEnd peer;
    std::unique_ptr<CPELRIXDlg> dialog;

    template <typename... Arguments>
    explicit WindowFixture(Arguments&&... arguments)
        : peer(std::forward<Arguments>(arguments)...), dialog(MainWindowOn(PortDevice(peer), Tab))
    {
    }

    template <typename Widget = QWidget>
    Widget* Item(int id) const
    {
        return Control<Widget>(dialog.get(), id);
    }
};

// Waits until the window's dialogues and queries have ended, their endings
// shown: they run on a thread of their own, so a click that starts one
// returns at once.
inline void WaitForDialogues(const CPELRIXDlg& window, int timeoutMs)
{
    QTRY_VERIFY_WITH_TIMEOUT(!window.Busy(), timeoutMs);
}

// Runs `action` once, as soon as the window's status line starts with
// `prefix` (a download's progress, say), while the window goes on.
class WhenStatus {
public:
    WhenStatus(const CPELRIXDlg& window, const QString& prefix, std::function<void()> action)
    {
        auto* status = Control<QLabel>(&window, ids::mainwin::kStatus);
        QObject::connect(&m_timer, &QTimer::timeout, [this, status, prefix, action] {
            if (!status->text().startsWith(prefix))
                return;
            m_timer.stop();
            action();
        });
        m_timer.start(5);
    }

private:
    QTimer m_timer;
};

using TerminalFixture = WindowFixture<PtyPeer>;
using DriveFixture = WindowFixture<VirtualDrive>;
