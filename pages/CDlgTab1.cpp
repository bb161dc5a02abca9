/*
 * Turns the page's buttons and edits into drive commands, which go out through the owner. The
 * constructor binds the click buttons to their commands; servo commands and absolute or relative
 * moves send the move speed first, and a left press on a jog button sends the jog speed. In the
 * other direction, a parameter block from the drive refills the three speed edits, so a speed that
 * was typed but not stored in the drive is replaced.
 */
#include "pages/CDlgTab1.h"

#include "core/Commands.h"
#include "core/ParameterBlock.h"
#include "pages/JogButtons.h"
#include "pages/PageHost.h"
#include "platform/NumberReading.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

using namespace ids::motion;

CDlgTab1::CDlgTab1() : CTabPage(104, MakeJogButton)
{
    const auto on = [this](int id, auto action) {
        connect(Control<QPushButton>(this, id), &QPushButton::clicked, this, action);
    };
    on(kHome, [this] { Send(command::Home(EditNumber(kHomeSpeed))); });
    on(kCommunicationDefaults, [this] { SendFactoryValues(command::kCommunicationDefaults); });
    on(kServoOn, [this] { SendWithMoveSpeed(QString::fromLatin1(command::kServoOn)); });
    on(kServoOff, [this] { SendWithMoveSpeed(QString::fromLatin1(command::kServoOff)); });
    on(kMoveAbsolute, [this] { Move(kTarget, &command::MoveAbsolute, tr("絕對移動：沒有目標位置，未送出")); });
    on(kMoveRelative, [this] { Move(kDistance, &command::MoveRelative, tr("相對移動：沒有移動距離，未送出")); });
    on(kStop, [this] { Send(QString::fromLatin1(command::kStop)); });
    on(kFixedPowerMove, [this] {
        // The range in the button's caption is only shown: any value goes out.
        const int power = EditNumber(kFixedPower);
        // Zero has a command of its own: 30 goes out as FixedPower(30), 0 as kFixedPowerOff.
        Send(power != 0 ? command::FixedPower(power) : QString::fromLatin1(command::kFixedPowerOff));
    });
    on(kSave, [this] { Send(QString::fromLatin1(command::kSaveParameters)); });
    on(kReboot, [this] { Send(QString::fromLatin1(command::kReboot)); });
    on(kUploadParameters, [this] { UploadParameters(); });
    on(kUploadProgram, [this] { Send(QString::fromLatin1(command::kUploadProgram)); });
    on(kDownloadParameters, [this] { Owner()->DownloadParameters(); });
    on(kDownloadProgram, [this] { Owner()->DownloadProgram(); });
}

void CDlgTab1::Send(const QString& text)
{
    Owner()->SendCommand(text);
}

void CDlgTab1::SendWithMoveSpeed(const QString& text)
{
    Send(command::MoveSpeed(EditNumber(kMoveSpeed)));
    Send(text);
}

// A move goes only to a position that was typed: an empty edit (or one
// without a number) must not send the axis to 0.
void CDlgTab1::Move(int edit, QString (*move)(int), const QString& missing)
{
    // A typed 0 is a real target and is sent; only text without a number stops here, before even
    // the speed has gone out.
    const std::optional<int> target = ReadNumberIfAny(Control<QLineEdit>(this, edit)->text());
    if (!target) {
        Owner()->ShowStatus(missing);
        return;
    }
    SendWithMoveSpeed(move(*target));
}

// The jog speed goes out before a jog button sees its press.
bool CDlgTab1::PreTranslateMessage(QWidget* target, QEvent* event)
{
    if (CTabPage::PreTranslateMessage(target, event))
        return true;
    // Qt reports the second press of a quick pair as a double click instead of a press, so without
    // it that jog would not get the speed now in the edit.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        (target == Control(this, kJogForward) || target == Control(this, kJogReverse)))
        Send(command::JogSpeed(EditNumber(kJogSpeed)));
    // False leaves the press to the button, which handles it after the speed was sent.
    return false;
}

void CDlgTab1::OnReplyBlock(const QString& block)
{
    // The base class stores the block first, because the loop reads m_storedBlock. A parameter
    // that yields no number leaves its edit as it is.
    CTabPage::OnReplyBlock(block);
    for (const auto& [n, edit] : {std::pair{23, kHomeSpeed}, std::pair{14, kJogSpeed}, std::pair{10, kMoveSpeed}}) {
        if (const std::optional<int> value = ParameterNumber(m_storedBlock, n))
            SetEditNumber(edit, *value);
    }
}
