#pragma once

#include "pages/CTabPage.h"

// The motion page: jog, servo on and off, home, moves, fixed power, save, reboot and transfers.
class CDlgTab1 : public CTabPage {
public:
    CDlgTab1();
};
