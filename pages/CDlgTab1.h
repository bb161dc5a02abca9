#pragma once

#include "pages/CTabPage.h"

// The motion page: jog while a button is held, servo on and off, home,
// absolute and relative moves, fixed power, stop, save, reboot, the
// communication defaults and the transfers. Its three speeds come from the
// drive's parameter block whenever the page is shown.
class CDlgTab1 : public CTabPage {
    Q_OBJECT

public:
    CDlgTab1();

    bool PreTranslateMessage(QWidget* target, QEvent* event) override;
    void OnReplyBlock(const QString& block) override;

private:
    void Send(const QString& text);
    void SendWithMoveSpeed(const QString& text);
    void Move(int edit, QString (*move)(int), const QString& missing);
};
