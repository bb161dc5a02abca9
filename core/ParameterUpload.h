#pragma once

#include "core/Dialogue.h"

// Reads the drive's parameter block: the received bytes emptied, "ULC", and
// up to `timeoutMs` (ten seconds) for a complete block ("{" to "}") to arrive
// among what is received, looked for every 100 ms. Confirmed once it has;
// Block() then holds it, braces included.
class ParameterUpload : public Dialogue {
public:
    ParameterUpload(Session& session, DialogueHost& host, int timeoutMs = 10000);

    DialogueEnding Run();
    const QByteArray& Block() const { return m_block; }
    // How many bytes the drive sent after "ULC" while the block was waited for.
    qint64 Received() const { return m_received; }

private:
    int m_timeoutMs;
    QByteArray m_block;
    qint64 m_received = 0;
};
