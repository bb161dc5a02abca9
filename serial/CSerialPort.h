#pragma once

#include "serial/CSerialPortBase.h"

class ReceivedBytes;

// The program's serial port: every received byte goes to the end of the
// received-byte buffer (dropped when there is none).
class CSerialPort : public CSerialPortBase {
public:
    explicit CSerialPort(ReceivedBytes* received);
    ~CSerialPort() override;

protected:
    void OnBytes(const std::uint8_t* bytes, std::size_t count) override;

private:
    ReceivedBytes* m_received;
};
