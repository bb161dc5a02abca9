#pragma once

#include "pages/CTabPage.h"

// The Modbus register test page.
class CDlgTab4 : public CTabPage {
public:
    CDlgTab4();
};
