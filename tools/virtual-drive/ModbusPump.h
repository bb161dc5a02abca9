#pragma once

#include "LineIntake.h"
#include "LinePacer.h"
#include "RtuFramer.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RecordFolder;

// Carries bytes between the terminal's master side and the Modbus slaves as a line of
// the emulated speed would. What arrives is taken no faster than the line brings it (the
// rest waits in the terminal, as in a real port's output buffer), recorded, and cut into
// frames by silence. Each answer waits out the turnaround (and its slave's own delay)
// after its request ended, then leaves at the same pace and is queued until the terminal
// takes it, so a peer that reads slowly blocks nothing; of a peer that does not read at
// all, only so much is kept, as a port nobody reads keeps only what its buffer holds.
class ModbusPump
{
public:
    // How many bytes of answers may wait for their time or for the terminal; an answer
    // that finds more waiting is dropped whole.
    static constexpr std::size_t maxWaiting = 4096;

    // With no byte time nothing is paced; record may be null. Starts unplugged.
    ModbusPump(std::chrono::nanoseconds byteTime, std::chrono::nanoseconds silence,
               std::chrono::milliseconds turnaround, std::size_t slaves, RecordFolder* record);

    // The terminal's master side (non-blocking), once it is there; unplugging drops what
    // was still on its way to or from the terminal, the frame coming then included.
    void plugIn(int masterFd);
    void unplug();
    bool isPluggedIn() const { return m_master >= 0; }

    // What to poll the terminal for.
    short pollEvents() const;
    // When receive or transmit has work to do if the terminal has nothing to report
    // before.
    std::optional<DriveClock::time_point> nextWake() const;

    // The slave's answers leave this much later than the others'.
    void setDelay(std::size_t slave, std::chrono::milliseconds delay) { m_delays[slave] = delay; }

    // Takes what the line has brought by now (`revents` is what poll reported for the
    // terminal) and returns the frames that have ended, in order. Throws std::system_error
    // when the terminal or the record fails.
    std::vector<RtuFramer::Frame> receive(short revents);
    // Puts a slave's answer to a request that ended at `ended` on its way; false when it
    // is dropped.
    bool answer(std::size_t slave, std::string_view bytes, DriveClock::time_point ended);
    // Writes as much of the answers that are through as the terminal takes now. Throws
    // std::system_error when the terminal fails.
    void transmit();
    // Records what is waiting in the terminal without acting on it, at a stop.
    void drain();

private:
    void take(std::vector<RtuFramer::Frame>& frames);

    int m_master = -1;
    std::chrono::nanoseconds m_byteTime;
    std::chrono::milliseconds m_turnaround;
    std::vector<std::chrono::milliseconds> m_delays;
    RecordFolder *m_record;
    LineIntake m_intake;
    RtuFramer m_framer;
    LinePacer m_toLinePace;
    DriveClock::time_point m_lastAnswerLeaves = DriveClock::time_point::min();
    std::string m_toLine;
};
