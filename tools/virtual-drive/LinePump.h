#pragma once

#include "DriveLogic.h"

#include <string>

class ByteRecorder;

// Carries bytes between the terminal's master side and the drive: what arrives is
// recorded and handed to the drive, and the drive's answers are queued until the
// terminal takes them, so a peer that reads slowly never blocks the drive.
class LinePump
{
public:
    // masterFd must be non-blocking; recorder may be null.
    LinePump(int masterFd, ByteRecorder *recorder);

    bool hasOutput() const { return !m_outgoing.empty(); }

    // Reads once from the terminal, records the bytes and, when answer is set, queues the
    // drive's reply. Returns false when nothing was waiting. Throws std::system_error
    // when the terminal or the record file fails.
    bool receive(bool answer);

    // Writes as much of the queued reply as the terminal takes now.
    void send();

private:
    int m_master;
    ByteRecorder *m_recorder;
    DriveLogic m_drive;
    std::string m_outgoing;
};
