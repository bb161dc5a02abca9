/*
 * Runs a port, a local device or a network address, behind one link object. The owner opens it,
 * starts the reader thread, queues writes and may drain before closing; the reader thread does the
 * queued writing and the reading in one poll loop, woken through eventfds. m_queueLock guards the
 * write queue, the pacing schedule, the m_writing flag and the record of unsent bytes, and
 * m_writeDone tells a waiting Drain that a write has finished.
 */
#include "serial/CSerialPortBase.h"

#include "platform/DebugOutput.h"
#include "serial/DeviceLink.h"
#include "serial/LineSettings.h"
#include "serial/NetworkAddress.h"
#include "serial/NetworkLink.h"
#include "serial/NetworkOptions.h"
#include "serial/PortMap.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// How often a drain asks the device how much it still holds: there is no
// event for an emptied output buffer that also lets the wait be given up.
constexpr auto kOutputLook = std::chrono::milliseconds(5);

}  // namespace

// Adds up the counts in full but keeps the bytes themselves only up to kKeptUnsent, so what is
// kept is the start of what went unsent.
CSerialPortBase::Unsent& CSerialPortBase::Unsent::operator+=(const Unsent& more)
{
    notWritten += more.notWritten;
    // The inner min keeps the unsigned subtraction from wrapping round should more than the limit
    // be held already.
    const std::size_t room = kKeptUnsent - std::min(kKeptUnsent, first.size());
    first.insert(first.end(), more.first.begin(), more.first.begin() + std::min(room, more.first.size()));
    leftInDevice += more.leftInDevice;
    return *this;
}

// The room event exists from construction on, because a derived class may hand out MadeRoom as a
// callback before any Open.
CSerialPortBase::CSerialPortBase() : m_roomEvent(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

CSerialPortBase::~CSerialPortBase()
{
    // By now the derived part is gone, and with it its OnBytes. A derived class must therefore
    // call Close in its own destructor, as CSerialPort does; this call then finds no thread left
    // to join.
    Close();
    for (int eventFd : {m_shutdownEvent, m_writeEvent, m_roomEvent}) {
        if (eventFd >= 0)
            ::close(eventFd);
    }
}

// Returns false with the reason in m_openError, and in m_refused when settings were turned down.
// Success does not start the reader thread; that takes a separate call.
bool CSerialPortBase::Open(int portNumber, int baud, char parity, int dataBits, int stopBits, int flowControl)
{
    // Joins an earlier reader thread first, so nothing else uses the events and state reset below.
    Close();
    // The events are kept from one opening to the next. A shutdown signal left from the last Close
    // would end the new reader thread at its first poll.
    for (int* eventFd : {&m_shutdownEvent, &m_writeEvent}) {
        if (*eventFd >= 0)
            ResetEvent(*eventFd);
        else
            *eventFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    if (m_roomEvent >= 0)
        ResetEvent(m_roomEvent);
    m_shutdown = false;
    m_lost = false;
    m_lostError = 0;
    m_lostProblem = {};
    m_unsent = {};
    m_receivedCount = 0;

    const QString path = PortMap::Current().DevicePath(portNumber);
    // A port number without a mapped path still needs a name for the messages, for example COM3;
    // the opening then fails with ENOENT.
    const std::string devicePath =
        path.isEmpty() ? "COM" + std::to_string(portNumber) : QFile::encodeName(path).toStdString();
    m_openDevice = devicePath;
    m_refused = 0;
    m_unconfirmed = 0;
    ProtocolBreak problem;
    int error = 0;
    if (m_shutdownEvent < 0 || m_writeEvent < 0 || m_roomEvent < 0) {
        error = errno;
    } else if (path.isEmpty()) {
        error = ENOENT;
    } else if (LooksLikeNetworkAddress(path)) {
        const std::optional<NetworkAddress> address = ParseNetworkAddress(path);
        if (!address) {
            error = EINVAL;
        } else {
            NetworkLink::Opening opening = NetworkLink::Open(*address, {baud, parity, dataBits, stopBits, flowControl},
                                                             network::ConnectTimeout(), m_openPump);
            error = opening.error;
            m_refused = opening.refused;
            m_unconfirmed = opening.unconfirmed;
            problem = opening.problem;
            // m_network is a second pointer to the object m_link owns. It must be cleared wherever
            // the link is reset, and being non-null is also what marks a network port.
            m_network = opening.link.get();
            m_link = std::move(opening.link);
        }
    } else {
        DeviceLink::Opening opening =
            DeviceLink::Open(devicePath, LineSettingsText(baud, parity, dataBits, stopBits, flowControl), flowControl);
        error = opening.error;
        m_refused = opening.refused;
        m_link = std::move(opening.link);
    }
    m_openError = error;
    m_openProblem = problem;
    // m_fd is still -1 from the Close above, so after a failed opening Write and StartReaderThread
    // return without doing anything.
    if (error != 0) {
        m_link.reset();
        m_network = nullptr;
        DebugOutput(m_refused != 0 ? QString::asprintf("open %s refused settings %#x", devicePath.c_str(), m_refused)
                                   : QString::asprintf("open %s err %d", devicePath.c_str(), error));
        if (problem)
            DebugOutput(QString::asprintf("open %s: %s", devicePath.c_str(), ProtocolBreakTrace(problem).c_str()));
        return false;
    }
    // Settings the far side has not confirmed do not fail the opening; they stay in m_unconfirmed
    // for the owner to look at.
    if (m_unconfirmed != 0)
        DebugOutput(QString::asprintf("open %s unconfirmed settings %#x", devicePath.c_str(), m_unconfirmed));
    SetByteTime(baud, parity, dataBits, stopBits);
    m_lineFreeAt = 0;
    m_fd = m_link->Descriptor();
    return true;
}

// Start, data, parity and stop bits: how long a byte keeps the wire busy.
void CSerialPortBase::SetByteTime(int baud, char parity, int dataBits, int stopBits)
{
    // 8 data bits, no parity and 1 stop bit make 1 + 8 + 0 + 1 = 10 bits.
    const int bitsPerByte = 1 + dataBits + (parity == 'N' ? 0 : 1) + stopBits;
    // Nanoseconds per byte, rounded up so that the estimate is not short: 10 bits at 9600 baud
    // give 1041667. A baud rate of 0 gives 0, which turns the line estimate in NoteOnWire off.
    m_byteTime = baud > 0 ? (bitsPerByte * 1'000'000'000LL + baud - 1) / baud : 0;
}

bool CSerialPortBase::SwitchesInPlace() const
{
    return m_network != nullptr;
}

bool CSerialPortBase::Reconfigure(int baud, char parity, int dataBits, int stopBits, int flowControl)
{
    // The request goes out and its answer comes in on the reader thread, so without a live one the
    // wait below would have nothing to wait for.
    if (!m_network || !m_alive || m_lost)
        return false;
    m_refused = 0;
    m_unconfirmed = 0;
    const std::vector<std::uint8_t> ask = m_network->AskSettings({baud, parity, dataBits, stopBits, flowControl});
    if (!ask.empty()) {
        {
            const std::lock_guard guard(m_queueLock);
            WriteRequest request;
            request.bytes = ask;
            // Marked as control so that it goes through SendControl and is left out of the owner's
            // byte counts and of the unsent bytes.
            request.control = true;
            m_writeQueue.push_back(std::move(request));
        }
        ::eventfd_write(m_writeEvent, 1);
        // Looks every 10 ms whether answers are still awaited. The wait also ends when the reader
        // thread dies, the time is up or the pump returns false.
        const Clock::time_point deadline = Clock::now() + NetworkLink::kSettingsWait;
        while (m_network->WaitingSettings() != 0 && m_alive && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (m_openPump && !m_openPump())
                break;
        }
        m_refused = m_network->RefusedSettings();
        m_unconfirmed = m_network->WaitingSettings();
        if (m_unconfirmed != 0)
            DebugOutput(QString::asprintf("%s unconfirmed settings %#x", m_openDevice.c_str(), m_unconfirmed));
    }
    SetByteTime(baud, parity, dataBits, stopBits);
    // Unconfirmed settings still count as success; a refused one or a lost port does not.
    return m_refused == 0 && m_alive && !m_lost;
}

void CSerialPortBase::StartReaderThread()
{
    // A reader thread that ended by itself stays joinable until StopReaderThread joins it, so it
    // also blocks a second start.
    if (m_fd < 0 || m_reader.joinable())
        return;
    // The purge that starts the reader thread's work is made here, before the
    // thread runs, so that nothing received after this call is discarded.
    m_link->DropInput();
    // Set before the thread exists, so a Drain or Reconfigure called straight after this does not
    // take the port for stopped.
    m_alive = true;
    m_reader = std::thread(&CSerialPortBase::ReaderThread, this);
}

// Must not be called on the reader thread, for instance from the device-lost callback, because a
// thread cannot join itself.
void CSerialPortBase::StopReaderThread()
{
    if (!m_reader.joinable())
        return;
    // The flag ends the loops between two reads or writes, and the event wakes a poll that is
    // asleep. Both stay set until the next Open, so a stopped port has to be reopened before it is
    // started again.
    m_shutdown = true;
    ::eventfd_write(m_shutdownEvent, 1);
    m_reader.join();
}

void CSerialPortBase::Close()
{
    // The thread uses the link and its descriptor, so it is joined before either goes away.
    StopReaderThread();
    m_link.reset();
    m_network = nullptr;
    m_fd = -1;
    // What is still queued is discarded uncounted. An owner that wants to know what was not sent
    // calls Drain first.
    const std::lock_guard guard(m_queueLock);
    m_writeQueue.clear();
    m_headDue.reset();
}

// Waits for the queue to be written, then for the device to empty its output, both against one
// deadline, and returns what was left behind. If the queue misses the deadline, the reader thread
// is stopped for good.
CSerialPortBase::Unsent CSerialPortBase::Drain(std::chrono::milliseconds patience)
{
    std::unique_lock lock(m_queueLock);
    // What is queued needs its time on the line, twice over for a slow
    // device, and a paced piece its pace; a drive holding XOFF gets `patience`.
    Clock::duration needed = patience;
    // At 1041667 ns per byte, 1000 queued bytes add about 2.08 s to the patience.
    for (const WriteRequest& request : m_writeQueue)
        needed += 2 * std::chrono::nanoseconds(m_byteTime.load()) * static_cast<long long>(request.bytes.size()) +
                  request.pace;
    const Clock::time_point deadline = Clock::now() + needed;
    // m_writing covers the request already taken off the queue. A dead reader thread ends the wait
    // as well, since nothing would empty the queue any more.
    const bool written =
        m_writeDone.wait_until(lock, deadline, [this] { return !m_alive || (!m_writing && m_writeQueue.empty()); });
    if (!written) {
        // The write held up ends with the reader thread, its bytes not
        // written noted as it ends.
        lock.unlock();
        // The lock is released first because the reader thread needs it to finish; joining with it
        // held would hang both.
        StopReaderThread();
        lock.lock();
    }
    // Settings requests are the port's own traffic and do not count as data the owner lost.
    for (const WriteRequest& request : m_writeQueue) {
        if (!request.control)
            NoteNotWritten(request.bytes, 0);
    }
    m_writeQueue.clear();
    m_headDue.reset();
    lock.unlock();
    const std::size_t left = m_fd >= 0 && !m_lost ? EmptyDeviceOutput(deadline) : 0;
    lock.lock();
    m_unsent.leftInDevice += left;
    return m_unsent;
}

std::size_t CSerialPortBase::EmptyDeviceOutput(Clock::time_point deadline)
{
    std::optional<std::size_t> queued;
    // A link that cannot tell how much it holds returns no value, which ends the loop at once,
    // just as an empty output does.
    while ((queued = m_link->OutputQueued()) && *queued > 0) {
        if (Clock::now() >= deadline) {
            // Past the deadline the remainder is thrown away, and the last count seen is reported
            // as left in the device.
            m_link->DropOutput();
            return *queued;
        }
        std::this_thread::sleep_for(kOutputLook);
    }
    m_link->WaitSent();
    return 0;
}

// Copies the data into requests of at most kWriteChunk bytes and returns without waiting, so the
// caller may reuse its memory. Does nothing on a closed or lost port or for no data.
void CSerialPortBase::Write(const void* data, std::size_t length, bool counted)
{
    if (m_fd < 0 || m_lost || length == 0)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    {
        const std::lock_guard guard(m_queueLock);
        // ExecuteWrite looks for a shutdown between requests, so chunks let a long write stop part
        // way.
        for (std::size_t offset = 0; offset < length; offset += kWriteChunk)
            m_writeQueue.push_back({{bytes + offset, bytes + std::min(length, offset + kWriteChunk)}, {}, {}, counted});
    }
    ::eventfd_write(m_writeEvent, 1);
}

void CSerialPortBase::WritePaced(const std::vector<std::vector<std::uint8_t>>& pieces, std::chrono::milliseconds interval)
{
    // Reset before the early return, so that the count of an earlier run does not linger.
    m_pacedWritten = 0;
    if (m_fd < 0 || m_lost || pieces.empty())
        return;
    {
        const std::lock_guard guard(m_queueLock);
        const Clock::time_point start = Clock::now();
        // Just the first piece carries a start time; an empty one means that the piece follows the
        // slot before it. The first goes out one interval after the start, not at once.
        for (const std::vector<std::uint8_t>& piece : pieces)
            m_writeQueue.push_back({piece, interval, &piece == &pieces.front() ? start : Clock::time_point{}});
    }
    ::eventfd_write(m_writeEvent, 1);
}

// Removes the pieces still queued. One the reader thread has already taken is still written.
void CSerialPortBase::DropPaced()
{
    const std::lock_guard guard(m_queueLock);
    ErasePaced();
}

// The caller holds m_queueLock. The due time belongs to a head that may just have been removed, so
// it goes too.
void CSerialPortBase::ErasePaced()
{
    std::erase_if(m_writeQueue, [](const WriteRequest& request) { return request.pace.count() > 0; });
    m_headDue.reset();
}

CSerialPortBase::WriteStop CSerialPortBase::LastWriteStop() const
{
    const std::lock_guard guard(m_queueLock);
    return m_lastStop;
}

// Asked by whoever owns the port, beside the reader thread: the descriptor
// stays valid until Close, and the query changes nothing.
bool CSerialPortBase::OutputPending() const
{
    if (m_fd < 0)
        return false;
    {
        const std::lock_guard guard(m_queueLock);
        // A request being written is no longer in the queue, so the flag has to be asked as well.
        if (m_writing || !m_writeQueue.empty())
            return true;
    }
    const std::optional<std::size_t> queued = m_link->OutputQueued();
    if (queued && *queued > 0)
        return true;
    // An empty device queue does not mean a quiet wire; the estimate kept by NoteOnWire covers
    // bytes still travelling.
    return Clock::now().time_since_epoch().count() < m_lineFreeAt.load();
}

void CSerialPortBase::MadeRoom()
{
    ::eventfd_write(m_roomEvent, 1);
}

// Each round sleeps until an event or the earlier of two times, the next paced piece and the end
// of a gathering pause, then handles shutdown, writes, room and reads in that order. A lost device
// or a shutdown ends the loop.
void CSerialPortBase::ReaderThread()
{
    // The order of the slots matters, as the code below refers to them by index. poll ignores a
    // slot whose descriptor is -1, which is how the device and room events are switched off.
    pollfd events[4] = {{m_shutdownEvent, POLLIN, 0}, {m_writeEvent, POLLIN, 0}, {m_fd, POLLIN, 0}, {-1, POLLIN, 0}};
    int lostError = 0;
    std::optional<Clock::time_point> nextDue;
    std::optional<Clock::time_point> gatherUntil;  // the device is left alone until then
    bool full = false;                             // and until the owner has room again
    while (true) {
        std::optional<Clock::time_point> wakeAt = nextDue;
        if (gatherUntil && (!wakeAt || *gatherUntil < *wakeAt))
            wakeAt = gatherUntil;
        // A paced piece is due to the microsecond, not to the next whole
        // millisecond: over thousands of lines that would add up.
        timespec wait{};
        if (wakeAt) {
            // A time already past becomes zero, so the poll returns at once instead of being given
            // a negative timeout.
            const auto left = std::max(Clock::duration::zero(), *wakeAt - Clock::now());
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
            wait = {seconds.count(), std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count()};
        }
        // A full owner leaves a hang-up unseen too: it comes after the bytes
        // still to be read.
        events[2].fd = gatherUntil || full ? -1 : m_fd.load();
        events[2].events = m_link->Events();
        // Watched just while the owner is full; otherwise there is nothing to wait for.
        events[3].fd = full ? m_roomEvent : -1;
        const int ready = ::ppoll(events, 4, wakeAt ? &wait : nullptr, nullptr);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            LoseDevice(errno);
            break;
        }
        if (events[0].revents)
            break;
        if (events[1].revents || (nextDue && Clock::now() >= *nextDue)) {
            // Cleared before the queue is looked at. A write queued in the meantime signals again
            // and costs at most an extra round, where clearing afterwards could lose it.
            if (events[1].revents)
                ResetEvent(m_writeEvent);
            if (!ExecuteWrite(&nextDue)) {
                LoseDevice(LastWriteStop().error);
                break;
            }
            // Polls afresh after a signalled write. Input not yet read is reported again, so
            // nothing is missed.
            if (events[1].revents)
                continue;
        }
        if ((events[2].revents & POLLOUT) && !m_link->SendOwn()) {
            LoseDevice(errno);
            break;
        }
        if (events[3].revents) {
            // Cleared before the room is asked for, so room made just after the question signals
            // again.
            ResetEvent(m_roomEvent);
            full = ReceiveRoom() == 0;
        }
        // During the pause the device was not polled, so its end triggers a read without any event
        // having been reported.
        const bool gathered = gatherUntil && Clock::now() >= *gatherUntil;
        if (!gathered && !(events[2].revents & ~POLLOUT))
            continue;
        const std::int64_t count = ReadAvailable(!gathered, &lostError);
        if (count < 0) {
            LoseDevice(lostError);
            break;
        }
        gatherUntil.reset();
        full = ReceiveRoom() == 0;
        // A read of middling size is followed by a pause of kGather, so that more bytes arrive per
        // read. Smaller reads are not delayed, and larger ones are followed up at once.
        if (!full && std::size_t(count) >= kGatherFrom && std::size_t(count) < kReadAgainAtOnce)
            gatherUntil = Clock::now() + kGather;
    }
    {
        // Changed under the lock so that Drain cannot check the flag, miss the change and then
        // sleep through the notification.
        const std::lock_guard guard(m_queueLock);
        m_alive = false;
    }
    m_writeDone.notify_all();
}

// Writes requests in order until the queue is empty, a paced head is not yet due, or a shutdown is
// asked for. False means the link is lost; nextDue tells the loop when to come back.
bool CSerialPortBase::ExecuteWrite(std::optional<Clock::time_point>* nextDue)
{
    nextDue->reset();
    while (!ShutdownRequested()) {
        WriteRequest request;
        {
            const std::lock_guard guard(m_queueLock);
            if (m_writeQueue.empty())
                return true;
            WriteRequest& head = m_writeQueue.front();
            if (head.pace.count() > 0) {
                // Each piece `pace` after the slot of the one before; a piece
                // held up past its slot moves the schedule on with it.
                if (!m_headDue) {
                    if (head.scheduleStart != Clock::time_point{})
                        m_pacedSlot = head.scheduleStart;
                    // With a pace of 50 ms and the last slot at 50, a piece looked at by 52 is due
                    // at 100, so small delays do not add up. Looked at only at 130, it is due at
                    // max(50, 120) + 50 = 170, so late pieces do not follow in a burst.
                    m_headDue = std::max(m_pacedSlot, Clock::now() - std::chrono::milliseconds(10)) + head.pace;
                }
                if (Clock::now() < *m_headDue) {
                    *nextDue = m_headDue;
                    // Whatever is queued behind the paced head waits too, which keeps the order.
                    return true;
                }
                m_pacedSlot = *m_headDue;
                m_headDue.reset();
            }
            request = std::move(head);
            m_writeQueue.pop_front();
            // Set under the same lock as the removal, so Drain cannot see an empty queue while
            // this request is still unwritten.
            m_writing = true;
        }
        if (request.control) {
            const bool sent = m_link->SendControl(request.bytes);
            {
                const std::lock_guard guard(m_queueLock);
                m_writing = false;
            }
            m_writeDone.notify_all();
            if (!sent)
                return false;
            continue;
        }
        const WriteStop stop = WriteWhole(request.bytes);
        // A write cut short still reports the part that went out.
        if (stop.written > 0) {
            OnWritten(request.bytes.data(), stop.written);
            if (request.counted)
                m_countedWritten += std::uint32_t(stop.written);
        }
        const bool paced = request.pace.count() > 0;
        {
            const std::lock_guard guard(m_queueLock);
            m_writing = false;
            // Noted before the notification, so a Drain that wakes finds the count complete.
            NoteNotWritten(request.bytes, stop.written);
            // A write ended by a shutdown leaves cut at None and is not recorded here; its missing
            // bytes are noted above all the same.
            if (stop.cut != WriteCut::None) {
                m_lastStop = stop;
                ++m_writesCut;
                // The lines after one cut short would leave a hole in what
                // the drive gets.
                if (paced) {
                    // Counted before they are erased, otherwise they would vanish from the unsent
                    // total.
                    for (const WriteRequest& rest : m_writeQueue) {
                        if (rest.pace.count() > 0)
                            NoteNotWritten(rest.bytes, 0);
                    }
                    ErasePaced();
                }
            }
        }
        m_writeDone.notify_all();
        // Other cuts drop just this request, and the loop goes on with the next.
        if (stop.cut == WriteCut::DeviceLost)
            return false;
        if (paced && stop.written == request.bytes.size())
            ++m_pacedWritten;
    }
    return true;
}

void CSerialPortBase::OnWritten(const std::uint8_t*, std::size_t)
{
}

// The caller holds m_queueLock. With 10 bytes and from at 4, 6 are counted; a request written
// whole adds nothing.
void CSerialPortBase::NoteNotWritten(const std::vector<std::uint8_t>& bytes, std::size_t from)
{
    if (from >= bytes.size())
        return;
    Unsent rest;
    rest.notWritten = bytes.size() - from;
    rest.first.assign(bytes.begin() + std::ptrdiff_t(from),
                      bytes.begin() + std::ptrdiff_t(from + std::min(kKeptUnsent, rest.notWritten)));
    m_unsent += rest;
}

void CSerialPortBase::NoteOnWire(std::size_t count)
{
    const std::chrono::nanoseconds byteTime(m_byteTime.load());
    if (byteTime.count() == 0)
        return;
    const Clock::rep now = Clock::now().time_since_epoch().count();
    // New bytes queue behind those still on the wire. With the line free at 10 ms, 5 bytes of 1 ms
    // written at 4 end at 15, and written at 12 end at 17.
    const Clock::rep start = std::max(now, m_lineFreeAt.load());
    m_lineFreeAt = start + Clock::duration(byteTime * count).count();
}

// Flow control may hold a write up for kWaitPerByte for each of its bytes;
// past that the write is given up, as a drive that holds the line that long
// is not taking it. A shutdown ends the wait too (closing the port, a drain
// out of patience); the bytes not written are left to the caller to count.
CSerialPortBase::WriteStop CSerialPortBase::WriteWhole(const std::vector<std::uint8_t>& bytes)
{
    WriteStop stop;
    stop.requested = bytes.size();
    // Set once for the whole request; partial progress does not extend it.
    const Clock::time_point deadline = Clock::now() + kWaitPerByte * static_cast<long long>(bytes.size());
    while (stop.written < bytes.size()) {
        const PortLink::Sent sent = m_link->Write(bytes.data() + stop.written, bytes.size() - stop.written);
        if (sent.count > 0) {
            stop.written += sent.count;
            NoteOnWire(sent.count);
            continue;
        }
        if (!sent.blocked) {
            stop.error = sent.error;
            stop.cut = sent.gone ? WriteCut::DeviceLost : WriteCut::Error;
            return stop;
        }
        // Rounded up, as rounding down would turn a last 0.4 ms into 0 and give up early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            stop.cut = WriteCut::FlowControl;
            return stop;
        }
        pollfd events[2] = {{m_shutdownEvent, POLLIN, 0}, {m_fd, POLLOUT, 0}};
        if (::poll(events, 2, int(std::min<long long>(left.count(), std::numeric_limits<int>::max()))) < 0 &&
            errno != EINTR) {
            stop.error = errno;
            stop.cut = WriteCut::DeviceLost;
            return stop;
        }
        // Cut stays None here, which tells the caller that this was a shutdown and not a failure.
        if (events[0].revents)
            return stop;
        if (events[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            stop.cut = WriteCut::DeviceLost;
            return stop;
        }
    }
    return stop;
}

// Takes everything queued and stops before the next read once a shutdown is
// requested.
std::int64_t CSerialPortBase::ReadAvailable(bool signalled, int* lostError)
{
    std::uint8_t buffer[4096];
    std::int64_t total = 0;
    while (!ShutdownRequested()) {
        // Asking for no more than the owner has room for leaves the rest in the device, where flow
        // control can act on it.
        const std::size_t room = std::min(sizeof buffer, ReceiveRoom());
        if (room == 0)
            return total;  // the rest waits where it is
        // Just the first read after a poll event may count on the descriptor having been reported
        // ready.
        const PortLink::Received got = m_link->Read(buffer, room, signalled && total == 0);
        if (got.count > 0) {
            m_receivedCount += std::uint64_t(got.count);
            // Handed over before the loss is looked at, so bytes that came with a hang-up still
            // reach the owner.
            OnBytes(buffer, got.count, std::chrono::system_clock::now());
            total += std::int64_t(got.count);
        }
        if (got.gone) {
            *lostError = got.error;
            return -1;
        }
        if (!got.more)
            return total;  // the queue is empty: no second call to learn it
    }
    return total;
}

bool CSerialPortBase::ShutdownRequested() const
{
    return m_shutdown.load(std::memory_order_relaxed);
}

void CSerialPortBase::ResetEvent(int eventFd)
{
    // Reading sets the counter back to zero. The event is non-blocking, so an unsignalled one
    // returns at once.
    eventfd_t value = 0;
    ::eventfd_read(eventFd, &value);
}

// Runs on the reader thread, and so does the callback, which therefore must not close the port
// itself.
void CSerialPortBase::LoseDevice(int error)
{
    // A server that broke the protocol went for that, whichever call found it out.
    if (m_network && m_network->Problem()) {
        m_lostProblem = m_network->Problem();
        error = NetworkLink::kProtocolBroken;
    }
    // The reason is stored before the flag that sends others to look for it.
    m_lostError = error;
    m_lost = true;
    if (m_onDeviceLost)
        m_onDeviceLost();
}
