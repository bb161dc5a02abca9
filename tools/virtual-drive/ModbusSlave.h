#pragma once

#include "ByteRecorder.h"
#include "ModbusControl.h"
#include "RegisterWrite.h"
#include "SlaveMap.h"

#include <cstdint>
#include <memory>
#include <modbus.h>
#include <optional>
#include <span>
#include <string>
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
    ByteRecorder recorder;
};

// One of the drive's Modbus RTU slaves, with the tables SlaveMap describes and the
// motor's readings as they are at the moment of each request. It is handed whole frames,
// cut from the line by silence (RtuFramer), and judges each itself (judgeRequest):
// libmodbus reads a frame by the length its function promises, so junk or a frame cut
// short would shift every frame after it, and it stops at a function it does not know.
// A request it serves goes to libmodbus to be carried out and answered, which writes the
// answer to a pipe of the slave's own, read back at once.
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
        // Where to record the writes it confirms (see recordLine); null: nowhere.
        WriteRecord *writeRecord = nullptr;
    };

    struct Answer
    {
        std::string bytes;  // CRC included
        // The write the answer confirms, for the record once the answer is sure to go out.
        std::optional<RegisterWrite> write;
    };

    // Throws std::system_error when the slave cannot be set up.
    explicit ModbusSlave(const Settings& settings);
    ~ModbusSlave();

    ModbusSlave(const ModbusSlave &) = delete;
    ModbusSlave &operator=(const ModbusSlave &) = delete;

    int slaveId() const { return m_settings.slaveId; }

    // Whether it answers nothing from now on (it still takes in what it receives).
    void setSilent(bool silent) { m_silent = silent; }

    // Carries out what a frame from the line asks of this slave, and returns the answer;
    // none for a frame it ignores, for one sent to every slave, and while it is silent.
    // Throws std::system_error when libmodbus fails.
    std::optional<Answer> answer(std::span<const std::uint8_t> frame);
    // Records a write it confirmed, before the confirmation leaves, so that a master that
    // has seen it finds the write in the record. Throws std::system_error when the record
    // fails.
    void record(RegisterWrite write);

    // The values of a table as a master would read them now, and values put into the
    // coils or the holding registers.
    std::vector<int> show(SlaveTable table, int address, int count);
    void set(SlaveTable table, int address, const std::vector<int> &values);

private:
    using Context = std::unique_ptr<modbus_t, void (*)(modbus_t *)>;

    Context newContext() const;
    std::string takeAnswer();
    // The motor brought up to now, its readings in the tables.
    void refresh();

    Settings m_settings;
    bool m_silent;
    std::unique_ptr<modbus_mapping_t, void (*)(modbus_mapping_t *)> m_registers;
    MotorMotion m_motor;
    // libmodbus writes its answers to the write end; the slave reads them from the other.
    int m_answerRead = -1;
    int m_answerWrite = -1;
    Context m_context;
};
