#pragma once

#include "app/CPELRIXDlg.h"
#include "platform/TemplateBuilder.h"
#include "serial/PortMap.h"

#include "PtyPeer.h"
#include "VirtualDrive.h"

#include <QPushButton>

#include <memory>

// The main window with COM1 mapped to `device` and opened.
inline std::unique_ptr<CPELRIXDlg> MainWindowOn(const QString& device)
{
    PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + device, {}, nullptr);
    auto dialog = std::make_unique<CPELRIXDlg>();
    Control<QPushButton>(dialog.get(), 1007)->click();
    return dialog;
}

// The main window on COM1, whose other end the test holds: a bare
// pseudo-terminal peer or the virtual drive.
template <typename OtherEnd>
struct WindowFixture {
    OtherEnd peer;
    std::unique_ptr<CPELRIXDlg> dialog;

    template <typename... Arguments>
    explicit WindowFixture(Arguments&&... arguments)
        : peer(std::forward<Arguments>(arguments)...), dialog(MainWindowOn(peer.SlavePath()))
    {
    }

    template <typename Widget = QWidget>
    Widget* Item(int id) const
    {
        return Control<Widget>(dialog.get(), id);
    }
};

using TerminalFixture = WindowFixture<PtyPeer>;
using DriveFixture = WindowFixture<VirtualDrive>;
