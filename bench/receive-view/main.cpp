// The receive view under a steady stream: a pseudo-terminal peer (a child
// process) sends printable lines ending in CR LF at a fixed rate into the real
// main window, shown on the offscreen platform. For each rate and display mode
// it prints the program's CPU time (and how much of it the user-interface
// thread took), its resident memory growth per MB
// received, the longest gap between two refreshes of the view, whether the
// received count reached every byte sent, and the mean cost of a refresh in
// the first and in the last 10 seconds. With the view's limit reached within
// the run, it also prints the resident memory once the limit was reached,
// half-way from there and at the end, and projects the end's memory to eight
// hours of the same stream from how it grew in the second half.

#include "BenchEnvironment.h"
#include "ResidentMemory.h"
#include "app/CPELRIXDlg.h"
#include "app/CReceiveView.h"
#include "platform/Application.h"
#include "platform/TemplateBuilder.h"
#include "platform/TimerHost.h"
#include "serial/PortMap.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QEventLoop>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

struct Cpu {
    double user;
    double system;
};

// The whole program's CPU time, or with RUSAGE_THREAD the calling thread's.
Cpu CpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return {usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6, usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6};
}

double Total(const Cpu& before, const Cpu& after)
{
    return after.user - before.user + after.system - before.system;
}

double ResidentMegabytes()
{
    return ResidentBytes() / 1e6;
}

QByteArray Stream(qsizetype size)
{
    QByteArray text;
    text.reserve(size + 100);
    for (int line = 0; text.size() < size; ++line)
        text += QByteArray("line ") + QByteArray::number(line).rightJustified(7, '0') +
                " PN10=1500 the quick brown fox jumps over the lazy dog 0123456789\r\n";
    text.truncate(size);
    return text;
}

// Writes `bytes` to the pty master in 10 ms ticks at `rate` bytes per second;
// runs in a child process that touches nothing but the descriptor.
[[noreturn]] void Pace(int master, const QByteArray& bytes, int rate)
{
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    const qsizetype perTick = rate / 100;
    for (qsizetype sent = 0; sent < bytes.size();) {
        const qsizetype size = std::min(perTick, bytes.size() - sent);
        for (qsizetype done = 0; done < size;) {
            const ssize_t written = ::write(master, bytes.constData() + sent + done, size - done);
            if (written > 0)
                done += written;
        }
        sent += size;
        next.tv_nsec += 10'000'000;
        if (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            ++next.tv_sec;
        }
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    ::_exit(0);
}

// Times each event of one type that an object receives, by delivering it
// itself: the ticks of the main window's timers (only the receive view's
// runs here), or the window's repaints.
class EventTimer : public QObject {
public:
    struct Tick {
        qint64 startNs;
        qint64 costNs;
    };

    EventTimer(QObject* target, QEvent::Type type) : m_type(type) { target->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != m_type || m_inside)
            return false;
        const qint64 start = m_clock.nsecsElapsed();
        m_inside = true;
        const bool handled = watched->event(event);
        m_inside = false;
        ticks.push_back({start, m_clock.nsecsElapsed() - start});
        return handled;
    }

    // The records' room is written once before the run, so that their own
    // pages are resident from the start and the growth measured after the
    // view's limit is the program's, not the benchmark's.
    void Start(size_t expected)
    {
        ticks.assign(expected, {});
        ticks.clear();
        m_clock.start();
    }

    std::vector<Tick> ticks;

private:
    QEvent::Type m_type;
    QElapsedTimer m_clock;
    bool m_inside = false;
};

struct Run {
    int rate;
    bool hex;
    int seconds;
    qint64 viewLimit;  // bytes; 0 for the program's default
};

// Resident memory sampled once a second, with the bytes received by then.
struct Sample {
    qint64 received;
    double seconds;
    double megabytes;
};

// The memory line: where the view's limit was reached (with a margin for
// the view's last whole lines and the buffer catching up), half-way from
// there to the end, and at the end; then the end projected to eight hours at
// the growth of the second half, when the heap has settled around the bounded
// view (the first half also holds the allocator finding its level).
void PrintLimitFigures(const std::vector<Sample>& samples, qint64 limit)
{
    const auto reached = std::find_if(samples.begin(), samples.end(),
                                      [&](const Sample& sample) { return sample.received >= limit + limit / 4; });
    if (reached == samples.end() || samples.back().seconds - reached->seconds < 20) {
        std::printf("    view limit %lld MB not reached 20 s before the end: no projection\n", limit >> 20);
        return;
    }
    const Sample& end = samples.back();
    const Sample& half = *std::find_if(reached, samples.end(), [&](const Sample& sample) {
        return sample.seconds >= (reached->seconds + end.seconds) / 2;
    });
    const double perSecond = (end.megabytes - half.megabytes) / (end.seconds - half.seconds);
    const double eightHours = end.megabytes + perSecond * (8 * 3600 - end.seconds);
    std::printf("    view limit %lld MB: resident %6.1f MB when reached (%3.0f s), %6.1f MB half-way (%3.0f s), "
                "%6.1f MB at the end (%+.1f %%); eight hours projected from the second half: %6.1f MB\n",
                limit >> 20, reached->megabytes, reached->seconds, half.megabytes, half.seconds, end.megabytes,
                100 * (end.megabytes - reached->megabytes) / reached->megabytes, eightHours);
}

void Measure(const Run& run)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master);
    ::unlockpt(master);
    const QString slavePath = QString::fromLocal8Bit(::ptsname(master));
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    termios settings{};
    ::tcgetattr(slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slave, TCSANOW, &settings);
    PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + slavePath, {}, nullptr);

    const QByteArray stream = Stream(qsizetype(run.rate) * run.seconds);
    CPELRIXDlg dialog;
    if (run.viewLimit > 0)
        dialog.SetViewLimit(run.viewLimit);
    dialog.show();
    if (run.hex)
        Control<QRadioButton>(&dialog, 1012)->click();
    Control<QPushButton>(&dialog, 1007)->click();
    EventTimer refreshes(dialog.findChild<TimerHost*>(), QEvent::Timer);
    EventTimer paints(&dialog, QEvent::UpdateRequest);
    QCoreApplication::processEvents();

    const size_t seconds = size_t(run.seconds) + 10;
    refreshes.Start(seconds * 250);
    paints.Start(seconds * 100);
    const double residentBefore = ResidentMegabytes();
    const Cpu cpuBefore = CpuSeconds();
    const Cpu uiBefore = CpuSeconds(RUSAGE_THREAD);
    const pid_t peer = ::fork();
    if (peer == 0)
        Pace(master, stream, run.rate);

    auto* count = Control<QLabel>(&dialog, 1022);
    const QString complete = QStringLiteral("已接收 : %1").arg(stream.size());
    QElapsedTimer clock;
    clock.start();
    int status = 0;
    bool peerDone = false;
    QEventLoop loop;
    QTimer check;
    std::vector<Sample> samples;
    const qsizetype countAt = QStringLiteral("已接收 : ").size();
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (samples.empty() || clock.elapsed() >= qint64(samples.size()) * 1000)
            samples.push_back({count->text().mid(countAt).toLongLong(), clock.elapsed() / 1e3, ResidentMegabytes()});
        if (!peerDone)
            peerDone = ::waitpid(peer, &status, WNOHANG) == peer;
        if ((peerDone && count->text() == complete) || clock.elapsed() > (run.seconds + 10) * 1000LL)
            loop.quit();
    });
    check.start(100);
    loop.exec();
    if (!peerDone) {
        ::kill(peer, SIGKILL);
        ::waitpid(peer, &status, 0);
    }
    const Cpu cpuAfter = CpuSeconds();
    const double ui = Total(uiBefore, CpuSeconds(RUSAGE_THREAD));
    const double user = cpuAfter.user - cpuBefore.user;
    const double system = cpuAfter.system - cpuBefore.system;
    const double cpu = Total(cpuBefore, cpuAfter);
    const double residentGrowth = ResidentMegabytes() - residentBefore;

    qint64 longestGapNs = 0;
    double firstCost = 0, lastCost = 0;
    int firstCount = 0, lastCount = 0;
    const qint64 runNs = qint64(run.seconds) * 1'000'000'000;
    for (size_t i = 0; i < refreshes.ticks.size(); ++i) {
        const auto& tick = refreshes.ticks[i];
        if (i > 0 && tick.startNs < runNs)
            longestGapNs = std::max(longestGapNs, tick.startNs - refreshes.ticks[i - 1].startNs);
        if (tick.startNs < 10'000'000'000LL) {
            firstCost += tick.costNs;
            ++firstCount;
        } else if (tick.startNs >= runNs - 10'000'000'000LL && tick.startNs < runNs) {
            lastCost += tick.costNs;
            ++lastCount;
        }
    }
    double paintNs = 0;
    for (const auto& paint : paints.ticks)
        paintNs += paint.costNs;
    const double megabytes = stream.size() / 1e6;
    const double firstMean = firstCount ? firstCost / firstCount / 1000 : 0;
    const double lastMean = lastCount ? lastCost / lastCount / 1000 : 0;
    std::printf("%6d B/s %-6s %4d s | CPU %6.2f s = %5.2f per 30 s (user %5.2f, system %5.2f; "
                "user-interface thread %5.2f, reader and others %5.2f) | memory %5.1f B per byte | "
                "longest gap %4lld ms | count %s | refresh %6.1f us first 10 s, %6.1f us last 10 s (x%.2f) | "
                "repaint %6.1f us per frame\n",
                run.rate, run.hex ? "Modbus" : "ASC", run.seconds, cpu, cpu * 30 / run.seconds, user * 30 / run.seconds,
                system * 30 / run.seconds, ui * 30 / run.seconds, (cpu - ui) * 30 / run.seconds,
                residentGrowth / megabytes, longestGapNs / 1'000'000, count->text() == complete ? "exact" : "SHORT",
                firstMean, lastMean, firstMean > 0 ? lastMean / firstMean : 0.0,
                paints.ticks.empty() ? 0.0 : paintNs / paints.ticks.size() / 1000);
    PrintLimitFigures(samples, run.viewLimit > 0 ? run.viewLimit : CReceiveView::kDefaultLimit);
    std::fflush(stdout);

    Control<QPushButton>(&dialog, 1007)->click();
    ::close(slave);
    ::close(master);
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareBenchmarkEnvironment();
    Application app(argc, argv);
    const int seconds = int(NumberOption(argc, argv, "--seconds", 60));
    const qint64 viewLimit = NumberOption(argc, argv, "--view-limit-mb", 0) << 20;
    std::vector<int> rates{11'520, 92'160};
    if (const int rate = int(NumberOption(argc, argv, "--rate", 0)))
        rates = {rate};
    std::vector<bool> modes{false, true};
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--mode") == 0)
            modes = {std::strcmp(argv[i + 1], "modbus") == 0};
    }
    std::printf("receive-view: printable lines with CR LF into the main window, %d s per run\n", seconds);
    for (int rate : rates) {
        for (bool hex : modes)
            Measure({rate, hex, seconds, viewLimit});
    }
    return 0;
}
