// The live plot under the virtual drive's values stream (three series,
// 92,160 bytes a second: a 921,600 baud line full) in the real main window:
// first for --seconds with the plot closed, then as long with it open and its
// record filled with a million rows beforehand, so that it is full all the
// run; the terminal keeps 2 MB of what it received, so that its buffer is
// full before the plot opens. The drive moves back and forth every two seconds. For each run it
// prints the program's CPU (and what the plot adds), the longest gap of the
// user-interface thread; with the plot open also the frames drawn a second,
// whether every line the drive sent became a sample, and the resident memory
// at the start, half-way and at the end. --screenshot PATH saves the plot
// window at the end. Under Xvfb (xvfb-run) it runs on the display; without
// one, on the offscreen platform.
#include "BenchEnvironment.h"
#include "ResidentMemory.h"
#include "app/CPlotDlg.h"
#include "platform/Application.h"

#include "TerminalFixture.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kRate = 92160;

double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

double ResidentMegabytes()
{
    return ResidentBytes() / 1e6;
}

// The window's events for `ms`, waiting for them as the program does.
void Run(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures {
    double seconds = 0;
    double cpu = 0;
    qint64 longestGapMs = 0;
    qint64 lines = 0;
    std::vector<double> megabytes;  // once a second
};

// The stream on for `seconds` while the window runs; the drive moves every two.
Figures Stream(DriveFixture& fixture, int seconds)
{
    Figures figures;
    QElapsedTimer watch;
    qint64 lastTick = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = watch.elapsed();
        figures.longestGapMs = std::max(figures.longestGapMs, now - lastTick);
        lastTick = now;
    });
    int moves = 0;
    QTimer mover;
    QObject::connect(&mover, &QTimer::timeout, [&] {
        fixture.dialog->SendCommand(QStringLiteral("MA %1\r\n").arg(++moves % 2 ? 10000 : 0));
    });
    QTimer memory;
    QObject::connect(&memory, &QTimer::timeout, [&] { figures.megabytes.push_back(ResidentMegabytes()); });
    fixture.peer.Command(QStringLiteral("values %1").arg(kRate));
    const double cpu = CpuSeconds();
    watch.start();
    ticks.start(5);
    mover.start(2000);
    memory.start(1000);
    figures.megabytes.push_back(ResidentMegabytes());
    Run(seconds * 1000);
    QString answer;
    fixture.peer.Command(QStringLiteral("values off"), &answer);
    figures.seconds = watch.elapsed() / 1000.0;
    figures.cpu = CpuSeconds() - cpu;
    figures.lines = answer.mid(3).toLongLong();
    figures.megabytes.push_back(ResidentMegabytes());
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
    PrepareBenchmarkEnvironment();
    if (display && qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "xcb");
    Application app(argc, argv);
    const int seconds = int(NumberOption(argc, argv, "--seconds", 60));
    const char* screenshot = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0)
            screenshot = argv[i + 1];
    }
    std::printf("live-plot: pos:,vel:,cur: lines at %d bytes/s from the virtual drive, %d s each, on %s\n", kRate, seconds,
                qgetenv("QT_QPA_PLATFORM").constData());

    // The terminal keeps 2 MB, full within the first run: what grows after it is the plot's.
    DriveFixture fixture;
    fixture.dialog->SetViewLimit(2 << 20);
    fixture.dialog->show();
    const Figures closed = Stream(fixture, seconds);
    std::printf("plot closed: CPU %5.1f %% of a core | longest UI gap %lld ms | %lld lines | resident %6.1f MB at the "
                "start, %6.1f MB at the end\n",
                100 * closed.cpu / closed.seconds, closed.longestGapMs, closed.lines, closed.megabytes.front(),
                closed.megabytes.back());
    std::fflush(stdout);

    fixture.dialog->findChild<QAction*>(QStringLiteral("32931"))->trigger();
    auto* plot = fixture.dialog->findChild<CPlotDlg*>();
    const QList<LineValue> names{{QStringLiteral("pos"), 0}, {QStringLiteral("vel"), 0}, {QStringLiteral("cur"), 0}};
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - 3600'000;
    QList<LineValue> row = names;
    for (qint64 i = 0; i < plot->Record().Capacity(); ++i) {
        row[0].value = double(i % 20000);
        row[1].value = double(i % 777);
        row[2].value = double(i % 100) - 50;
        plot->TakeValues(row, start + i * 3);
    }
    Run(500);  // what was still on its way from the first run comes in
    const qint64 before = plot->Record().End();
    const qint64 frames = plot->Frames();
    const Figures open = Stream(fixture, seconds);
    const double fps = (plot->Frames() - frames) / open.seconds;
    Run(1000);
    const qint64 samples = plot->Record().End() - before;
    const std::vector<double>& mb = open.megabytes;
    std::printf("plot open:   CPU %5.1f %% of a core (the plot %+5.1f %%) | longest UI gap %lld ms | %5.1f frames/s | "
                "%lld lines, %lld samples: %s\n",
                100 * open.cpu / open.seconds, 100 * (open.cpu / open.seconds - closed.cpu / closed.seconds),
                open.longestGapMs, fps, open.lines, samples, samples == open.lines ? "every line" : "LINES MISSED");
    std::printf("             record of %lld rows, full from the start: resident %6.1f MB at the start, %6.1f MB half-way, "
                "%6.1f MB at the end (%+.1f %%)\n",
                plot->Record().Capacity(), mb.front(), mb[mb.size() / 2], mb.back(), 100 * (mb.back() - mb.front()) / mb.front());
    if (screenshot) {
        plot->SetPaused(true);
        const auto [from, to] = plot->ShownRange();
        plot->ShowRange(to - 10, to);
        plot->Frame();
        plot->SetCursorTime(to - 3);
        plot->grab().save(QString::fromLocal8Bit(screenshot));
    }
    return samples == open.lines ? 0 : 1;
}
