#pragma once

#include "LinePacer.h"

#include <chrono>
#include <optional>
#include <string>

class RecordFolder;

// Carries bytes between the terminal's master side and the Modbus slave as a line of the
// emulated speed would: what arrives is recorded at once and reaches the slave no faster
// than the line delivers it; each reply waits out the turnaround and then leaves at the
// same pace. Both ways are queued, so a peer or a slave that reads slowly blocks nothing.
class ModbusPump
{
public:
    // Both descriptors must be non-blocking, the slave's a stream socket; record may be
    // null. With no byte time nothing is paced.
    ModbusPump(int masterFd, int slaveFd, std::chrono::nanoseconds byteTime, std::chrono::milliseconds turnaround,
               RecordFolder *record);

    bool hasLineOutput() const { return !m_toLine.empty(); }
    bool hasSlaveInput() const { return !m_toSlave.empty(); }
    // When advance has bytes to release if nothing arrives before.
    std::optional<DriveClock::time_point> nextWake() const;

    // Reads once from the terminal, records the bytes and, when forward is set, sends them
    // on their way to the slave. Returns false when nothing was waiting. Throws
    // std::system_error when the terminal or the record fails.
    bool receive(bool forward);
    // Reads once what the slave replied. Returns false when the slave has closed its end.
    bool collect();
    // Releases the bytes whose time on the line is over.
    void advance();

    // Write as much of the released bytes as the terminal or the slave takes now.
    void sendToLine();
    // Returns false when the slave has closed its end.
    bool sendToSlave();

private:
    int m_master;
    int m_slave;
    std::chrono::milliseconds m_turnaround;
    RecordFolder *m_record;
    LinePacer m_toSlavePace;
    LinePacer m_toLinePace;
    std::string m_toSlave;
    std::string m_toLine;
};
