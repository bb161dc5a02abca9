#pragma once

#include "core/Dialogue.h"

// A program file into the drive: "MD=5", "EXIT" and "DPI" each with its
// "Ok", "DLP" and its question, "Y" straight to the port, the drive's
// request, the file a line every 20 ms, the drive's "Download Finished", then
// "SAVE P". The received bytes are emptied only at
// the start, so the first "Ok" also answers the two waits after it. A file
// CheckProgramFile refuses is never begun (InvalidFile).
class ProgramDownload : public Dialogue {
public:
    ProgramDownload(Session& session, DialogueHost& host, QByteArray program);

    DialogueEnding Run();

private:
    QByteArray m_program;
};
