#pragma once

#include "app/CPELRIXDlg.h"
#include "platform/TemplateBuilder.h"
#include "serial/PortMap.h"

#include "PtyPeer.h"

#include <QPushButton>

#include <memory>

// The main window with COM1 open on a pseudo-terminal whose other end the
// test holds.
struct TerminalFixture {
    PtyPeer peer;
    std::unique_ptr<CPELRIXDlg> dialog;

    TerminalFixture()
    {
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + peer.SlavePath(), {}, nullptr);
        dialog = std::make_unique<CPELRIXDlg>();
        Control<QPushButton>(dialog.get(), 1007)->click();
    }

    template <typename Widget = QWidget>
    Widget* Item(int id) const
    {
        return Control<Widget>(dialog.get(), id);
    }
};
