#include "core/ParameterDownload.h"

#include "core/Commands.h"
#include "core/Session.h"

ParameterDownload::ParameterDownload(Session& session, DialogueHost& host, QByteArray block)
    : Dialogue(session, host), m_block(std::move(block))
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
    if (!Command(command::kDownloadParameters) || !Await(prompt::kDownloadData, 10000) || !Write(m_block))
        return Stopped();
    m_blockSent = true;
    if (!Await(prompt::kDownloadFinished, 10000, &finished) || !Command(command::kSaveParameters))
        return Stopped();
    return finished ? DialogueEnding::Confirmed : DialogueEnding::Unconfirmed;
}
