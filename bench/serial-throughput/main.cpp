// Throughput of the serial port over a pseudo-terminal: bytes per second and
// CPU seconds per MB, from the peer into the received-byte buffer and from
// Write to the peer. The peer's own thread is not counted. Inbound, it also
// prints the longest time a look at the buffer's size waited for the reader
// thread (which holds the buffer's lock while it appends, and while the
// buffer grows).

#include "BenchEnvironment.h"
#include "serial/CSerialPort.h"
#include "serial/PortMap.h"
#include "serial/ReceivedBytes.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// User and system time of all threads together, the peer's included, which is why both
// measurements subtract the peer's share.
double ProcessCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts the calling thread alone, so the peer has to call it itself as its last step.
double ThreadCpuSeconds()
{
    timespec time{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return time.tv_sec + time.tv_nsec / 1e9;
}

// Owns both ends of a pseudo-terminal. Its own slave descriptor stays open for the whole run, so
// the master still has a partner while no port is open on the path.
struct Pty {
    int master = -1;
    int slave = -1;
    std::string path;

    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(master);
        ::unlockpt(master);
        path = ::ptsname(master);
        slave = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        // Raw mode turns off echo, line editing and newline translation, which would otherwise
        // change the byte stream or send part of it back.
        termios settings{};
        ::tcgetattr(slave, &settings);
        ::cfmakeraw(&settings);
        ::tcsetattr(slave, TCSANOW, &settings);
    }
    ~Pty()
    {
        ::close(slave);
        ::close(master);
    }
};

struct Figures {
    double seconds;
    double cpuSeconds;
    // Zero means not measured: Outbound leaves it so, and Print then omits the figure.
    double longestWaitMs = 0;
};

void Print(const char* direction, std::size_t bytes, const Figures& figures)
{
    const double megabytes = bytes / 1e6;
    std::printf("%-28s %8.1f MB/s  %7.4f CPU s/MB  (%zu bytes in %.2f s, %.2f CPU s)", direction,
                megabytes / figures.seconds, figures.cpuSeconds / megabytes, bytes, figures.seconds,
                figures.cpuSeconds);
    if (figures.longestWaitMs > 0)
        std::printf("  longest wait for the buffer %.1f ms", figures.longestWaitMs);
    std::printf("\n");
}

Figures Inbound(Pty& pty, std::size_t total)
{
    ReceivedBytes received;
    CSerialPort port(&received);
    port.Open(1, 115200, 'N', 8, 1, 0);
    port.StartReaderThread();

    // The pattern runs through all 256 byte values, control characters included, since 7 and 256
    // share no factor; index 37 gives 259, which wraps to 3.
    std::vector<char> chunk(64 * 1024);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = char(i * 7);
    std::atomic<double> peerCpu = 0;
    const double cpuBefore = ProcessCpuSeconds();
    const auto start = Clock::now();
    std::thread peer([&] {
        // A partial write advances by what was taken, and a failed one is simply tried again.
        for (std::size_t sent = 0; sent < total;) {
            const ssize_t written = ::write(pty.master, chunk.data(), std::min(chunk.size(), total - sent));
            if (written > 0)
                sent += written;
        }
        peerCpu = ThreadCpuSeconds();
    });
    Clock::duration longestWait{};
    // The main thread polls the size until every byte has arrived, timing each look on its own.
    for (;;) {
        const auto asked = Clock::now();
        const std::size_t size = std::size_t(received.Size());
        longestWait = std::max(longestWait, Clock::now() - asked);
        if (size >= total)
            break;
        // The pause keeps the polling from adding much CPU time to the figure, at the price of
        // noticing the end about a millisecond late.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto end = Clock::now();
    // Joining comes before the subtraction because the peer stores its CPU time only when it
    // finishes.
    peer.join();
    const double cpu = ProcessCpuSeconds() - cpuBefore - peerCpu;
    port.Close();
    return {std::chrono::duration<double>(end - start).count(), cpu,
            std::chrono::duration<double, std::milli>(longestWait).count()};
}

Figures Outbound(Pty& pty, std::size_t total)
{
    CSerialPort port(nullptr);
    port.Open(1, 115200, 'N', 8, 1, 0);
    port.StartReaderThread();

    std::atomic<double> peerCpu = 0;
    const double cpuBefore = ProcessCpuSeconds();
    const auto start = Clock::now();
    std::thread peer([&] {
        std::vector<char> buffer(64 * 1024);
        for (std::size_t got = 0; got < total;) {
            const ssize_t count = ::read(pty.master, buffer.data(), buffer.size());
            if (count > 0)
                got += count;
        }
        peerCpu = ThreadCpuSeconds();
    });
    // The last block may be shorter: 1,000,000 bytes make 976 full blocks and one of 576.
    std::vector<char> block(1024, 'w');
    for (std::size_t queued = 0; queued < total; queued += block.size())
        port.Write(block.data(), std::min(block.size(), total - queued));
    // The clock stops only after the peer has read the last byte, so bytes still under way when
    // Write returns are timed too.
    peer.join();
    const auto end = Clock::now();
    const double cpu = ProcessCpuSeconds() - cpuBefore - peerCpu;
    port.Close();
    return {std::chrono::duration<double>(end - start).count(), cpu};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::size_t megabytes = std::size_t(NumberOption(argc, argv, "--megabytes", 64));
    // Decimal megabytes, matching the 1e6 that Print divides by; 64 gives 64,000,000 bytes.
    const std::size_t total = megabytes * 1000 * 1000;

    Pty pty;
    // The mapping has to be in place before either run opens port 1.
    PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + QString::fromStdString(pty.path), {}, nullptr);
    std::printf("serial-throughput: %zu MB each way over a pseudo-terminal\n", megabytes);
    // The runs share one pseudo-terminal and follow each other, the first closing its port before
    // the second opens it.
    Print("peer -> received-byte buffer", total, Inbound(pty, total));
    Print("Write -> peer", total, Outbound(pty, total));
    return 0;
}
