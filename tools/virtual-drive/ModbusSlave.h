#pragma once

#include "ByteRecorder.h"
#include "ModbusControl.h"
#include "SlaveMap.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <modbus.h>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The record of confirmed writes that the drive's slaves share, one line at a time.
struct WriteRecord
{
    explicit WriteRecord(const std::string &path)
        : path(path)
        , recorder(path)
    {
    }

    std::string path;
    std::mutex lock;
    ByteRecorder recorder;
};

// One of the drive's Modbus RTU slaves: libmodbus, serving requests on one end of a
// socket pair, on a thread of its own, since it waits for each frame byte by byte while
// the line is paced elsewhere. The drive keeps the other end: what it writes there is
// what the slave receives, what it reads there are the slave's replies. The slave answers
// requests addressed to its id as libmodbus does, from the tables SlaveMap describes,
// with the motor's readings as they are at the moment of the request.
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
        // Where to record the writes it confirms (see recordLine); null: nowhere.
        WriteRecord *writeRecord = nullptr;
    };

    // Throws std::system_error when the slave cannot be set up.
    explicit ModbusSlave(const Settings &settings);
    // Closes the drive's end and waits for the slave to see that and end.
    ~ModbusSlave();

    ModbusSlave(const ModbusSlave &) = delete;
    ModbusSlave &operator=(const ModbusSlave &) = delete;

    int slaveId() const { return m_settings.slaveId; }
    // The drive's end, a non-blocking stream socket. The slave shuts its own end only
    // when it fails, so the drive's end then reads as closed.
    int fd() const { return m_driveEnd; }

    // Whether it answers nothing from now on (it still takes in what it receives).
    void setSilent(bool silent) { m_silent = silent; }

    // The values of a table as a master would read them now, and values put into the
    // coils or the holding registers.
    std::vector<int> show(SlaveTable table, int address, int count);
    void set(SlaveTable table, int address, const std::vector<int> &values);

    // Once the drive's end reads as closed: waits for the slave and says why it failed.
    std::string failure();

private:
    using Context = std::unique_ptr<modbus_t, void (*)(modbus_t *)>;

    Context newContext() const;
    void serve(Context context);
    void answer(modbus_t *context, const std::uint8_t *request, int length);
    // The motor brought up to now, its readings in the tables; with m_mapLock held.
    void refresh();

    Settings m_settings;
    std::atomic<bool> m_silent;
    std::mutex m_mapLock;
    std::unique_ptr<modbus_mapping_t, void (*)(modbus_mapping_t *)> m_registers;
    MotorMotion m_motor;
    int m_driveEnd = -1;
    int m_slaveEnd = -1;
    std::string m_failure;
    std::thread m_thread;
};
