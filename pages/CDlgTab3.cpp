/*
 * Narrows the choice of a motor step by step, the drive model giving the motor types and the motor
 * type its control modes, and then has the chosen pair stored by a MotorSetup dialogue. A setup
 * that ran to its end and a received parameter block both arm the same timer, whose tick asks for
 * the version text. Motor setup and firmware update both begin with a backup of the stored block
 * and go no further if that says stop.
 */
#include "pages/CDlgTab3.h"

#include "core/Commands.h"
#include "core/MotorSetup.h"
#include "core/Session.h"
#include "core/VersionQuery.h"
#include "pages/CDlgFwUpgrade.h"
#include "pages/DriveCatalogue.h"
#include "pages/JogButtons.h"
#include "pages/PageHost.h"
#include "pages/ServiceNumber.h"
#include "platform/ComboList.h"

#include <QLabel>
#include <QPushButton>

#include <memory>

using namespace ids::motor;

namespace {

// An entry of the catalogue, shown in the program's language, with the
// catalogue's own text beside it for the commands.
void AddEntry(ComboList* list, const QString& text)
{
    list->setItemData(list->AddString(CatalogueText(text)), text);
}

} // namespace

CDlgTab3::CDlgTab3()
    : CTabPage(106, MakeJogButton),
      m_driveModels(Control<ComboList>(this, kDriveModels)),
      m_motorTypes(Control<ComboList>(this, kMotorTypes)),
      m_controlModes(Control<ComboList>(this, kControlModes)),
      m_timers([this](int id) { OnTimer(id); }, this)
{
    for (const DriveModel& drive : DriveCatalogue())
        m_driveModels->AddString(QString::fromUtf8(drive.name));
    m_driveModels->setCurrentIndex(-1);

    // QComboBox emits activated only for a choice made by the user, so the handlers can clear and
    // refill the lists without setting each other off.
    connect(m_driveModels, &QComboBox::activated, this, &CDlgTab3::OnDriveModelChosen);
    connect(m_motorTypes, &QComboBox::activated, this, &CDlgTab3::OnMotorTypeChosen);
    connect(Control<QPushButton>(this, kSaveAndReboot), &QPushButton::clicked, this, &CDlgTab3::SaveMotorSettings);
    connect(Control<QPushButton>(this, kServoOn), &QPushButton::clicked, this,
            [this] { Owner()->SendCommand(QString::fromLatin1(command::kServoOn)); });
    connect(Control<QPushButton>(this, kServoOff), &QPushButton::clicked, this,
            [this] { Owner()->SendCommand(QString::fromLatin1(command::kServoOff)); });
    connect(Control<QPushButton>(this, kFirmwareUpdate), &QPushButton::clicked, this, &CDlgTab3::OnFirmwareUpdate);
}

void CDlgTab3::OnDriveModelChosen()
{
    const DriveModel* drive = FindDriveModel(m_driveModels->currentText());
    if (!drive) {
        // With no sets left, OnMotorTypeChosen finds no index in range and offers no control
        // modes.
        m_controlModeSets = {};
        return;
    }
    // Runs parallel to the drive's motor types: the entry at index 2 of the motor list takes its
    // modes from set 2, so the list must keep the catalogue's order.
    m_controlModeSets = drive->controlModeSets;
    m_motorTypes->clear();
    for (const char* motorType : drive->motorTypes)
        AddEntry(m_motorTypes, QString::fromUtf8(motorType));
    // Nothing is preselected after a new model, so SaveMotorSettings does nothing until a motor
    // type and a mode are chosen again.
    m_motorTypes->setCurrentIndex(-1);
    m_controlModes->clear();
}

void CDlgTab3::OnMotorTypeChosen()
{
    const int index = m_motorTypes->currentIndex();
    // Emptied before the range check, so that modes of the former motor type cannot stay on offer.
    m_controlModes->clear();
    if (index < 0 || index >= int(m_controlModeSets.size()))
        return;
    for (const QString& mode : ControlModesOf(QString::fromLatin1(m_controlModeSets[index])))
        AddEntry(m_controlModes, mode);
    m_controlModes->setCurrentIndex(-1);
}

void CDlgTab3::SaveMotorSettings()
{
    if (m_motorTypes->currentIndex() < 0 || m_controlModes->currentIndex() < 0)
        return;
    const QString motor = MotorTypeCommand(m_motorTypes->currentData().toString());
    const QString mode = ControlModeCommand(m_controlModes->currentData().toString());
    // The old version text goes before the backup is made, so it stays cleared even when the
    // backup stops the setup.
    Control<QLabel>(this, kVersionText)->clear();
    PageHost* owner = Owner();
    const Backup backup = owner->BackUpBlock(StoredBlock());
    if (!backup.goOn)
        return;
    Session& session = owner->DriveSession();
    owner->StartDialogue(
        DialogueKind::MotorSetup,
        [&session, service = ServiceNumber(), motor, mode](DialogueHost& host) {
            // The commands and the service number are captured as values, so later changes in the
            // lists do not reach a running setup; the session is only referenced and has to
            // outlive it.
            return MotorSetup(session, host, service, motor, mode).Run();
        },
        [this](const DialogueOutcome& outcome) {
            // The drive reboots: its version is asked for again once it is back.
            if (RanToTheEnd(outcome.ending))
                m_timers.SetTimer(TIMER_VERSION_QUERY, 1);
        },
        {}, backup.note);
}

void CDlgTab3::UploadParameters()
{
    Owner()->EmptyReceived();
    CTabPage::UploadParameters();
}

void CDlgTab3::OnReplyBlock(const QString& block)
{
    CTabPage::OnReplyBlock(block);
    // The query starts from the timer, after this handler has returned, not from within the
    // handling of the reply.
    m_timers.SetTimer(TIMER_VERSION_QUERY, 1);
}

void CDlgTab3::OnTimer(int id)
{
    if (id != TIMER_VERSION_QUERY)
        return;
    // Stopped before the query, so that arming the timer once gives one query.
    m_timers.KillTimer(TIMER_VERSION_QUERY);
    QueryVersion();
}

// The version is read from what the drive sent since the question (which
// clearing the receive view meanwhile leaves alone). A look-up of the page's
// own: it locks nothing, and it ends when the port goes away.
void CDlgTab3::QueryVersion()
{
    Session& session = Owner()->DriveSession();
    // Shared by both callbacks: the query object is local to the first and gone when the second
    // runs, so its text is handed over here.
    auto text = std::make_shared<QString>();
    Owner()->StartQuery(
        [&session, text](DialogueHost& host) {
            VersionQuery query(session, host);
            const DialogueEnding ran = query.Run();
            *text = query.Text();
            return ran;
        },
        [this, text](const DialogueOutcome& outcome) {
            // A query that was cut short or found no text leaves the label unchanged.
            if (RanToTheEnd(outcome.ending) && !text->isEmpty())
                Control<QLabel>(this, kVersionText)->setText(*text);
        });
}

void CDlgTab3::OnFirmwareUpdate()
{
    PageHost* owner = Owner();
    // The backup comes before the port is closed, so a user who stops here keeps the port as it
    // was.
    const Backup backup = owner->BackUpBlock(StoredBlock());
    if (!backup.goOn)
        return;
    owner->ClosePortForUpdate();
    auto* update = new CDlgFwUpgrade(owner->DialogParent(), owner, CDlgFwUpgrade::kFinishWaitMs, backup.note);
    // Start returns while the box is still open, so the box is made with new and deletes itself
    // when it closes.
    update->setAttribute(Qt::WA_DeleteOnClose);
    update->Start();
}
