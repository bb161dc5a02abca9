/*
 * Joins one port to the buffer its reader thread fills, and keeps what other threads may ask about
 * it. Open and Reopen note the settings, try the port and leave either an empty failure or a
 * description of what went wrong; much of the rest is handed on to the port. m_stateLock guards
 * the settings and the failure, while the opening number is atomic and is read without it.
 */
#include "core/Session.h"

#include "platform/DebugOutput.h"
#include "serial/CSerialPort.h"
#include "serial/NetworkLink.h"

#include <QString>

#include <vector>

Session::Session() : m_port(std::make_unique<CSerialPort>(&m_received))
{
}

Session::~Session()
{
    // Stops the reader thread while all members still live: those declared after m_port, the lock
    // among them, are destroyed before it.
    m_port->Close();
}

bool Session::Open(const PortSettings& settings)
{
    ++m_opening;
    {
        const std::lock_guard guard(m_stateLock);
        m_settings = settings;
    }
    // The lock is not held here, so a slow opening does not keep other threads waiting in Settings
    // or LastFailure.
    if (!m_port->Open(settings.portNumber, settings.baud, settings.parity, settings.dataBits, settings.stopBits,
                      settings.flowControl)) {
        const QString device = QString::fromStdString(m_port->LastOpenDevice());
        const OpenFailure failure =
            m_port->LastRefusedSettings() != 0
                ? DescribeRefusedSettings(device, settings, m_port->LastRefusedSettings())
                : DescribeOpenFailure(m_port->LastOpenError(), device, m_port->LastOpenProblem());
        DebugOutput(QStringLiteral("COM%1: %2 %3").arg(settings.portNumber).arg(failure.reason, failure.remedy).trimmed());
        const std::lock_guard guard(m_stateLock);
        m_failure = failure;
        return false;
    }
    {
        const std::lock_guard guard(m_stateLock);
        m_failure = {};
    }
    // Emptied before the reader starts, or the first bytes of the new connection could be lost.
    m_received.Clear();
    m_port->StartReaderThread();
    return true;
}

OpenFailure Session::LastFailure() const
{
    const std::lock_guard guard(m_stateLock);
    return m_failure;
}

PortSettings Session::Settings() const
{
    const std::lock_guard guard(m_stateLock);
    return m_settings;
}

bool Session::Reopen(const PortSettings& settings)
{
    if (!m_port->IsOpen() || !m_port->SwitchesInPlace()) {
        Close();
        return Open(settings);
    }
    {
        const std::lock_guard guard(m_stateLock);
        m_settings = settings;
    }
    // The reader thread is not started again on this path. Emptying after the switch could drop
    // bytes that came with the new settings.
    m_received.Clear();
    if (m_port->Reconfigure(settings.baud, settings.parity, settings.dataBits, settings.stopBits, settings.flowControl)) {
        const std::lock_guard guard(m_stateLock);
        m_failure = {};
        return true;
    }
    const QString device = QString::fromStdString(m_port->LastOpenDevice());
    const OpenFailure failure = m_port->LastRefusedSettings() != 0
                                    ? DescribeRefusedSettings(device, settings, m_port->LastRefusedSettings())
                                    : DescribeOpenFailure(NetworkLink::kClosedByServer, device);
    DebugOutput(QStringLiteral("COM%1: %2 %3").arg(settings.portNumber).arg(failure.reason, failure.remedy).trimmed());
    {
        const std::lock_guard guard(m_stateLock);
        m_failure = failure;
    }
    // A failed switch ends the opening too, so a dialogue that compares Opening sees the change.
    Close();
    return false;
}

void Session::SetOpenPump(std::function<bool()> pump)
{
    m_port->SetOpenPump(std::move(pump));
}

void Session::Close()
{
    // Closing a port that is not open leaves the number as it is. A Reopen that closes and opens
    // raises it twice, once here and once in Open.
    if (m_port->IsOpen())
        ++m_opening;
    m_port->Close();
}

CSerialPortBase::Unsent Session::Drain(std::chrono::milliseconds patience)
{
    return m_port->Drain(patience);
}

bool Session::IsOpen() const
{
    return m_port->IsOpen();
}

bool Session::DeviceLost() const
{
    return m_port->DeviceLost();
}

void Session::SetDeviceLostHandler(std::function<void()> handler)
{
    m_port->SetDeviceLostHandler(std::move(handler));
}

void Session::Send(QByteArrayView bytes)
{
    if (!m_port->IsOpen())
        return;
    // The last argument has the bytes counted for SentCount; Write below leaves it out.
    if (!bytes.isEmpty())
        m_port->Write(bytes.data(), std::size_t(bytes.size()), true);
}

int Session::SentCount() const
{
    // The difference stays right when the counter wraps: reset at 4294967290 and now at 4, it
    // gives 10.
    return int(m_port->CountedWritten() - m_sentCountFrom);
}

void Session::ResetSentCount()
{
    m_sentCountFrom = m_port->CountedWritten();
}

std::uint64_t Session::WritesCut() const
{
    return m_port->WritesCut();
}


void Session::Write(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        m_port->Write(bytes.data(), std::size_t(bytes.size()));
}

void Session::WritePaced(const QList<QByteArray>& pieces, std::chrono::milliseconds interval)
{
    std::vector<std::vector<std::uint8_t>> copies;
    copies.reserve(std::size_t(pieces.size()));
    for (const QByteArray& piece : pieces)
        copies.emplace_back(piece.begin(), piece.end());
    m_port->WritePaced(copies, interval);
}

qsizetype Session::PacedWritten() const
{
    return qsizetype(m_port->PacedWritten());
}

void Session::DropPaced()
{
    m_port->DropPaced();
}

const CSerialPortBase& Session::Port() const
{
    return *m_port;
}

void Session::SetTap(ByteTap* tap)
{
    m_port->SetTap(tap);
}

bool Session::OutputPending() const
{
    return m_port->OutputPending();
}
