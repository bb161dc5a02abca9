#include "ModbusSlave.h"

#include "RegisterWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const std::string &what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

}

ModbusSlave::ModbusSlave(const Settings &settings)
    : m_settings(settings)
    , m_silent(settings.silent)
    , m_registers(modbus_mapping_new(slavemap::coils, slavemap::discreteInputs, slavemap::holdingRegisters,
                                     slavemap::inputRegisters),
                  modbus_mapping_free)
    , m_motor(DriveClock::now())
{
    if (!m_registers)
        fail("modbus_mapping_new");
    for (const slavemap::Held &held : slavemap::startValues)
        m_registers->tab_registers[held.address] = held.value;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        fail("socketpair");
    m_driveEnd = ends[0];
    m_slaveEnd = ends[1];
    try {
        const int flags = fcntl(m_driveEnd, F_GETFL);
        if (flags < 0 || fcntl(m_driveEnd, F_SETFL, flags | O_NONBLOCK) != 0)
            fail("fcntl");
        m_thread = std::thread(&ModbusSlave::serve, this, newContext());
    } catch (...) {
        close(m_driveEnd);
        close(m_slaveEnd);
        throw;
    }
}

ModbusSlave::~ModbusSlave()
{
    // Shut for writing only: the slave then reads the end of its input, and a reply it
    // is sending just then still has somewhere to go.
    shutdown(m_driveEnd, SHUT_WR);
    if (m_thread.joinable())
        m_thread.join();
    close(m_driveEnd);
    close(m_slaveEnd);
}

std::string ModbusSlave::failure()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_failure;
}

// libmodbus needs no device of its own to serve: it reads requests from the descriptor
// it is given and writes replies to it, and only its connect and close touch the
// terminal settings, neither of which is ever called here.
ModbusSlave::Context ModbusSlave::newContext() const
{
    // The speed is only used by libmodbus when it opens the port itself.
    Context context(modbus_new_rtu(m_settings.deviceName.c_str(), 9600, 'N', 8, 1), modbus_free);
    if (!context)
        fail("modbus_new_rtu");
    std::uint32_t seconds = 0;
    std::uint32_t microseconds = 0;
    if (modbus_set_slave(context.get(), m_settings.slaveId) != 0 || modbus_set_socket(context.get(), m_slaveEnd) != 0
        || modbus_get_byte_timeout(context.get(), &seconds, &microseconds) != 0)
        fail("libmodbus");
    const auto byteTimeout = std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds)
        + std::chrono::ceil<std::chrono::microseconds>(m_settings.byteTime);
    const auto wholeSeconds = std::chrono::floor<std::chrono::seconds>(byteTimeout);
    if (modbus_set_byte_timeout(context.get(), static_cast<std::uint32_t>(wholeSeconds.count()),
                                static_cast<std::uint32_t>((byteTimeout - wholeSeconds).count()))
        != 0)
        fail("libmodbus");
    return context;
}

void ModbusSlave::serve(Context context)
{
    try {
        std::uint8_t request[MODBUS_RTU_MAX_ADU_LENGTH];
        for (;;) {
            const int length = modbus_receive(context.get(), request);
            if (length > 0) {
                answer(context.get(), request, length);
            } else if (length == 0) {
                // A request for another slave. libmodbus would take the next frame for
                // that slave's reply and drop it, but no other slave is on the drive's
                // line: the next frame is the master's next request, so it starts afresh.
                context = newContext();
            } else if (errno == ECONNRESET) {
                return;
            } else if (errno != ETIMEDOUT && errno < MODBUS_ENOBASE) {
                fail("modbus_receive");
            }
            // A frame cut short or with a bad CRC is dropped, as on a real line.
        }
    } catch (const std::exception &error) {
        m_failure = error.what();
        shutdown(m_slaveEnd, SHUT_RDWR);
    }
}

void ModbusSlave::answer(modbus_t *context, const std::uint8_t *request, int length)
{
    if (m_silent)
        return;
    // Recorded before the confirmation leaves, so that a master that has seen it finds
    // the write in the record.
    const std::optional<RegisterWrite> write
        = confirmedWrite({ request, static_cast<std::size_t>(length) }, m_settings.slaveId);
    if (write && m_settings.writeRecord) {
        const std::lock_guard guard(m_settings.writeRecord->lock);
        if (!m_settings.writeRecord->recorder.record(recordLine(*write)))
            fail(m_settings.writeRecord->path);
    }
    const std::lock_guard guard(m_mapLock);
    refresh();
    if (modbus_reply(context, request, length, m_registers.get()) < 0)
        fail("modbus_reply");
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
    const std::lock_guard guard(m_mapLock);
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
    const std::lock_guard guard(m_mapLock);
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
