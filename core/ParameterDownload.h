#pragma once

#include "core/Dialogue.h"

// A parameter block into the drive: "DLC", its prompt, the block in one
// write, the drive's "Download Finished", then "SAVE C" whether or not that
// came. An empty block sends nothing.
class ParameterDownload : public Dialogue {
public:
    ParameterDownload(Session& session, DialogueHost& host, QByteArray block);

    DialogueEnding Run();
    // The block was handed to the port whole.
    bool BlockSent() const { return m_blockSent; }

private:
    QByteArray m_block;
    bool m_blockSent = false;
};
