#pragma once

#include "core/Dialogue.h"

// A parameter block into the drive: "DLC", its prompt, the block, the
// drive's "Download Finished", then "SAVE C". The block goes in one write,
// or, paced, a line every 20 ms as a file does, so that how much of it went
// out is known when the line is lost under it. An empty block sends
// nothing.
class ParameterDownload : public Dialogue {
public:
    enum class Pace { Whole, LineByLine };

    ParameterDownload(Session& session, DialogueHost& host, QByteArray block, Pace pace = Pace::Whole);

    DialogueEnding Run();

private:
    QByteArray m_block;
    Pace m_pace;
};
