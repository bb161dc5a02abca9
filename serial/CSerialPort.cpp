#include "serial/CSerialPort.h"

#include "serial/ReceivedBytes.h"

CSerialPort::CSerialPort(ReceivedBytes* received) : m_received(received)
{
}

CSerialPort::~CSerialPort()
{
    // The reader thread calls OnByte: it must be stopped while this object is whole.
    Close();
}

void CSerialPort::OnByte(std::uint8_t byte)
{
    if (m_received)
        m_received->Append(byte);
}
