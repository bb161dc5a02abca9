#include "ModbusSlave.h"

#include "RegisterWrite.h"
#include "RtuRequest.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr std::uint8_t broadcastAddress = 0;

[[noreturn]] void fail(const std::string &what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

}

ModbusSlave::ModbusSlave(const Settings& settings)
    : m_settings(settings), m_silent(settings.silent),
      m_registers(modbus_mapping_new(slavemap::coils, slavemap::discreteInputs, slavemap::holdingRegisters,
                                     slavemap::inputRegisters),
                  modbus_mapping_free),
      m_motor(DriveClock::now()), m_context(nullptr, modbus_free)
{
    if (!m_registers)
        fail("modbus_mapping_new");
    for (const slavemap::Held &held : slavemap::startValues)
        m_registers->tab_registers[held.address] = held.value;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        fail("pipe2");
    m_answerRead = ends[0];
    m_answerWrite = ends[1];
    try {
        m_context = newContext();
    } catch (...) {
        close(m_answerRead);
        close(m_answerWrite);
        throw;
    }
}

ModbusSlave::~ModbusSlave()
{
    m_context.reset();
    close(m_answerRead);
    close(m_answerWrite);
}

// libmodbus needs no device of its own to answer: it writes its answers to the descriptor
// it is given, and only its connect and close touch the terminal settings, neither of
// which is ever called here.
ModbusSlave::Context ModbusSlave::newContext() const
{
    // The speed is only used by libmodbus when it opens the port itself.
    Context context(modbus_new_rtu(m_settings.deviceName.c_str(), 9600, 'N', 8, 1), modbus_free);
    if (!context)
        fail("modbus_new_rtu");
    // Before an exception for a wrong count of values libmodbus waits its response
    // timeout and flushes the line, in case the rest of the frame is still coming. The
    // frames here are whole, so it is made as short as libmodbus allows: the exception
    // leaves at once.
    if (modbus_set_slave(context.get(), m_settings.slaveId) != 0 ||
        modbus_set_socket(context.get(), m_answerWrite) != 0 || modbus_set_response_timeout(context.get(), 0, 1) != 0)
        fail("libmodbus");
    return context;
}

std::optional<ModbusSlave::Answer> ModbusSlave::answer(std::span<const std::uint8_t> frame)
{
    if (m_silent)
        return std::nullopt;
    const RequestVerdict verdict = judgeRequest(frame, m_settings.slaveId);
    if (verdict == RequestVerdict::Ignored)
        return std::nullopt;
    const bool broadcast = frame[0] == broadcastAddress;
    if (verdict != RequestVerdict::Served) {
        if (broadcast)
            return std::nullopt;
        return Answer{exceptionAnswer(frame, verdict == RequestVerdict::NotServed ? illegalFunction : illegalDataValue),
                      std::nullopt};
    }
    refresh();
    // libmodbus carries out a request for every slave as well, but answers it not.
    const int answered = modbus_reply(m_context.get(), frame.data(), static_cast<int>(frame.size()), m_registers.get());
    if (answered < 0)
        fail("modbus_reply");
    if (answered == 0)
        return std::nullopt;
    return Answer{takeAnswer(), confirmedWrite(frame, m_settings.slaveId)};
}

void ModbusSlave::record(RegisterWrite write)
{
    if (m_settings.writeRecord && !m_settings.writeRecord->recorder.record(recordLine(write)))
        fail(m_settings.writeRecord->path);
}

// libmodbus wrote the answer in one write of less than a pipe's atomic size.
std::string ModbusSlave::takeAnswer()
{
    char buffer[MODBUS_RTU_MAX_ADU_LENGTH * 2];
    const ssize_t count = read(m_answerRead, buffer, sizeof buffer);
    if (count < 0)
        fail("read the Modbus answer");
    return std::string(buffer, static_cast<std::size_t>(count));
}

void ModbusSlave::refresh()
{
    const std::uint8_t *coils = m_registers->tab_bits;
    m_motor.advance(DriveClock::now(), coils[slavemap::servoOnCoil] != 0, coils[slavemap::runCoil] != 0,
                    static_cast<std::int16_t>(m_registers->tab_registers[slavemap::setSpeedRegister]));
    m_motor.inputRegisters(std::span<std::uint16_t, slavemap::inputRegisters>(m_registers->tab_input_registers,
                                                                              slavemap::inputRegisters));
    m_motor.discreteInputs(std::span<std::uint8_t, slavemap::discreteInputs>(m_registers->tab_input_bits,
                                                                             slavemap::discreteInputs));
}

std::vector<int> ModbusSlave::show(SlaveTable table, int address, int count)
{
    refresh();
    std::vector<int> values;
    for (int at = address; at < address + count; ++at) {
        switch (table) {
        case SlaveTable::Coils:
            values.push_back(m_registers->tab_bits[at]);
            break;
        case SlaveTable::DiscreteInputs:
            values.push_back(m_registers->tab_input_bits[at]);
            break;
        case SlaveTable::HoldingRegisters:
            values.push_back(m_registers->tab_registers[at]);
            break;
        case SlaveTable::InputRegisters:
            values.push_back(m_registers->tab_input_registers[at]);
            break;
        }
    }
    return values;
}

void ModbusSlave::set(SlaveTable table, int address, const std::vector<int> &values)
{
    // The motor first covers the time it ran with the coils it had.
    refresh();
    int at = address;
    for (const int value : values) {
        if (table == SlaveTable::Coils)
            m_registers->tab_bits[at] = static_cast<std::uint8_t>(value);
        else
            m_registers->tab_registers[at] = static_cast<std::uint16_t>(value);
        ++at;
    }
}
