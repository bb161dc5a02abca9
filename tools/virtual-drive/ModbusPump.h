#pragma once

#include "LinePacer.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class RecordFolder;

// Carries bytes between the terminal's master side and the Modbus slaves as a line of
// the emulated speed would: what arrives is recorded at once and reaches every slave on
// the line no faster than the line delivers it; each reply waits out the turnaround (and
// its slave's own delay) and then leaves at the same pace. Every way is queued, so a peer
// or a slave that reads slowly blocks nothing.
class ModbusPump
{
public:
    // The descriptors must be non-blocking, the slaves' stream sockets; record may be
    // null. With no byte time nothing is paced. Starts unplugged.
    ModbusPump(std::vector<int> slaveFds, std::chrono::nanoseconds byteTime, std::chrono::milliseconds turnaround,
               RecordFolder *record);

    // The terminal's master side, once it is there; unplugging drops what was still on
    // its way to or from the terminal.
    void plugIn(int masterFd);
    void unplug();
    bool isPluggedIn() const { return m_master >= 0; }

    bool hasLineOutput() const { return !m_toLine.empty(); }
    bool hasSlaveInput(std::size_t slave) const { return !m_toSlaves[slave].empty(); }
    // When advance has bytes to release if nothing arrives before.
    std::optional<DriveClock::time_point> nextWake() const;

    // The slave's replies leave this much later than the others'.
    void setDelay(std::size_t slave, std::chrono::milliseconds delay) { m_delays[slave] = delay; }

    // Reads once from the terminal, records the bytes and, when forward is set, sends them
    // on their way to the slaves. Returns false when nothing was waiting. Throws
    // std::system_error when the terminal or the record fails.
    bool receive(bool forward);
    // Reads once what a slave replied. Returns false when the slave has closed its end.
    bool collect(std::size_t slave);
    // Releases the bytes whose time on the line is over.
    void advance();

    // Write as much of the released bytes as the terminal or a slave takes now.
    void sendToLine();
    // Returns false when the slave has closed its end.
    bool sendToSlave(std::size_t slave);

private:
    int m_master = -1;
    std::vector<int> m_slaves;
    std::chrono::nanoseconds m_byteTime;
    std::chrono::milliseconds m_turnaround;
    std::vector<std::chrono::milliseconds> m_delays;
    RecordFolder *m_record;
    LinePacer m_toSlavePace;
    LinePacer m_toLinePace;
    std::vector<std::string> m_toSlaves;
    std::string m_toLine;
};
