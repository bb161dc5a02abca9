// The main window opening ports that may be on the network: a network port's
// open waits for its server (up to the connect time limit) while the window
// keeps working, and the firmware loader's settings switch on the same
// connection where the port can.

#include "app/CNetworkPortsDlg.h"
#include "app/CPELRIXDlg.h"
#include "platform/ComboList.h"
#include "serial/PortMap.h"

#include <QPushButton>

using namespace ids::mainwin;

bool CPELRIXDlg::ReopenPort(int baud)
{
    // A local port is closed and opened again as it always was.
    const bool inPlace = m_session.IsOpen() && m_session.Port().SwitchesInPlace() && m_session.Port().IsAlive();
    if (!inPlace)
        ClosePort();
    m_reopening = true;
    const bool opened = OpenPort(baud);
    m_reopening = false;
    if (!opened && inPlace && !m_session.IsOpen()) {
        // The switch that failed closed the port: the window's closed
        // state, with the failure still said.
        const QString why = Control(this, kStatus)->toolTip();
        ClosePort();
        ShowOpenFailure(why, {}, false);
    }
    return opened;
}

bool CPELRIXDlg::OpeningPort(bool network, const std::function<bool()>& open)
{
    if (!network)
        return open();
    // Within a dialogue the window is locked already, and the dialogue's
    // cancel is the open's too.
    const bool alone = !m_dialogueRunning;
    QWidget* openClose = Control(this, kOpenClose);
    const bool comGroupEnabled = Control(this, kPortList)->isEnabled();
    if (alone) {
        m_stopRequested = false;
        LockForDialogue(true);
        EnableComGroup(false);
        openClose->setEnabled(false);
    }
    m_portOpening = true;
    ++m_runs;
    const bool opened = open();
    --m_runs;
    m_portOpening = false;
    if (alone) {
        openClose->setEnabled(true);
        EnableComGroup(comGroupEnabled);
        LockForDialogue(false);
        if (m_exitRequested && m_runs == 0)
            OnExit();
    }
    return opened;
}

void CPELRIXDlg::OnNetworkPorts()
{
    CNetworkPortsDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The list is refreshed where it can be chosen from: an open port's
    // entry stays as it was opened.
    if (m_portList->isEnabled())
        ListPorts(m_portList);
}
