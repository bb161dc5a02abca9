#include "pages/CDlgFwUpgrade.h"

#include "core/IntelHex.h"
#include "core/Session.h"
#include "core/WholeFile.h"
#include "pages/PageHost.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"
#include "platform/TemplateBuilder.h"
#include "resources/ControlIds.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

using namespace ids::firmware;

CDlgFwUpgrade::CDlgFwUpgrade(QWidget* parent, PageHost* owner, int finishWaitMs, QString note)
    : QDialog(parent),
      m_owner(owner),
      m_finishWaitMs(finishWaitMs),
      m_note(std::move(note)),
      m_timers([this](int id) { OnTimer(id); }, this)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    const DialogUnits units = BuildFromTemplate(this, res::DialogTemplate(109));
    m_status = Control<QLabel>(this, kStatus);

    // Lines of the file sent so far, under the status text.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setGeometry(units.ToPixels(7, 24, 121, 10));
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setFormat(QStringLiteral("%v / %m"));
    // The template's cancel button, under the progress: an update can be
    // stopped at any time, the 20 minutes of the drive's last answer included.
    m_cancel = Control<QPushButton>(this, kCancel);
    m_cancel->setGeometry(units.ToPixels(78, 38, 50, 14));
    m_cancel->show();
    connect(m_cancel, &QPushButton::clicked, this, &CDlgFwUpgrade::reject);
    setFixedSize(width(), units.Y(56));
}

// However it ends, the window shows the port as the update left it.
void CDlgFwUpgrade::Start()
{
    setWindowModality(Qt::WindowModal);
    connect(this, &QDialog::finished, this, [this] { m_owner->ShowPortState(); });
    OnInitDialog();
    open();
}

// The file is read and checked whole before the port is even opened: a
// file that is not Intel HEX never reaches the drive's loader.
void CDlgFwUpgrade::OnInitDialog()
{
    Shell::FileRequest request;
    request.filter = QStringLiteral("FW File(*.hex)|*.hex||");
    request.startFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    request.kind = QStringLiteral("firmware");
    const QString path = Shell::Choose(this, request);
    if (path.isEmpty()) {
        EndLater();
        return;
    }
    QString error;
    if (!ReadChosenFile(path, &m_firmware, &error)) {
        DebugOutput(QStringLiteral("firmware file %1: %2").arg(path, error));
        Shell::Current().ShowMessage(this, QStringLiteral("%1\n%2").arg(path, error));
        EndLater();
        return;
    }
    const IntelHexCheck check = CheckIntelHex(m_firmware);
    if (!check.ok) {
        DebugOutput(QStringLiteral("firmware file %1 refused: %2").arg(path, check.problem));
        Shell::Current().ShowMessage(this, tr("%1\n%2\n驅動器沒有收到任何資料。").arg(path, check.problem));
        EndLater();
        return;
    }
    m_timers.SetTimer(TIMER_FW_STEP, 100);
    m_status->setText(tr("等待驅動器回應"));
}

void CDlgFwUpgrade::EndLater()
{
    QMetaObject::invokeMethod(this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
}

void CDlgFwUpgrade::reject()
{
    if (m_running)
        m_owner->CancelDialogue();
    else
        QDialog::reject();
}

void CDlgFwUpgrade::OnTimer(int id)
{
    if (id != TIMER_FW_STEP)
        return;
    m_timers.KillTimer(TIMER_FW_STEP);
    FirmwareStep();
}

void CDlgFwUpgrade::FirmwareStep()
{
    struct Reached {
        bool loader = false;
        bool fileSent = false;
    };
    auto reached = std::make_shared<Reached>();
    Session& session = m_owner->DriveSession();
    const bool started = m_owner->StartDialogue(
        DialogueKind::FirmwareUpdate,
        [&session, reached, firmware = m_firmware, finishWaitMs = m_finishWaitMs](DialogueHost& host) {
            FirmwareUpdate update(session, host, firmware, finishWaitMs);
            const DialogueEnding result = update.Run();
            reached->loader = update.LoaderReached();
            reached->fileSent = update.FileSent();
            return result;
        },
        [this, reached](const DialogueOutcome& outcome) {
            m_running = false;
            ShowEnding(outcome.ending, reached->loader, reached->fileSent);
        },
        [this](DialogueHost::Stage stage, qsizetype sent, qsizetype total) { ShowProgress(stage, sent, total); },
        m_note);
    if (!started) {
        done(QDialog::Rejected);
        return;
    }
    m_running = true;
}

void CDlgFwUpgrade::ShowProgress(DialogueHost::Stage stage, qsizetype sent, qsizetype total)
{
    if (stage != DialogueHost::Stage::SendingData)
        return;
    if (sent == 0)
        m_status->setText(tr("驅動器韌體上傳中"));
    m_progress->setRange(0, int(total));
    m_progress->setValue(int(sent));
}

// An update that ran to its end shows how for a second before the box says
// what to do.
void CDlgFwUpgrade::ShowEnding(DialogueEnding ending, bool loaderReached, bool fileSent)
{
    if (!RanToTheEnd(ending)) {
        Finish(ending, loaderReached, fileSent);
        return;
    }
    m_status->setText(ending == DialogueEnding::Confirmed ? tr("驅動器韌體上傳完成") : tr("驅動器韌體上傳失敗"));
    QTimer::singleShot(1000, this, [this, ending, loaderReached, fileSent] { Finish(ending, loaderReached, fileSent); });
}

void CDlgFwUpgrade::Finish(DialogueEnding ending, bool loaderReached, bool fileSent)
{
    const QString aftermath = FirmwareAftermath(ending, loaderReached, fileSent);
    if (!aftermath.isEmpty())
        Shell::Current().ShowMessage(this, aftermath);
    done(ending == DialogueEnding::Confirmed ? QDialog::Accepted : QDialog::Rejected);
}
