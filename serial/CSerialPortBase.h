#pragma once

#include "serial/ProtocolBreak.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class NetworkLink;
class PortLink;

// One serial port. The user-interface thread opens and closes it and hands
// over bytes to write; one reader thread, started by the owner after a
// successful Open, makes every call on the open device: it waits on the
// shutdown event, the write event and the device, in that order of priority,
// writes what was queued and delivers every received byte to OnBytes.
//
// The device is a serial device, or a server on the network that stands for
// one when the port map names an address (rfc2217://HOST:PORT, tcp://HOST:PORT):
// every other part of the port works the same on both.
//
// Under a stream the reader does not wake for every few bytes the device
// signals: after a read that found kGatherFrom bytes or more it leaves the
// device alone for kGather (writes and a shutdown still wake it at once), so
// that each wake-up takes what came meanwhile in one read. A drive's answer
// comes in smaller pieces and is read as it comes, so that no prompt wait is
// held up. A device buffer holds far more than a line brings in that time;
// when a read brings kReadAgainAtOnce bytes or more, the line is faster than
// that and the reader reads again at once.
//
// The reader reads no more than the owner has room for (ReceiveRoom); while
// it has none, the device is left alone until MadeRoom, so the bytes wait in
// the device, the kernel or the TCP connection, which hold the peer back.
class CSerialPortBase {
public:
    // One write request: larger writes are queued as several.
    static constexpr std::size_t kWriteChunk = 1024;
    static constexpr std::chrono::milliseconds kGather{20};
    static constexpr std::size_t kGatherFrom = 64;
    static constexpr std::size_t kReadAgainAtOnce = 2048;
    // How many of the bytes that did not go out are kept to be named.
    static constexpr std::size_t kKeptUnsent = 256;
    // How long a write may wait for the line, for each of its bytes: a drive
    // holding XOFF (or CTS low) longer than that gets the write given up.
    static constexpr std::chrono::milliseconds kWaitPerByte{100};

    // Why a write did not go out whole.
    enum class WriteCut {
        None,
        FlowControl,  // the line was held past kWaitPerByte for each byte of the write
        DeviceLost,   // the device went away
        Error,        // another error: `error` holds its errno
    };
    struct WriteStop {
        WriteCut cut = WriteCut::None;
        int error = 0;
        std::size_t written = 0;    // of the write's bytes, those that went out
        std::size_t requested = 0;  // the write's length
    };

    // The bytes handed over since the port opened that did not go out.
    struct Unsent {
        // Never written to the device: a write cut short (a drain out of
        // patience, the device gone) or still queued when the reader thread
        // ended; `first` holds the first kKeptUnsent of them, in the order
        // they were handed over.
        std::size_t notWritten = 0;
        std::vector<std::uint8_t> first;
        // Written, but still in the device's output buffer when a drain gave
        // up on it, and dropped there: the last bytes written before it.
        std::size_t leftInDevice = 0;

        bool None() const { return notWritten == 0 && leftInDevice == 0; }
        Unsent& operator+=(const Unsent& more);
    };

    CSerialPortBase();
    CSerialPortBase(const CSerialPortBase&) = delete;
    CSerialPortBase& operator=(const CSerialPortBase&) = delete;
    virtual ~CSerialPortBase();

    // Opens COM<portNumber> of the port map with the given line settings,
    // after stopping a running reader thread and closing a previous port.
    // True when the device opened and kept every setting; a device that does
    // not keep one is closed again (EINVAL, LastRefusedSettings says which).
    // A network port's server is asked for the settings and its answers are
    // taken as those in force; what it left unanswered does not stop the
    // open (LastUnconfirmedSettings says what).
    bool Open(int portNumber, int baud, char parity, int dataBits, int stopBits, int flowControl);
    // Called about every 10 ms while an open or Reconfigure waits for a
    // network server, on the owner's thread; false gives the wait up
    // (ECANCELED). Without one the waits only wait.
    void SetOpenPump(std::function<bool()> pump) { m_openPump = std::move(pump); }
    // Whether the open port changes its line settings without closing: a
    // network port does (a raw TCP port has none of its own to change).
    bool SwitchesInPlace() const;
    // Changes the line settings of an open port that SwitchesInPlace, after
    // every write queued before: an RFC 2217 server is asked for them and its
    // answers are waited for (NetworkLink::kSettingsWait at most). False when
    // the port cannot switch in place, the server answered a setting with
    // another value (LastRefusedSettings) or the connection went meanwhile;
    // the port stays open either way.
    bool Reconfigure(int baud, char parity, int dataBits, int stopBits, int flowControl);
    void StartReaderThread();
    // Stops the reader thread and closes the device. Queued writes that have
    // not gone out are dropped: Drain first to have them on the line.
    void Close();
    // Waits until every byte handed over is on the line: the queue written,
    // the device's output buffer empty, the last byte sent (tcdrain). The
    // wait is bounded: by the time what is queued needs on the line, twice
    // over, and `patience` for a drive that holds it up with XOFF. Out of
    // patience, the write on its way and the rest of the queue are given up
    // and the reader thread ends (only Close may follow), and what the device
    // still holds is dropped, so that closing does not wait for it. Says
    // what did not go out since the port opened. Called by the owner, which
    // asks the device itself only once the reader thread has nothing left to
    // write.
    Unsent Drain(std::chrono::milliseconds patience);
    // Queues a copy of the bytes; they go out after every earlier write, and
    // the call returns at once. Nothing is queued while no device is open.
    // `counted`: the bytes that go out are added to CountedWritten.
    void Write(const void* data, std::size_t length, bool counted = false);
    // The bytes of counted writes that went out, over the port's life: a
    // 32-bit count that wraps.
    std::uint32_t CountedWritten() const { return m_countedWritten.load(); }
    // How many writes did not go out whole over the port's life (a shutdown
    // aside), and why the last of them stopped. A paced piece that did not
    // go out whole drops the pieces after it.
    std::uint64_t WritesCut() const { return m_writesCut.load(); }
    WriteStop LastWriteStop() const;
    // Queues pieces (a file's lines) that go out one after another, each
    // `interval` after the one before, on a schedule kept by the reader
    // thread: a window busy with something else never holds a file up, and
    // after a stall (flow control) the schedule starts again instead of
    // catching up. Returns at once; replaces the count of PacedWritten.
    void WritePaced(const std::vector<std::vector<std::uint8_t>>& pieces, std::chrono::milliseconds interval);
    // How many pieces of the last paced write have gone out whole.
    std::size_t PacedWritten() const { return m_pacedWritten.load(); }
    // Drops the paced pieces that have not begun to go out; a piece on its
    // way is finished, so the line stops at a line boundary.
    void DropPaced();
    // Bytes handed over still wait to go out: in our queue, on their way to
    // the device, in the device's output buffer, or still on the wire as far
    // as the line's speed lets them be (a pseudo-terminal has no buffer to
    // ask, a UART's drains at the line's speed).
    bool OutputPending() const;

    // The errno of the last Open that failed, and the device it tried.
    int LastOpenError() const { return m_openError; }
    const std::string& LastOpenDevice() const { return m_openDevice; }
    // How a network server broke the protocol during the last Open, when
    // LastOpenError is NetworkLink::kProtocolBroken.
    const ProtocolBreak& LastOpenProblem() const { return m_openProblem; }
    // The line settings (LineSetting bits) the device did not keep at the
    // last Open or Reconfigure; 0 when it kept them or did not get that far.
    unsigned LastRefusedSettings() const { return m_refused; }
    // The line settings (LineSetting bits) a network server did not answer
    // at the last Open or Reconfigure.
    unsigned LastUnconfirmedSettings() const { return m_unconfirmed; }

    // Any thread may ask; only the owner opens and closes.
    bool IsOpen() const { return m_fd.load() >= 0; }
    // How many bytes have been received since the port opened.
    std::uint64_t ReceivedSinceOpen() const { return m_receivedCount.load(); }
    bool IsAlive() const { return m_alive.load(); }
    // The device went away (hang-up, I/O error, a network server that closed
    // the connection or broke the protocol) while the reader thread ran;
    // cleared by the next Open.
    bool DeviceLost() const { return m_lost.load(); }
    // Why: the errno, EPROTO for a broken protocol, 0 for a plain hang-up
    // or a connection the server closed. Read it once DeviceLost says so.
    int LostError() const { return m_lostError.load(); }
    // How the network server broke the protocol, when LostError is EPROTO.
    // Read it once DeviceLost says so.
    const ProtocolBreak& LostProblem() const { return m_lostProblem; }
    // Called on the reader thread when the device goes away.
    void SetDeviceLostHandler(std::function<void()> handler) { m_onDeviceLost = std::move(handler); }

protected:
    // Called on the reader thread with each run of received bytes, in order,
    // and the wall-clock time it was read.
    virtual void OnBytes(const std::uint8_t* bytes, std::size_t count, std::chrono::system_clock::time_point arrival) = 0;
    // Called on the reader thread with the bytes of each write once they
    // are with the device, in the order they went.
    virtual void OnWritten(const std::uint8_t* bytes, std::size_t count);
    // How many received bytes OnBytes may be handed now; asked on the reader
    // thread before each read.
    virtual std::size_t ReceiveRoom() const { return SIZE_MAX; }
    // There is room again after ReceiveRoom said none: wakes the reader.
    // Safe from any thread.
    void MadeRoom();

private:
    using Clock = std::chrono::steady_clock;

    struct WriteRequest {
        std::vector<std::uint8_t> bytes;
        std::chrono::milliseconds pace{0};  // paced pieces only
        Clock::time_point scheduleStart{};  // the first piece of a paced write only
        bool counted = false;
        bool control = false;  // the link's own bytes (a server's settings commands), not the drive's
    };

    void ReaderThread();
    void SetByteTime(int baud, char parity, int dataBits, int stopBits);
    // Writes what is due; when the head of the queue is a paced piece that
    // is not due yet, says when it will be.
    bool ExecuteWrite(std::optional<Clock::time_point>* nextDue);
    // Reads what the device holds, as far as ReceiveRoom lets it, handing
    // each read's bytes over at once. The number of bytes read, or -1 when
    // the device is gone (`lostError` says why). `signalled`: poll reported
    // the device, so that finding nothing means a hang-up.
    std::int64_t ReadAvailable(bool signalled, int* lostError);
    // Writes the bytes, waiting for the line as long as kWaitPerByte allows;
    // says how far it got and why it stopped (a shutdown: WriteCut::None).
    WriteStop WriteWhole(const std::vector<std::uint8_t>& bytes);
    // The paced pieces that have not begun leave the queue; under m_queueLock.
    void ErasePaced();
    // Notes the bytes of a request from `from` on as not written; under m_queueLock.
    void NoteNotWritten(const std::vector<std::uint8_t>& bytes, std::size_t from);
    // Waits for the device's output buffer to empty and the last byte to
    // leave, until `deadline` (see Drain); the bytes it held when it gave
    // up, dropped.
    std::size_t EmptyDeviceOutput(Clock::time_point deadline);
    void StopReaderThread();
    void NoteOnWire(std::size_t count);
    bool ShutdownRequested() const;
    void ResetEvent(int eventFd);
    void LoseDevice(int error = 0);

    std::thread m_reader;
    std::atomic<bool> m_alive{false};
    std::atomic<bool> m_shutdown{false};
    std::atomic<bool> m_lost{false};
    int m_shutdownEvent = -1;
    int m_writeEvent = -1;
    const int m_roomEvent;  // made with the port, so that MadeRoom never races an Open
    std::atomic<int> m_fd{-1};  // the link's, while one is open
    std::unique_ptr<PortLink> m_link;
    NetworkLink* m_network = nullptr;  // the link, when it is a network port's
    std::function<bool()> m_openPump;
    std::atomic<int> m_lostError{0};
    ProtocolBreak m_lostProblem;  // written before m_lost is set
    mutable std::mutex m_queueLock;
    std::deque<WriteRequest> m_writeQueue;
    bool m_writing = false;  // a request taken from the queue is on its way; under m_queueLock
    std::condition_variable m_writeDone;  // a request is done with, or the reader thread ended
    Unsent m_unsent;                      // under m_queueLock
    std::atomic<std::uint64_t> m_receivedCount{0};
    std::atomic<std::uint32_t> m_countedWritten{0};
    std::atomic<std::uint64_t> m_writesCut{0};
    WriteStop m_lastStop;  // under m_queueLock
    std::function<void()> m_onDeviceLost;
    int m_openError = 0;
    ProtocolBreak m_openProblem;
    unsigned m_refused = 0;
    unsigned m_unconfirmed = 0;
    std::string m_openDevice;

    // The paced schedule (reader thread) and its progress.
    std::optional<Clock::time_point> m_headDue;
    Clock::time_point m_pacedSlot{};
    std::atomic<std::size_t> m_pacedWritten{0};
    // When the bytes written so far have left the wire at the line's speed;
    // a settings change in place sets the time a byte takes anew.
    std::atomic<std::chrono::nanoseconds::rep> m_byteTime{0};
    std::atomic<Clock::rep> m_lineFreeAt{0};
};
