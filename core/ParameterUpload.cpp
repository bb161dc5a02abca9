#include "core/ParameterUpload.h"

#include "core/Commands.h"
#include "core/ReplyBlock.h"
#include "core/Session.h"

DialogueEnding ParameterUpload::Run()
{
    if (!GetSession().IsOpen())
        return DialogueEnding::NotOpen;
    EmptyReceived();
    if (!Command(command::kUploadParameters))
        return Stopped();
    for (int look = 0; look < 100; ++look) {
        if (!Pause(100))
            return Stopped();
        m_block = ReplyBlockIn(GetSession().Received().CopyFrom());
        if (!m_block.isEmpty())
            return DialogueEnding::Confirmed;
    }
    return DialogueEnding::Unconfirmed;
}
