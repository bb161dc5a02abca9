/*
 * Asks the drive for its parameter block and polls what is received until a complete one is there.
 * Running out of time is Unconfirmed, not a failure of the line.
 */
#include "core/ParameterUpload.h"

#include "core/Commands.h"
#include "core/ReplyBlock.h"
#include "core/Session.h"

ParameterUpload::ParameterUpload(Session& session, DialogueHost& host, int timeoutMs)
    : Dialogue(session, host), m_timeoutMs(timeoutMs)
{
}

DialogueEnding ParameterUpload::Run()
{
    if (!GetSession().IsOpen())
        return DialogueEnding::NotOpen;
    EmptyReceived();
    // Marked before the command goes out, so no byte of the answer is missed.
    const qint64 asked = GetSession().Received().End();
    GetSession().BlocksAsked().Note(asked);
    if (!Command(command::kUploadParameters))
        return Stopped();
    // A timeout of 3000 gives 30 looks.
    for (int look = 0; look < m_timeoutMs / 100; ++look) {
        if (!Pause(100))
            return Stopped();
        m_received = GetSession().Received().End() - asked;
        m_block = ReplyBlockIn(GetSession().Received().CopyFrom(asked));
        if (!m_block.isEmpty())
            return DialogueEnding::Confirmed;
    }
    return DialogueEnding::Unconfirmed;
}
