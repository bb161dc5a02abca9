/*
 * Carries a dialogue's requests to a session on the calling thread, which blocks through each wait
 * and drain. The stop flag and the progress callback are both optional. The port's counts can
 * start over when it is reopened, so the earlier ones are kept here and joined to the current ones
 * when asked for.
 */
#include "core/SleepingHost.h"

#include "core/Session.h"

#include <thread>

SleepingHost::SleepingHost(Session& session, const std::atomic<bool>* stop, ProgressShown progress)
    : m_session(session), m_stop(stop), m_progress(std::move(progress))
{
}

void SleepingHost::SendCommand(QByteArrayView text)
{
    m_session.Send(text);
}

void SleepingHost::WaitSlice(std::chrono::steady_clock::time_point until)
{
    std::this_thread::sleep_until(until);
}

void SleepingHost::EmptyReceived()
{
    m_session.Received().Clear();
}

void SleepingHost::Progress(Stage stage, qsizetype sent, qsizetype total)
{
    if (stage == Stage::SendingData)
        m_transfer = {sent, total};
    if (m_progress)
        m_progress(stage, sent, total);
}

bool SleepingHost::StopRequested()
{
    return m_stop && m_stop->load();
}

bool SleepingHost::Reopen(int baud)
{
    const PortSettings settings = AtLoaderSpeed(m_session.Settings(), baud);
    const CSerialPortBase::Unsent unsent = m_session.Drain(kDrainPatience);
    // Asked before the port is reopened, while its count still stands; the result already includes
    // m_answered, so one yes lasts through later reopenings.
    const bool answered = DriveAnswered();
    const std::uint64_t opening = m_session.Opening();
    const bool reopened = m_session.Reopen(settings);
    // A port switched in place keeps counting what it did not send and what
    // it received; one opened again starts afresh.
    if (m_session.Opening() != opening) {
        m_unsent += unsent;
        m_answered = answered;
    }
    return reopened;
}

CSerialPortBase::Unsent SleepingHost::Drain()
{
    // A copy, so that repeated calls do not add to the stored total.
    CSerialPortBase::Unsent unsent = m_unsent;
    unsent += m_session.Drain(kDrainPatience);
    return unsent;
}

bool SleepingHost::DriveAnswered() const
{
    return m_answered || m_session.Port().ReceivedSinceOpen() > 0;
}
