#pragma once

#include "DriveLogic.h"
#include "DriveMotion.h"
#include "FaultMode.h"
#include "LineAssembler.h"
#include "LineIntake.h"
#include "Transmitter.h"

#include <chrono>
#include <optional>
#include <string>

class RecordFolder;

// Carries bytes between the terminal's master side and the drive: what arrives is taken
// no faster than the line's speed, recorded and handed to the drive, finished transfers
// are stored, and the drive's answers go through the Transmitter and are then queued
// until the terminal takes them, so a peer that reads slowly never blocks the drive; of a
// peer that does not read at all, only so much is kept.
//
// The terminal can come and go: the pump serves one while it is plugged in.
class LinePump
{
public:
    // How many bytes of answers may wait for their time or for the terminal: the answer to
    // a read that finds more waiting is dropped whole. A burst of some hundred parameter
    // blocks still reaches a peer that reads late.
    static constexpr std::size_t maxWaiting = 1024 * 1024;

    // With no byte time nothing is paced; record may be null.
    LinePump(DriveBehaviour behaviour, std::chrono::nanoseconds byteTime, RecordFolder *record);

    // masterFd must be non-blocking. Starts with nothing on its way.
    void plugIn(int masterFd);
    // Forgets the terminal and everything on its way to or from it (see
    // DriveLogic::lineLost).
    void unplug();

    void apply(const FaultMode &mode);
    // The values mode on at `bytesPerSecond`, or with none off; the lines of the stream
    // that was on before, or 0.
    long long setValues(std::optional<int> bytesPerSecond);

    // What to poll the terminal for.
    short pollEvents() const;
    // When serve has work to do if the terminal has nothing to report before.
    std::optional<DriveClock::time_point> nextWake() const;

    // Reads what is due, lets the drive act on it and on the time passed, and writes as
    // much of the answers as the terminal takes now. `revents` is what poll reported for
    // the terminal. Returns false when the drive hung up; the pump is then unplugged.
    // Throws std::system_error when the terminal or the record fails.
    bool serve(short revents);

    // Records what is waiting in the terminal without acting on it, at a stop.
    void drain();

private:
    bool receive();
    void answer(DriveLogic::Output output, DriveClock::time_point now);

    int m_master = -1;
    RecordFolder *m_record;
    DriveLogic m_drive;
    // Every line received moves the motor, also one of a transfer's data: the values
    // mode shows what a command does, not what the drive makes of a file.
    LineAssembler m_motionLines;
    DriveMotion m_motion;
    LineIntake m_intake;
    Transmitter m_transmitter;
    std::string m_outgoing;
};
