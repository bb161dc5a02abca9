#pragma once

#include "pages/CTabPage.h"

// The second parameter page: 18 further settings of the drive's parameter
// block (start-up, supply voltage, coordinates, the serial ports' speeds and
// mode, station number, multi-axis linking, speeds, limits, homing), each
// written back on its own when Enter is released in its edit.
class CDlgTab5 : public CTabPage {
public:
    CDlgTab5();

    void OnReplyBlock(const QString& block) override;

protected:
    void CommitField(QWidget* window) override;
};
