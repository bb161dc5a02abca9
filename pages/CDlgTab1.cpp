#include "pages/CDlgTab1.h"

#include "app/CPELRIXDlg.h"
#include "pages/JogButtons.h"
#include "pages/ParameterBlock.h"
#include "protocol/Commands.h"

#include <QMouseEvent>
#include <QPushButton>

namespace {

// Edits and the parameters whose values they show.
constexpr int kHomeSpeed = 1033;   // PN23
constexpr int kJogSpeed = 1035;    // PN14
constexpr int kMoveSpeed = 1036;   // PN10
constexpr int kTarget = 1037;
constexpr int kDistance = 1039;
constexpr int kFixedPower = 1042;

}  // namespace

CDlgTab1::CDlgTab1() : CTabPage(104, MakeJogButton)
{
    const auto on = [this](int id, auto action) {
        connect(Control<QPushButton>(this, id), &QPushButton::clicked, this, action);
    };
    on(1034, [this] { Send(command::Home(EditNumber(kHomeSpeed))); });
    on(1077, [this] { Send(QString::fromLatin1(command::kCommunicationDefaults)); });
    on(1031, [this] { SendWithMoveSpeed(QString::fromLatin1(command::kServoOn)); });
    on(1032, [this] { SendWithMoveSpeed(QString::fromLatin1(command::kServoOff)); });
    on(1038, [this] { SendWithMoveSpeed(command::MoveAbsolute(EditNumber(kTarget))); });
    on(1040, [this] { SendWithMoveSpeed(command::MoveRelative(EditNumber(kDistance))); });
    on(1041, [this] { Send(QString::fromLatin1(command::kStop)); });
    on(1043, [this] {
        // The range in the button's caption is only shown: any value goes out.
        const int power = EditNumber(kFixedPower);
        Send(power != 0 ? command::FixedPower(power) : QString::fromLatin1(command::kFixedPowerOff));
    });
    on(1027, [this] { Send(QString::fromLatin1(command::kSaveParameters)); });
    on(1044, [this] { Send(QString::fromLatin1(command::kReboot)); });
    on(1045, [this] { UploadParameters(); });
    on(1047, [this] { Send(QString::fromLatin1(command::kUploadProgram)); });
    on(1046, [this] { Owner()->DownloadParameters(); });
    on(1048, [this] { Owner()->DownloadProgram(); });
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

// The jog speed goes out before a jog button sees its press.
bool CDlgTab1::PreTranslateMessage(QWidget* target, QEvent* event)
{
    if (CTabPage::PreTranslateMessage(target, event))
        return true;
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        (target == Control(this, 1024) || target == Control(this, 1025)))
        Send(command::JogSpeed(EditNumber(kJogSpeed)));
    return false;
}

void CDlgTab1::OnReplyBlock(const QString& block)
{
    CTabPage::OnReplyBlock(block);
    for (const auto& [n, edit] : {std::pair{23, kHomeSpeed}, std::pair{14, kJogSpeed}, std::pair{10, kMoveSpeed}}) {
        if (const std::optional<int> value = ParameterNumber(m_storedBlock, n))
            SetEditNumber(edit, *value);
    }
}
