// Modbus master polls per second: a read of 10 holding registers (function
// 03) asked again as soon as it is answered, through the master window's
// worker (PollWorker at period 0) and through korvant-cli modbus poll
// --period 0, beside mbpoll at its shortest poll rate, each against a fresh
// virtual drive whose every byte is paced as on a cable of 9600, 38400 and
// 115200 baud; and against the line's limit: the request's 8 bytes and the
// answer's 25 at 10 bits each, and the silence that ends each: 3.5
// characters, and above 19200 baud max(3.5 characters, 1.75 ms), as Modbus
// over serial line fixes it. Then a scan of ids 1 to 247 at 50 ms each, three slaves present,
// against 247 x 50 ms.

#include "BenchEnvironment.h"

#include "modbus/BusScan.h"
#include "modbus/ModbusMaster.h"
#include "modbus/PollWorker.h"
#include "serial/PortMap.h"

#include "VirtualDrive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

constexpr int kFirst = 100;
constexpr int kRegisters = 10;

// Polls answered in a steady stretch of a run, and the time between the
// first and the last of them; what did not come back whole is counted apart.
struct Rate {
    long long answered = 0;
    long long failed = 0;
    double seconds = 0;

    double PerSecond() const { return answered > 1 && seconds > 0 ? (answered - 1) / seconds : 0; }
};

// The line's own limit: per poll 33 bytes at 10 bits a byte, and after each
// of its two frames the silence that ends it.
double LineLimit(int baud)
{
    const double byteSeconds = 10.0 / baud;
    const double silence = baud > 19200 ? std::max(3.5 * byteSeconds, 1.75e-3) : 3.5 * byteSeconds;
    return 1 / ((8 + 3 + 2 * kRegisters + 2) * byteSeconds + 2 * silence);
}

VirtualDrive Drive(int baud, const QStringList& more = {})
{
    return VirtualDrive(QStringList{QStringLiteral("--modbus"), QStringLiteral("--baud"), QString::number(baud)} + more);
}

// The master window's worker on COM1, polling the row back to back.
Rate Worker(const VirtualDrive& drive, int baud, int seconds)
{
    PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + drive.SlavePath(), {}, nullptr);
    PollWorker worker;
    if (worker.Start())
        return {};
    ModbusLink link;
    link.baud = baud;
    worker.Connect(link);
    worker.StartPoll({PollRow{1, kReadHoldingRegisters, kFirst, kRegisters, ValueFormat::Unsigned, false}}, 0, nullptr);
    const auto counters = [&] { return worker.States().empty() ? RowCounters{} : worker.States()[0].counters; };
    QElapsedTimer clock;
    clock.start();
    // From the first answer, so that opening the port is not counted.
    while (counters().answers < 1 && clock.elapsed() < 5000)
        QThread::msleep(1);
    const RowCounters first = counters();
    clock.restart();
    QThread::sleep(unsigned(seconds));
    const RowCounters last = counters();
    const double elapsed = clock.nsecsElapsed() / 1e9;
    worker.StopPoll();
    return {last.answers - first.answers + 1, (last.requests - last.answers) - (first.requests - first.answers), elapsed};
}

// A program run until `seconds` have passed since its first answered poll;
// each line it prints (with its errors when `withErrors`) is timed as it
// comes, and `answered` tells an answered poll's line (true), a failed one's
// (false) or another (none).
Rate Lines(const QString& program, const QStringList& arguments, const QString& ports, bool withErrors, int seconds,
           const std::function<std::optional<bool>(const QByteArray&)>& answered)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVANT_PORTS"), ports);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(withErrors ? QProcess::MergedChannels : QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    Rate rate;
    QElapsedTimer clock;
    clock.start();
    std::optional<qint64> firstAt;
    qint64 lastAt = 0;
    QByteArray pending;
    while (clock.elapsed() < (seconds + 1) * 1000LL && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        pending += process.readAllStandardOutput();
        const qint64 now = clock.nsecsElapsed();
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const std::optional<bool> line = answered(pending.left(end));
            if (line && *line) {
                firstAt = firstAt.value_or(now);
                lastAt = now;
                ++rate.answered;
            } else if (line) {
                ++rate.failed;
            }
        }
        if (firstAt && now - *firstAt >= seconds * 1'000'000'000LL)
            break;
    }
    process.kill();
    process.waitForFinished();
    rate.seconds = firstAt ? (lastAt - *firstAt) / 1e9 : 0;
    return rate;
}

Rate Cli(const VirtualDrive& drive, int baud, int seconds)
{
    const QStringList arguments{QStringLiteral("--port"), QStringLiteral("COM1"), QStringLiteral("--baud"), QString::number(baud),
                                QStringLiteral("modbus"), QStringLiteral("poll"), QStringLiteral("--row"),
                                QStringLiteral("1:3:%1:%2").arg(kFirst).arg(kRegisters), QStringLiteral("--period"),
                                QStringLiteral("0"), QStringLiteral("--seconds"), QString::number(seconds + 5)};
    return Lines(QStringLiteral(KORVANT_CLI), arguments, QStringLiteral("COM1=") + drive.SlavePath(), false, seconds,
                 [](const QByteArray& line) -> std::optional<bool> {
                     if (line.startsWith("time,"))
                         return std::nullopt;
                     return !line.endsWith(',');
                 });
}

// mbpoll's poll loop waits its poll rate (at least 10 ms) after each poll;
// its output is line-buffered so that each poll is timed as it ends.
Rate Mbpoll(const VirtualDrive& drive, int baud, int seconds)
{
    const QStringList arguments{QStringLiteral("-oL"), QStringLiteral("mbpoll"), QStringLiteral("-m"), QStringLiteral("rtu"),
                                QStringLiteral("-b"), QString::number(baud), QStringLiteral("-P"), QStringLiteral("none"),
                                QStringLiteral("-a"), QStringLiteral("1"), QStringLiteral("-0"), QStringLiteral("-r"),
                                QString::number(kFirst), QStringLiteral("-c"), QString::number(kRegisters), QStringLiteral("-t"),
                                QStringLiteral("4"), QStringLiteral("-l"), QStringLiteral("10"), QStringLiteral("-o"),
                                QStringLiteral("1"), drive.SlavePath()};
    const QByteArray answeredLine = "[" + QByteArray::number(kFirst) + "]:";
    return Lines(QStringLiteral("stdbuf"), arguments, {}, true, seconds, [&](const QByteArray& line) -> std::optional<bool> {
        if (line.startsWith(answeredLine))
            return true;
        if (line.startsWith("Read "))  // on standard error: "Read output (holding) register failed: ..."
            return false;
        return std::nullopt;
    });
}

// Seconds for a scan of ids 1 to 247 with 50 ms for each.
double Scan(int baud)
{
    VirtualDrive drive = Drive(baud, {QStringLiteral("--slave-id"), QStringLiteral("1"), QStringLiteral("--slave-id"),
                                      QStringLiteral("17"), QStringLiteral("--slave-id"), QStringLiteral("200")});
    PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + drive.SlavePath(), {}, nullptr);
    ModbusMaster master;
    ModbusLink link;
    link.baud = baud;
    if (master.Open(link) != 0)
        return 0;
    const std::atomic<bool> cancel{false};
    QElapsedTimer clock;
    clock.start();
    const BusScan::Found found = BusScan{1, 247, std::chrono::milliseconds(50)}.Run(master, cancel);
    const double seconds = clock.nsecsElapsed() / 1e9;
    return found.ids == std::vector<int>{1, 17, 200} ? seconds : -seconds;
}

void PrintRate(const char* who, const Rate& rate, double limit)
{
    std::printf("  %-22s %7.1f/s  %5.1f %% of the line%s\n", who, rate.PerSecond(), rate.PerSecond() / limit * 100,
                rate.failed > 0 ? qPrintable(QStringLiteral("  (%1 not answered)").arg(rate.failed)) : "");
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareBenchmarkEnvironment();
    QCoreApplication application(argc, argv);
    const int seconds = int(NumberOption(argc, argv, "--seconds", 10));
    std::printf("modbus-master: polls per second of a %d-register function-03 read, back to back, %d s each\n", kRegisters,
                seconds);
    for (const int baud : {9600, 38400, 115200}) {
        const double limit = LineLimit(baud);
        std::printf("%d baud: the line's limit %.1f/s\n", baud, limit);
        std::fflush(stdout);
        Rate rate = Worker(Drive(baud), baud, seconds);
        PrintRate("window's worker", rate, limit);
        rate = Cli(Drive(baud), baud, seconds);
        PrintRate("korvant-cli modbus poll", rate, limit);
        rate = Mbpoll(Drive(baud), baud, seconds);
        PrintRate("mbpoll -l 10", rate, limit);
        const double scan = Scan(baud);
        std::printf("  scan of 247 ids at 50 ms: %.2f s = x%.3f of 247 x 50 ms%s\n", std::abs(scan), std::abs(scan) / 12.35,
                    scan < 0 ? " (did not find exactly ids 1, 17 and 200)" : "");
        std::fflush(stdout);
    }
    return 0;
}
