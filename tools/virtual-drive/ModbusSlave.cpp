#include "ModbusSlave.h"

#include "RegisterWrite.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr int registerCount = 65536;

[[noreturn]] void fail(const std::string &what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

}

ModbusSlave::ModbusSlave(const Settings &settings)
    : m_settings(settings)
    , m_registers(modbus_mapping_new(0, 0, registerCount, 0), modbus_mapping_free)
{
    if (!m_registers)
        fail("modbus_mapping_new");
    if (!settings.writeRecordPath.empty())
        m_writeRecord.emplace(settings.writeRecordPath);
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
    if (m_settings.silent)
        return;
    // Recorded before the confirmation leaves, so that a master that has seen it finds
    // the write in the record.
    const std::optional<RegisterWrite> write
        = confirmedWrite({ request, static_cast<std::size_t>(length) }, m_settings.slaveId);
    if (write && m_writeRecord && !m_writeRecord->record(recordLine(*write)))
        fail(m_settings.writeRecordPath);
    if (modbus_reply(context, request, length, m_registers.get()) < 0)
        fail("modbus_reply");
}
