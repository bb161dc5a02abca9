/*
 * Runs the update as a chain of single timer shots: OnTimer stops the timer, runs one step, and
 * the step starts the timer again while the loader stays silent. Once the loader answers, the same
 * step carries the whole transfer to its end. Its waits keep handling input, so m_inStep is what
 * makes reject() ignore Escape meanwhile.
 */
#include "protocol/CDlgFwUpgrade.h"

#include "app/CPELRIXDlg.h"
#include "platform/Shell.h"
#include "platform/TemplateBuilder.h"
#include "protocol/Commands.h"
#include "protocol/WaitPumping.h"

#include <QLabel>
#include <QProgressBar>
#include <QStandardPaths>

CDlgFwUpgrade::CDlgFwUpgrade(QWidget* parent, CPELRIXDlg* owner, int finishWaitMs)
    : QDialog(parent), m_owner(owner), m_finishWaitMs(finishWaitMs), m_timers([this](int id) { OnTimer(id); }, this)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    const DialogUnits units = BuildFromTemplate(this, res::DialogTemplate(109));
    m_status = Control<QLabel>(this, 1113);

    // Lines of the file sent so far, under the status text.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setGeometry(units.ToPixels(7, 24, 121, 10));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("%v / %m"));
    setFixedSize(width(), units.Y(40));
}

int CDlgFwUpgrade::Run()
{
    OnInitDialog();
    return exec();
}

void CDlgFwUpgrade::OnInitDialog()
{
    Shell::FileRequest request;
    request.filter = QStringLiteral("FW File(*.hex)|*.hex||");
    request.startFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    m_path = Shell::Current().ChooseFile(this, request);
    if (m_path.isEmpty()) {
        EndLater();
        return;
    }
    // Above the limit of 20, so the first step opens the port and counts from 0; after 21 silent
    // steps the counter is 21 and the next one reopens it.
    m_reopenCounter = 100;  // the first step opens the port
    m_timers.SetTimer(TIMER_FW_STEP, 100);
    m_status->setText(QStringLiteral("等待驅動器回應"));
}

void CDlgFwUpgrade::EndLater()
{
    // Queued because OnInitDialog runs before exec(): a direct done() there would come before the
    // modal loop it has to end.
    QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
}

void CDlgFwUpgrade::reject()
{
    if (!m_inStep)
        QDialog::reject();
}

void CDlgFwUpgrade::OnTimer(int id)
{
    if (id != TIMER_FW_STEP)
        return;
    // A step pumps events while it waits, so a timer left running could start a second step inside
    // it.
    m_timers.KillTimer(TIMER_FW_STEP);
    m_inStep = true;
    FirmwareStep();
    m_inStep = false;
}

void CDlgFwUpgrade::FirmwareStep()
{
    if (m_reopenCounter > 20) {
        m_reopenCounter = 0;
        m_owner->ClosePort();
        if (!m_owner->OpenPort(38400)) {
            EndLater();
            return;
        }
    }
    ++m_reopenCounter;
    WaitPumping(100);
    m_owner->SendCommand(QString::fromLatin1(command::kEmptyLine));
    // A timeout of 0 still waits one pass, about 100 ms.
    if (!m_owner->WaitForPrompt(prompt::kLoaderReady, 0)) {
        m_timers.SetTimer(TIMER_FW_STEP, 100);
        return;
    }

    m_owner->SendCommand(QString::fromLatin1(command::kYes));
    WaitPumping(100);
    m_owner->SendCommand(QString::fromLatin1(command::kYes));
    WaitPumping(100);
    m_owner->WaitForPrompt(prompt::kLoaderDownload, 10000);
    m_status->setText(QStringLiteral("驅動器韌體上傳中"));
    const bool sent = m_owner->SendBlock(m_path, [this](qsizetype lines, qsizetype total) {
        m_progress->setRange(0, int(total));
        m_progress->setValue(int(lines));
    });
    if (!sent)
        return;  // the user was told; Escape ends the dialog
    // A drive that never reports the end has not taken the firmware: say so.
    const bool finished = m_owner->WaitForPrompt(prompt::kLoaderFinished, m_finishWaitMs);
    m_status->setText(finished ? QStringLiteral("驅動器韌體上傳完成") : QStringLiteral("驅動器韌體上傳失敗"));
    WaitPumping(1000);
    Shell::Current().ShowMessage(this, QStringLiteral("請重新開機"));
    // Ends the dialog although m_inStep is still set, since accept() does not pass through
    // reject().
    accept();
}
