/*
 * Connects the port's reader thread to a received-byte buffer and an optional tap. The buffer is
 * told at construction how to wake the port when room appears, and the destructor takes that back
 * after closing.
 */
#include "serial/CSerialPort.h"

#include "serial/ByteTap.h"
#include "serial/ReceivedBytes.h"

CSerialPort::CSerialPort(ReceivedBytes* received) : m_received(received)
{
    if (m_received)
        m_received->SetRoomWaker([this] { MadeRoom(); });
}

CSerialPort::~CSerialPort()
{
    // The reader thread calls OnBytes: it must be stopped while this object is whole.
    Close();
    if (m_received)
        m_received->SetRoomWaker({});
}

std::size_t CSerialPort::ReceiveRoom() const
{
    // Without a buffer the room is unlimited, so the reader thread keeps reading and the bytes are
    // dropped in OnBytes.
    return m_received ? std::size_t(m_received->Room()) : SIZE_MAX;
}

void CSerialPort::SetTap(ByteTap* tap)
{
    const std::lock_guard guard(m_tapLock);
    m_tap = tap;
}

void CSerialPort::OnBytes(const std::uint8_t* bytes, std::size_t count, std::chrono::system_clock::time_point arrival)
{
    using namespace std::chrono;
    if (m_received)
        m_received->Append(QByteArrayView(bytes, qsizetype(count)),
                           duration_cast<milliseconds>(arrival.time_since_epoch()).count());
    // The lock is held through the call, so SetTap waits for a running one to finish.
    const std::lock_guard guard(m_tapLock);
    if (m_tap)
        m_tap->Received(bytes, count);
}

void CSerialPort::OnWritten(const std::uint8_t* bytes, std::size_t count)
{
    const std::lock_guard guard(m_tapLock);
    if (m_tap)
        m_tap->Sent(bytes, count);
}
