#include "pages/CDlgFwUpgrade.h"

#include "core/IntelHex.h"
#include "core/WholeFile.h"
#include "pages/PageHost.h"
#include "platform/DebugOutput.h"
#include "platform/Shell.h"
#include "platform/TemplateBuilder.h"
#include "platform/WaitPumping.h"
#include "resources/ControlIds.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>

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
int CDlgFwUpgrade::Run()
{
    OnInitDialog();
    const int result = exec();
    m_owner->ShowPortState();
    return result;
}

// The file is read and checked whole before the port is even opened: a
// file that is not Intel HEX never reaches the drive's loader.
void CDlgFwUpgrade::OnInitDialog()
{
    Shell::FileRequest request;
    request.filter = QStringLiteral("FW File(*.hex)|*.hex||");
    request.startFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString path = Shell::Current().ChooseFile(this, request);
    if (path.isEmpty()) {
        EndLater();
        return;
    }
    QString error;
    if (!ReadWholeFile(path, &m_firmware, &error)) {
        DebugOutput(QStringLiteral("firmware file %1: %2").arg(path, error));
        Shell::Current().ShowMessage(this, QStringLiteral("%1\n%2").arg(path, error));
        EndLater();
        return;
    }
    const IntelHexCheck check = CheckIntelHex(m_firmware);
    if (!check.ok) {
        DebugOutput(QStringLiteral("firmware file %1 refused: %2").arg(path, check.problem));
        Shell::Current().ShowMessage(this, QStringLiteral("%1\n%2\n驅動器沒有收到任何資料。").arg(path, check.problem));
        EndLater();
        return;
    }
    m_timers.SetTimer(TIMER_FW_STEP, 100);
    m_status->setText(QStringLiteral("等待驅動器回應"));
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
    m_running = true;
    bool loaderReached = false;
    bool fileSent = false;
    const DialogueEnding ending = m_owner->RunDialogue(
        DialogueKind::FirmwareUpdate,
        [&](DialogueHost& host) {
            FirmwareUpdate update(m_owner->DriveSession(), host, m_firmware, m_finishWaitMs);
            const DialogueEnding result = update.Run();
            loaderReached = update.LoaderReached();
            fileSent = update.FileSent();
            return result;
        },
        [this](DialogueHost::Stage stage, qsizetype sent, qsizetype total) {
            if (stage != DialogueHost::Stage::SendingData)
                return;
            if (sent == 0)
                m_status->setText(QStringLiteral("驅動器韌體上傳中"));
            m_progress->setRange(0, int(total));
            m_progress->setValue(int(sent));
        },
        m_note);
    m_running = false;
    ShowEnding(ending, loaderReached, fileSent);
    done(ending == DialogueEnding::Confirmed ? QDialog::Accepted : QDialog::Rejected);
}

// Only a confirmed update asks for the reboot. Once the loader has taken
// over, any other ending leaves the drive waiting in it, and the user is told
// so, and whether the whole file had gone out; before that the dialog ends as
// the drive was, without a word.
void CDlgFwUpgrade::ShowEnding(DialogueEnding ending, bool loaderReached, bool fileSent)
{
    if (RanToTheEnd(ending)) {
        m_status->setText(ending == DialogueEnding::Confirmed ? QStringLiteral("驅動器韌體上傳完成")
                                                              : QStringLiteral("驅動器韌體上傳失敗"));
        WaitPumping(1000);
    }
    if (ending == DialogueEnding::Confirmed) {
        Shell::Current().ShowMessage(this, QStringLiteral("請重新開機"));
        return;
    }
    if (!loaderReached)
        return;
    QString what;
    if (ending == DialogueEnding::Unconfirmed)
        what = QStringLiteral("驅動器沒有回報韌體上傳完成。");
    else if (ending == DialogueEnding::WriteCutShort)
        what = QStringLiteral("傳送受阻，韌體沒有傳完。");
    else if (fileSent)
        what = ending == DialogueEnding::DeviceLost ? QStringLiteral("連線中斷：韌體檔已全部送出，驅動器沒有確認完成。")
                                                    : QStringLiteral("韌體更新已取消：韌體檔已全部送出，驅動器沒有確認完成。");
    else
        what = ending == DialogueEnding::DeviceLost ? QStringLiteral("連線中斷，韌體沒有傳完。")
                                                    : QStringLiteral("韌體更新已取消，韌體沒有傳完。");
    Shell::Current().ShowMessage(
        this, what + QStringLiteral("\n驅動器仍在載入程式中等待，可以再更新一次。"));
}
