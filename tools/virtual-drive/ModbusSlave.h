#pragma once

#include "ByteRecorder.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <modbus.h>
#include <optional>
#include <string>
#include <thread>

// The drive's Modbus RTU slave: libmodbus, serving requests on one end of a socket pair,
// on a thread of its own, since it waits for each frame byte by byte while the line is
// paced elsewhere. The drive keeps the other end: what it writes there is what the slave
// receives, what it reads there are the slave's replies. The slave answers requests
// addressed to its id as libmodbus does, with 65536 holding registers from address 0.
class ModbusSlave
{
public:
    struct Settings
    {
        // Only names the slave; libmodbus never opens it.
        std::string deviceName;
        int slaveId = 1;
        // Receives but never replies.
        bool silent = false;
        // The time one byte takes on the line; the slave waits that much longer for the
        // next byte of a frame than libmodbus does on its own.
        std::chrono::nanoseconds byteTime {};
        // Where to record the writes it confirms (see recordLine); empty: nowhere.
        std::string writeRecordPath;
    };

    // Throws std::system_error when the slave cannot be set up.
    explicit ModbusSlave(const Settings &settings);
    // Closes the drive's end and waits for the slave to see that and end.
    ~ModbusSlave();

    ModbusSlave(const ModbusSlave &) = delete;
    ModbusSlave &operator=(const ModbusSlave &) = delete;

    // The drive's end, a non-blocking stream socket. The slave shuts its own end only
    // when it fails, so the drive's end then reads as closed.
    int fd() const { return m_driveEnd; }

    // Once the drive's end reads as closed: waits for the slave and says why it failed.
    std::string failure();

private:
    using Context = std::unique_ptr<modbus_t, void (*)(modbus_t *)>;

    Context newContext() const;
    void serve(Context context);
    void answer(modbus_t *context, const std::uint8_t *request, int length);

    Settings m_settings;
    std::unique_ptr<modbus_mapping_t, void (*)(modbus_mapping_t *)> m_registers;
    std::optional<ByteRecorder> m_writeRecord;
    int m_driveEnd = -1;
    int m_slaveEnd = -1;
    std::string m_failure;
    std::thread m_thread;
};
