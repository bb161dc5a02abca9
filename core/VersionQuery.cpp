/*
 * Sends the version question and keeps the text that comes back; when the awaited prompt was not
 * seen, the run still stores what it finds and ends Unconfirmed.
 */
#include "core/VersionQuery.h"

#include "core/Commands.h"
#include "core/Session.h"

DialogueEnding VersionQuery::Run()
{
    if (!GetSession().IsOpen())
        return DialogueEnding::NotOpen;
    EmptyReceived();
    // Taken before the command goes out, so that the copy below misses nothing of the reply.
    const qint64 asked = GetSession().Received().End();
    bool answered = false;
    if (!Command(command::kQueryVersion) || !Await(prompt::kVersion, 10000, &answered) || !Pause(100))
        return Stopped();
    m_text = VersionTextIn(GetSession().Received().CopyFrom(asked));
    return answered ? DialogueEnding::Confirmed : DialogueEnding::Unconfirmed;
}

QString VersionTextIn(QByteArrayView received)
{
    const qsizetype at = received.indexOf("Ver");
    return at < 0 ? QString() : QString::fromLatin1(received.sliced(at));
}
