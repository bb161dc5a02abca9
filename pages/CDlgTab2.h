#pragma once

#include "pages/CTabPage.h"

// The parameter page: 24 settings of the drive's parameter block.
class CDlgTab2 : public CTabPage {
public:
    CDlgTab2();
};
