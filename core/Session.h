#pragma once

#include "core/AskedBlocks.h"
#include "core/OpenFailure.h"
#include "core/PortSettings.h"
#include "core/PromptSearch.h"
#include "serial/CSerialPortBase.h"
#include "serial/ReceivedBytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class ByteTap;
class CSerialPort;

// One conversation with a drive: the open port, every byte received since
// the buffer was last emptied, and what was sent. One thread at a time opens,
// closes and sends (the window's, or while a dialogue runs the dialogue's);
// any thread may read what it received and whether and how it is open. The
// port's reader thread works beside it, filling the received bytes.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens the port, closing what was open; the received bytes are emptied.
    // False when it did not open: LastFailure says why.
    bool Open(const PortSettings& settings);
    // The port with new settings: changed in place where the open port
    // switches without closing (a network port asks its server on the same
    // connection, after what was handed over before; the opening stays the
    // same), closed and opened again otherwise, as Open. Either way the
    // received bytes are emptied. False when it did not: LastFailure says
    // why, and the port is closed.
    bool Reopen(const PortSettings& settings);
    // Called about every 10 ms while opening a network port waits for its
    // server (see CSerialPortBase::SetOpenPump).
    void SetOpenPump(std::function<bool()> pump);
    OpenFailure LastFailure() const;
    // Stops the reader thread and closes the port; what waited to go out is
    // dropped.
    void Close();
    // Waits until every byte handed to the port is on the line, or `patience`
    // beyond the time the line needs for it is over (see
    // CSerialPortBase::Drain); what did not go out since the port opened.
    CSerialPortBase::Unsent Drain(std::chrono::milliseconds patience);
    bool IsOpen() const;
    // The settings of the open port (or of the last one opened).
    PortSettings Settings() const;
    // Changes with every Open and Close, so a dialogue notices when the port
    // it started on went away, also when another one has been opened since.
    std::uint64_t Opening() const { return m_opening.load(); }
    // The device went away while open (a USB converter unplugged).
    bool DeviceLost() const;
    // Called on the reader thread when the device goes away.
    void SetDeviceLostHandler(std::function<void()> handler);

    ReceivedBytes& Received() { return m_received; }
    const ReceivedBytes& Received() const { return m_received; }
    // Where the drive's prompts stand among what was received, for the
    // dialogue that runs.
    PromptSearch& Prompts() { return m_prompts; }
    // Where the program asked the drive for its parameter block.
    AskedBlocks& BlocksAsked() { return m_blocksAsked; }
    const AskedBlocks& BlocksAsked() const { return m_blocksAsked; }

    // Sends the terminal's text or a command, after everything sent before;
    // what goes out is counted. Nothing goes out while no port is open.
    void Send(QByteArrayView bytes);
    // Data that goes straight to the port, not counted as sent.
    void Write(QByteArrayView bytes);
    // File pieces, one every `interval`, paced below the window (see
    // CSerialPortBase::WritePaced); PacedWritten counts those gone out.
    void WritePaced(const QList<QByteArray>& pieces, std::chrono::milliseconds interval);
    qsizetype PacedWritten() const;
    void DropPaced();
    // Earlier bytes still wait to go out (our queue, the device, the wire).
    bool OutputPending() const;

    const CSerialPortBase& Port() const;
    // Every byte both ways also goes to `tap` (a session log; null: none),
    // across closing and opening the port again.
    void SetTap(ByteTap* tap);

    // How many writes did not go out whole (see CSerialPortBase::WritesCut).
    std::uint64_t WritesCut() const;

    // Bytes of Send that went out since the count was last reset: a 32-bit
    // counter that wraps.
    int SentCount() const;
    void ResetSentCount();

private:
    ReceivedBytes m_received;
    PromptSearch m_prompts{m_received};
    AskedBlocks m_blocksAsked;
    std::unique_ptr<CSerialPort> m_port;
    // What the reading threads may ask for while the owner opens the port.
    mutable std::mutex m_stateLock;
    PortSettings m_settings;
    OpenFailure m_failure;
    std::atomic<std::uint64_t> m_opening{0};
    std::uint32_t m_sentCountFrom = 0;  // the port's counted bytes at the last reset
};
