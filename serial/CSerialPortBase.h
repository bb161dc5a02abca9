#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <termios.h>

// One serial port. The user-interface thread opens and closes it and hands
// over bytes to write; one reader thread, started by the owner after a
// successful Open, makes every call on the open device: it waits on the
// shutdown event, the write event and the device, in that order of priority,
// writes what was queued and delivers every received byte to OnByte.
class CSerialPortBase {
public:
    // One write request: larger writes are queued as several.
    static constexpr std::size_t kWriteChunk = 1024;

    CSerialPortBase();
    CSerialPortBase(const CSerialPortBase&) = delete;
    CSerialPortBase& operator=(const CSerialPortBase&) = delete;
    virtual ~CSerialPortBase();

    // Opens COM<portNumber> of the port map with the given line settings,
    // after stopping a running reader thread and closing a previous port.
    // True when the device opened, also when it refused some settings.
    bool Open(int portNumber, int baud, char parity, int dataBits, int stopBits, int flowControl);
    void StartReaderThread();
    // Stops the reader thread and closes the device. Queued writes that have
    // not gone out are dropped.
    void Close();
    // Queues a copy of the bytes; they go out whole, after every earlier
    // write, and the call returns at once. Nothing is queued while no device
    // is open.
    void Write(const void* data, std::size_t length);

    bool IsOpen() const { return m_fd >= 0; }
    bool IsAlive() const { return m_alive.load(); }
    // The device went away (hang-up, I/O error) while the reader thread ran;
    // cleared by the next Open.
    bool DeviceLost() const { return m_lost.load(); }
    // Called on the reader thread when the device goes away.
    void SetDeviceLostHandler(std::function<void()> handler) { m_onDeviceLost = std::move(handler); }

protected:
    // Called on the reader thread once for each received byte, in order.
    virtual void OnByte(std::uint8_t byte) = 0;

private:
    void ReaderThread();
    bool ExecuteWrite();
    bool ReadAvailable();
    bool WriteWhole(const std::vector<std::uint8_t>& bytes);
    bool ShutdownRequested() const;
    void ResetEvent(int eventFd);
    void LoseDevice();

    std::thread m_reader;
    std::atomic<bool> m_alive{false};
    std::atomic<bool> m_shutdown{false};
    std::atomic<bool> m_lost{false};
    int m_shutdownEvent = -1;
    int m_writeEvent = -1;
    int m_fd = -1;
    termios m_savedSettings{};
    bool m_restoreSettings = false;
    std::mutex m_queueLock;
    std::deque<std::vector<std::uint8_t>> m_writeQueue;
    std::function<void()> m_onDeviceLost;
};
