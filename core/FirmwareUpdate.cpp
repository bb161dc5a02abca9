#include "core/FirmwareUpdate.h"

#include "core/Commands.h"

FirmwareUpdate::FirmwareUpdate(Session& session, DialogueHost& host, QByteArray firmware, int finishWaitMs)
    : Dialogue(session, host), m_firmware(std::move(firmware)), m_finishWaitMs(finishWaitMs)
{
}

DialogueEnding FirmwareUpdate::Run()
{
    Host().Progress(DialogueHost::Stage::WaitingForDrive, 0, 0);
    // A step, then 100 ms of rest before the next one; the first step opens
    // the port.
    int callsSinceReopen = 100;
    for (bool answered = false; !answered;) {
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
        !Await(prompt::kLoaderDownload, 10000) || !SendFile(m_firmware))
        return Stopped();
    m_fileSent = true;
    if (!Await(prompt::kLoaderFinished, m_finishWaitMs, &finished))
        return Stopped();
    return finished ? DialogueEnding::Confirmed : DialogueEnding::Unconfirmed;
}
