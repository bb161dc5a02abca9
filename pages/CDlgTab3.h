#pragma once

#include "pages/CTabPage.h"

// The motor model page: drive model, motor type and control mode, version text, firmware update.
class CDlgTab3 : public CTabPage {
public:
    CDlgTab3();
};
