#include "pages/CDlgTab3.h"

#include "app/CPELRIXDlg.h"
#include "app/CReceiveView.h"
#include "pages/DriveCatalogue.h"
#include "pages/JogButtons.h"
#include "pages/ServiceNumber.h"
#include "platform/ComboList.h"
#include "platform/DebugOutput.h"
#include "protocol/CDlgFwUpgrade.h"
#include "protocol/Commands.h"
#include "protocol/WaitPumping.h"

#include <QLabel>
#include <QPushButton>

CDlgTab3::CDlgTab3()
    : CTabPage(106, MakeJogButton),
      m_driveModels(Control<ComboList>(this, 1066)),
      m_motorTypes(Control<ComboList>(this, 1067)),
      m_controlModes(Control<ComboList>(this, 1084)),
      m_timers([this](int id) { OnTimer(id); }, this)
{
    for (const DriveModel& drive : DriveCatalogue())
        m_driveModels->AddString(QString::fromUtf8(drive.name));
    m_driveModels->setCurrentIndex(-1);

    connect(m_driveModels, &QComboBox::activated, this, &CDlgTab3::OnDriveModelChosen);
    connect(m_motorTypes, &QComboBox::activated, this, &CDlgTab3::OnMotorTypeChosen);
    connect(Control<QPushButton>(this, 1027), &QPushButton::clicked, this, &CDlgTab3::SaveMotorSettings);
    connect(Control<QPushButton>(this, 1031), &QPushButton::clicked, this,
            [this] { Owner()->SendCommand(QString::fromLatin1(command::kServoOn)); });
    connect(Control<QPushButton>(this, 1032), &QPushButton::clicked, this,
            [this] { Owner()->SendCommand(QString::fromLatin1(command::kServoOff)); });
    connect(Control<QPushButton>(this, 1077), &QPushButton::clicked, this, &CDlgTab3::OnFirmwareUpdate);
}

void CDlgTab3::OnDriveModelChosen()
{
    const DriveModel* drive = FindDriveModel(m_driveModels->currentText());
    if (!drive) {
        m_controlModeSets = {};
        return;
    }
    m_controlModeSets = drive->controlModeSets;
    m_motorTypes->clear();
    for (const char* motorType : drive->motorTypes)
        m_motorTypes->AddString(QString::fromUtf8(motorType));
    m_motorTypes->setCurrentIndex(-1);
    m_controlModes->clear();
}

void CDlgTab3::OnMotorTypeChosen()
{
    const int index = m_motorTypes->currentIndex();
    m_controlModes->clear();
    if (index < 0 || index >= int(m_controlModeSets.size()))
        return;
    for (const QString& mode : ControlModesOf(QString::fromLatin1(m_controlModeSets[index])))
        m_controlModes->AddString(mode);
    m_controlModes->setCurrentIndex(-1);
}

void CDlgTab3::SaveMotorSettings()
{
    if (m_motorTypes->currentIndex() < 0 || m_controlModes->currentIndex() < 0)
        return;
    CPELRIXDlg* owner = Owner();
    const QString motor = MotorTypeCommand(m_motorTypes->currentText());
    const QString mode = ControlModeCommand(m_controlModes->currentText());

    owner->SendCommand(command::ServiceLine(ServiceNumber()) + QString::fromLatin1(command::kMode5) +
                       command::Line(motor));
    owner->WaitForPrompt(prompt::kAreYouSure, 500);
    owner->SendCommand(QString::fromLatin1(command::kYes));
    const QString settings = command::Line(mode) + QString::fromLatin1(command::kFactoryValues) +
                             QString::fromLatin1(command::kSetInitial) +
                             QString::fromLatin1(command::kSaveParameters) + QString::fromLatin1(command::kReboot);
    DebugOutput(settings.trimmed());
    owner->SendCommand(settings);
    Control<QLabel>(this, 1085)->clear();
    owner->WaitForPrompt(prompt::kStandby, 10000);
    m_timers.SetTimer(TIMER_VERSION_QUERY, 1);
}

void CDlgTab3::UploadParameters()
{
    Owner()->EmptyReceived();
    CTabPage::UploadParameters();
}

void CDlgTab3::OnReplyBlock(const QString& block)
{
    CTabPage::OnReplyBlock(block);
    m_timers.SetTimer(TIMER_VERSION_QUERY, 1);
}

void CDlgTab3::OnTimer(int id)
{
    if (id != TIMER_VERSION_QUERY)
        return;
    m_timers.KillTimer(TIMER_VERSION_QUERY);
    QueryVersion();
}

// The version is read from the receive view as shown: everything from the
// first "Ver" on ("?VER" itself does not match).
void CDlgTab3::QueryVersion()
{
    CPELRIXDlg* owner = Owner();
    owner->EmptyReceived();
    owner->SendCommand(QString::fromLatin1(command::kQueryVersion));
    owner->WaitForPrompt(prompt::kVersion, 10000);
    WaitPumping(100);
    const QString text = owner->ReceiveView().toPlainText();
    const qsizetype at = text.indexOf(QStringLiteral("Ver"));
    if (at >= 0)
        Control<QLabel>(this, 1085)->setText(text.mid(at));
}

void CDlgTab3::OnFirmwareUpdate()
{
    CPELRIXDlg* owner = Owner();
    if (Control<QPushButton>(owner, 1007)->text() == QStringLiteral("關閉"))
        owner->OnOpenClose();
    CDlgFwUpgrade update(this, owner);
    update.Run();
}
