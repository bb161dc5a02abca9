/*
 * Sends a parameter block to the drive as one dialogue and has the drive save it. Each step runs
 * only if the one before succeeded; otherwise Stopped() supplies the ending.
 */
#include "core/ParameterDownload.h"

#include "core/Commands.h"
#include "core/Session.h"

ParameterDownload::ParameterDownload(Session& session, DialogueHost& host, QByteArray block, Pace pace)
    : Dialogue(session, host), m_block(std::move(block)), m_pace(pace)
{
}

DialogueEnding ParameterDownload::Run()
{
    if (m_block.isEmpty())
        return DialogueEnding::NothingToSend;
    if (!GetSession().IsOpen())
        return DialogueEnding::NotOpen;
    EmptyReceived();
    bool finished = false;
    if (!Command(command::kDownloadParameters) || !Expect(prompt::kDownloadData, 10000) ||
        !(m_pace == Pace::Whole ? WriteData(m_block) : SendFile(m_block)))
        return Stopped();
    // Once Expect returns true the save command goes out whatever `finished` holds; the flag only
    // picks the ending.
    if (!Expect(prompt::kDownloadFinished, 10000, &finished) || !Command(command::kSaveParameters))
        return Stopped();
    return finished ? DialogueEnding::Confirmed : DialogueEnding::Unconfirmed;
}
