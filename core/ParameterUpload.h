#pragma once

#include "core/Dialogue.h"

// Reads the drive's parameter block: the received bytes emptied, "ULC", and
// up to ten seconds for a complete block ("{" to "}") to arrive among what
// is received. Confirmed once it has; Block() then holds it, braces included.
class ParameterUpload : public Dialogue {
public:
    using Dialogue::Dialogue;

    DialogueEnding Run();
    const QByteArray& Block() const { return m_block; }

private:
    QByteArray m_block;
};
