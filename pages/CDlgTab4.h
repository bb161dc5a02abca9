#pragma once

#include "pages/CTabPage.h"

// The Modbus register test page.
class CDlgTab4 : public CTabPage {
public:
    CDlgTab4();

    // The page talks to the drive through its own Modbus master, not the
    // terminal: it asks nothing when shown.
    void UploadParameters() override {}
};
