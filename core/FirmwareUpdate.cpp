#include "core/FirmwareUpdate.h"

#include "core/Commands.h"
#include "core/DurationText.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(FirmwareUpdate)
};

} // namespace

FirmwareUpdate::FirmwareUpdate(Session& session, DialogueHost& host, QByteArray firmware, int finishWaitMs,
                               int loaderWaitMs)
    : Dialogue(session, host), m_firmware(std::move(firmware)), m_finishWaitMs(finishWaitMs), m_loaderWaitMs(loaderWaitMs)
{
}

DialogueEnding FirmwareUpdate::Run()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(std::max(m_loaderWaitMs, 0));
    Host().Progress(DialogueHost::Stage::WaitingForDrive, 0, 0);
    // A step, then 100 ms of rest before the next one; the first step opens
    // the port.
    int callsSinceReopen = 100;
    for (bool answered = false, called = false; !answered; called = true) {
        if (called && m_loaderWaitMs != kUntilStopped && Clock::now() >= giveUp)
            return DialogueEnding::Unconfirmed;
        if (callsSinceReopen > 20) {
            callsSinceReopen = 0;
            if (!Reopen(kLoaderBaud))
                return Stopped();
        }
        ++callsSinceReopen;
        if (!Pause(100) || !Command(command::kEmptyLine) || !Await(prompt::kLoaderReady, 0, &answered) ||
            (!answered && !Pause(100)))
            return Stopped();
    }
    m_loaderReached = true;
    bool finished = false;
    if (!Command(command::kYes) || !Pause(100) || !Command(command::kYes) || !Pause(100) ||
        !Expect(prompt::kLoaderDownload, 10000) || !SendFile(m_firmware))
        return Stopped();
    m_fileSent = true;
    if (!AwaitEnd(prompt::kLoaderFinished, m_finishWaitMs, &finished))
        return Stopped();
    return finished ? DialogueEnding::Confirmed : DialogueEnding::Unconfirmed;
}

QString FirmwareAftermath(DialogueEnding ending, bool loaderReached, bool fileSent)
{
    if (ending == DialogueEnding::Confirmed)
        return Words::tr("請重新開機");
    if (!loaderReached)
        return {};
    const bool lost = ending == DialogueEnding::DeviceLost;
    QString what;
    if (ending == DialogueEnding::Unconfirmed)
        what = Words::tr("驅動器沒有回報韌體上傳完成。");
    else if (ending == DialogueEnding::WriteCutShort)
        what = Words::tr("傳送受阻，韌體沒有傳完。");
    else if (ending == DialogueEnding::PromptMissing)
        what = Words::tr("載入程式沒有要求韌體檔，韌體檔沒有送出。");
    else if (fileSent)
        what = lost ? Words::tr("連線中斷：韌體檔已全部送出，驅動器沒有確認完成。")
                    : Words::tr("韌體更新已取消：韌體檔已全部送出，驅動器沒有確認完成。");
    else
        what = lost ? Words::tr("連線中斷，韌體沒有傳完。") : Words::tr("韌體更新已取消，韌體沒有傳完。");
    return what + Words::tr("\n驅動器仍在載入程式中等待，可以再更新一次。");
}

QString LoaderWaitText()
{
    return Words::tr("等待驅動器的載入程式回應：請現在關閉驅動器的電源，再重新開啟");
}

QString LoaderSilentText(int waitedMs)
{
    return Words::tr("驅動器的載入程式在 %1內沒有回應，韌體沒有更新").arg(DurationText(waitedMs));
}
