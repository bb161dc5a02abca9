/*
 * Checks the program file and the port before anything is sent, then walks the drive through its
 * commands, each waiting for its prompt, and turns the outcome into one ending.
 */
#include "core/ProgramDownload.h"

#include "core/Commands.h"
#include "core/ProgramFile.h"
#include "core/Session.h"

ProgramDownload::ProgramDownload(Session& session, DialogueHost& host, QByteArray program)
    : Dialogue(session, host), m_program(std::move(program))
{
}

DialogueEnding ProgramDownload::Run()
{
    if (!CheckProgramFile(m_program).ok)
        return DialogueEnding::InvalidFile;
    if (!GetSession().IsOpen())
        return DialogueEnding::NotOpen;
    EmptyReceived();
    for (const char* text : {command::kMode5, command::kExit, command::kProgramInit}) {
        if (!Command(text) || !Expect(prompt::kOk, 10000))
            return Stopped();
    }
    bool finished = false;
    // The chain stops at the first step that returns false, so "SAVE P" goes out only after all
    // the steps before it returned true.
    if (!Command(command::kDownloadProgram) || !Expect(prompt::kContinue, 10000) || !Write(command::kYes) ||
        !Expect(prompt::kDownloadProgramNow, 10000) || !SendFile(m_program) ||
        !Expect(prompt::kDownloadFinished, 10000, &finished) || !Command(command::kSaveProgram))
        return Stopped();
    return finished ? DialogueEnding::Confirmed : DialogueEnding::Unconfirmed;
}
