#pragma once

#include "pages/CTabPage.h"

// The parameter page: 24 settings of the drive's parameter block, each
// written back on its own when Enter is released in its edit; the pulse-mode
// defaults, save and reboot.
class CDlgTab2 : public CTabPage {
public:
    CDlgTab2();

    void OnReplyBlock(const QString& block) override;

protected:
    void CommitField(QWidget* window) override;
};
