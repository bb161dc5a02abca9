// The main window's reconnection: with "自動重新連線" checked, a port whose
// device went away (a USB converter unplugged) is watched for, twice a
// second, and opened again with the same line settings once its device is
// back. A dialogue the loss cut short keeps its ending in view: the status
// line says it again with the reconnection.

#include "app/CPELRIXDlg.h"
#include "app/CReceiveView.h"
#include "platform/DebugOutput.h"
#include "serial/PortMap.h"

#include <QCheckBox>
#include <QPushButton>

using namespace ids::mainwin;

namespace {

constexpr int kWatchPeriodMs = 500;

}  // namespace

void CPELRIXDlg::WatchForReturn()
{
    if (!Control<QCheckBox>(this, kAutoReconnect)->isChecked())
        return;
    m_lostSettings = m_session.Settings();
    m_timers.SetTimer(TIMER_RECONNECT, kWatchPeriodMs);
}

void CPELRIXDlg::StopWatching()
{
    m_timers.KillTimer(TIMER_RECONNECT);
}

void CPELRIXDlg::OnReconnectTick()
{
    if (m_runner.Running())
        return;  // the last try still waits for its server
    if (!Control<QCheckBox>(this, kAutoReconnect)->isChecked() || m_session.IsOpen()) {
        StopWatching();
        return;
    }
    // A network port is back when its server takes the connection again.
    const bool network = PortMap::Current().IsNetworkPort(m_lostSettings.portNumber);
    QString device = PortMap::Current().DevicePath(m_lostSettings.portNumber);
    if (!network) {
        device = FindReturnedDevice(m_openedDevice);
        if (device.isEmpty())
            return;
        PortMap::Current().SetDevicePath(m_lostSettings.portNumber, device);
    }
    // Just plugged in, a device may not take an open yet (its permissions
    // are still being set): the next look tries again. A try the user
    // cancelled ends the watch.
    OpenPort(m_lostSettings, [this, device](bool opened) {
        if (!opened) {
            if (m_session.LastFailure().kind == OpenFailureKind::Cancelled)
                StopWatching();
            return;
        }
        StopWatching();
        DebugOutput(QStringLiteral("COM%1 back as %2").arg(m_lostSettings.portNumber).arg(device));
        m_receiveView->EmptyAt(m_session.Received().EmptiedAt());
        Control(this, kSend)->setEnabled(!m_dialogueRunning);
        Control(this, kAutoSend)->setEnabled(!m_dialogueRunning);
        ShowPortState();
        QString text = QStringLiteral("COM%1 已重新連線").arg(m_lostSettings.portNumber);
        if (!m_lostEnding.isEmpty())
            text += QStringLiteral("（%1）").arg(std::exchange(m_lostEnding, {}));
        ShowStatus(text);
        // The drive may have changed while it was away (or been replaced).
        RereadParameters();
    });
}
