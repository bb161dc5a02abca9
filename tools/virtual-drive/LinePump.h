#pragma once

#include "DriveLogic.h"
#include "ReplyQueue.h"

#include <chrono>
#include <optional>
#include <string>

class RecordFolder;

// Carries bytes between the terminal's master side and the drive: what arrives is
// recorded and handed to the drive, finished transfers are stored, and the drive's
// answers wait out the reply delay and are then queued until the terminal takes them, so
// a peer that reads slowly never blocks the drive.
class LinePump
{
public:
    // masterFd must be non-blocking; record may be null.
    LinePump(int masterFd, DriveBehaviour behaviour, std::chrono::milliseconds replyDelay, RecordFolder *record);

    bool hasOutput() const { return !m_outgoing.empty(); }
    // When advance has work to do if nothing arrives before.
    std::optional<DriveClock::time_point> nextWake() const;

    // Reads once from the terminal, records the bytes and, when answer is set, lets the
    // drive act on them. Returns false when nothing was waiting. Throws std::system_error
    // when the terminal or the record fails.
    bool receive(bool answer);

    // Lets the drive act on the time passed and releases the answers now due.
    void advance();

    // Writes as much of the released answers as the terminal takes now.
    void send();

private:
    void take(DriveLogic::Output output, DriveClock::time_point now);

    int m_master;
    RecordFolder *m_record;
    DriveLogic m_drive;
    ReplyQueue m_replies;
    std::string m_outgoing;
};
