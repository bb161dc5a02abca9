#pragma once

#include "pages/CTabPage.h"

// The parameter page: 24 settings of the drive's parameter block, each
// written back on its own when Enter is released in its edit; the pulse-mode
// defaults, save and reboot.
class CDlgTab2 : public CTabPage {
public:
    CDlgTab2();

    bool PreTranslateMessage(QWidget* target, QEvent* event) override;
    void OnReplyBlock(const QString& block) override;

private:
    void CommitField(QWidget* window);
};
