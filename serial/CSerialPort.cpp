#include "serial/CSerialPort.h"

#include "serial/ReceivedBytes.h"

CSerialPort::CSerialPort(ReceivedBytes* received) : m_received(received)
{
}

CSerialPort::~CSerialPort()
{
    // The reader thread calls OnBytes: it must be stopped while this object is whole.
    Close();
}

void CSerialPort::OnBytes(const std::uint8_t* bytes, std::size_t count)
{
    if (m_received)
        m_received->Append(QByteArrayView(bytes, qsizetype(count)));
}
