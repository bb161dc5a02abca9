#pragma once

#include "serial/CSerialPortBase.h"

#include <mutex>

class ByteTap;
class ReceivedBytes;

// The program's serial port: every received byte goes to the end of the
// received-byte buffer with the time it was read (dropped when there is no
// buffer), and, with a tap set, every byte both ways goes to the tap too.
// The port reads no more than the buffer's limit leaves room for.
class CSerialPort : public CSerialPortBase {
public:
    explicit CSerialPort(ReceivedBytes* received);
    ~CSerialPort() override;

    // Sets the tap (null: none), also while the reader thread runs; once
    // this returns, the old one is no longer called.
    void SetTap(ByteTap* tap);

protected:
    void OnBytes(const std::uint8_t* bytes, std::size_t count, std::chrono::system_clock::time_point arrival) override;
    void OnWritten(const std::uint8_t* bytes, std::size_t count) override;
    std::size_t ReceiveRoom() const override;

private:
    ReceivedBytes* m_received;
    std::mutex m_tapLock;
    ByteTap* m_tap = nullptr;
};
