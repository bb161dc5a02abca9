#pragma once

#include "pages/CTabPage.h"

// The second parameter page: 18 further settings of the drive's parameter block.
class CDlgTab5 : public CTabPage {
public:
    CDlgTab5();
};
