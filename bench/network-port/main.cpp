// A drive behind ser2net on loopback, in RFC 2217 mode: (a) round trips of
// a short command, median and 95th percentile, beside pyserial's rfc2217://
// client on the same server and drive in the same run; (b) a program
// download against its floor of 20 ms a line; (c) drives set up at once
// through one server (korvant-cli, a parameter file with --verify and a
// program) against one drive alone.

#include "BenchEnvironment.h"

#include "core/ProgramDownload.h"
#include "core/Session.h"
#include "core/DialogueRunner.h"
#include "serial/PortMap.h"

#include "Ser2net.h"
#include "VirtualDrive.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The round trip counts as over once the received bytes end with this whole text, so it has to
// match the virtual drive's reply to the last CR LF.
const QByteArray kAnswer = "Ver.1.05\r\nNDR-4 KORVANT drive\r\nBuild 2026-11\r\n";

// Both figures stay 0 when no times were gathered, which is how a failed run appears in the
// printed lines.
struct Spread {
    double median = 0;
    double p95 = 0;
};

// The list is taken by value, so sorting it leaves the caller's order alone.
Spread SpreadOf(std::vector<double> times)
{
    if (times.empty())
        return {};
    std::sort(times.begin(), times.end());
    // With 200 times the median is the one at index 100, the upper of the two middle ones, and the
    // 95th percentile the one at index 200 * 95 / 100 = 190. No interpolation is done.
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 95 / 100)]};
}

// Our round trips, in microseconds: the command sent, the answer waited for
// on the received bytes as the dialogues wait (without their 100 ms looks).
std::vector<double> OurRoundTrips(const QString& address, int count)
{
    // Open is given numbers only and the address goes nowhere but into this map, so the map must
    // be replaced before the session opens.
    PortMap::Current() = PortMap::FromPaths({address});
    Session session;
    std::vector<double> times;
    if (!session.Open(PortSettings{1, 9600, 'N', 8, 1, 1}))
        return times;
    for (int i = 0; i < count; ++i) {
        // The previous answer has to go before the next command is sent, otherwise endsWith would
        // match it at once and the trip would measure nothing.
        session.Received().Clear();
        const Clock::time_point start = Clock::now();
        session.Send("?VER\r\n");
        const Clock::time_point patience = start + std::chrono::seconds(5);
        // An answer may arrive in several pieces; the loop goes on until the last of them
        // completes the text.
        while (!session.Received().CopyFrom().endsWith(kAnswer)) {
            // One answer missing for 5 s discards the times already taken as well, so a partial
            // run is never summarised.
            if (Clock::now() > patience)
                return {};
            // The pause keeps the loop from spinning, at the price of up to one pause or a little
            // more added to each measured time.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return times;
}

// The script runs as a child process and prints its times, taken here as microseconds like ours. A
// timeout after 120 s or a non-zero exit code gives an empty list.
std::vector<double> PyserialRoundTrips(const QString& address, int count)
{
    QProcess python;
    python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's interpreter, the one python3-serial is installed for.
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KORVANT_PYSERIAL_SCRIPT), address, QString::number(count)});
    std::vector<double> times;
    if (!python.waitForFinished(120'000) || python.exitCode() != 0)
        return times;
    // simplified() turns line breaks and runs of blanks into single spaces, so the script may
    // separate its numbers by either.
    for (const QByteArray& number : python.readAllStandardOutput().simplified().split(' '))
        times.push_back(number.toDouble());
    return times;
}

// Drive 2 gets "MA 200000", "MA 200001" and so on. Below 100,000 lines no two drives share a line,
// so a program that reached the wrong drive fails the comparison.
QByteArray ProgramOf(int drive, int lines)
{
    QByteArray program;
    for (int line = 0; line < lines; ++line)
        program += "MA " + QByteArray::number(drive * 100000 + line) + "\r\n";
    return program;
}

// Seconds from the first line of the file to the last one out; negative
// when the drive did not get exactly the program.
double ProgramDownloadSeconds(int lines)
{
    // The declaration order matters: the server needs the drive's path, and on return the session
    // goes first, then the server, then the drive.
    VirtualDrive drive;
    Ser2net server({drive.SlavePath()});
    PortMap::Current() = PortMap::FromPaths({server.Rfc2217Address(0)});
    Session session;
    if (!session.Open(PortSettings{1, 9600, 'N', 8, 1, 1}))
        return -1;
    Clock::time_point first{};
    Clock::time_point last{};
    const QByteArray program = ProgramOf(1, lines);
    DialogueRunner runner(session);
    DialogueRunner::Request request;
    request.kind = DialogueKind::ProgramDownload;
    // The job and the progress callback hold references to locals of this function, which stay
    // valid because Run returns the ending only once the dialogue is over.
    request.job = [&](DialogueHost& host) { return ProgramDownload(session, host, program).Run(); };
    // The clock covers the sending alone: it starts at the report with nothing sent yet and stops
    // when the wait for confirmation begins, so neither the opening exchange nor that wait counts
    // against the floor.
    request.progress = [&](DialogueHost::Stage stage, qsizetype sent, qsizetype) {
        if (stage == DialogueHost::Stage::SendingData && sent == 0)
            first = Clock::now();
        else if (stage == DialogueHost::Stage::WaitingForConfirmation)
            last = Clock::now();
    };
    const DialogueEnding ending = runner.Run(request).ending;
    const double seconds = std::chrono::duration<double>(last - first).count();
    return ending == DialogueEnding::Confirmed && drive.ReadRecord(QStringLiteral("program.bin")) == program ? seconds
                                                                                                             : -seconds;
}

// For drive 3 this gives PN2=00302, PN8=308 and PN47=00347: numbers 2 to 7, 47 and 50 are padded
// to five characters. The values differ from drive to drive.
QByteArray ParameterFile(int drive)
{
    QByteArray file = "{\r\n";
    for (int n = 2; n <= 51; ++n) {
        QByteArray value = QByteArray::number(100 * drive + n);
        if (n <= 7 || n == 47 || n == 50)
            value = value.rightJustified(5, '0');
        file += "PN" + QByteArray::number(n) + "=" + value + "\r\n";
    }
    return file + "}\r\n";
}

// Returns the exit code, or -1 when the program did not start, crashed or ran longer than 600 s.
// Its output is discarded, so only the code tells how it went.
int RunCli(const QStringList& arguments)
{
    QProcess cli;
    cli.setStandardOutputFile(QProcess::nullDevice());
    cli.setStandardErrorFile(QProcess::nullDevice());
    cli.start(QStringLiteral(KORVANT_CLI), arguments);
    if (!cli.waitForFinished(600'000) || cli.exitStatus() != QProcess::NormalExit)
        return -1;
    return cli.exitCode();
}

// Seconds to set up `count` drives at once through one server; negative
// when a drive did not end up with exactly its files.
double Provision(int count, int programLines)
{
    QTemporaryDir folder;
    std::vector<std::unique_ptr<VirtualDrive>> drives;
    QStringList devices;
    for (int i = 1; i <= count; ++i) {
        // Drive i sits at index i - 1 here and in the server's list, and is called COMi in port
        // names and file names.
        drives.push_back(std::make_unique<VirtualDrive>(QStringList{QStringLiteral("--baud"), QStringLiteral("115200")}));
        devices << drives.back()->SlavePath();
    }
    Ser2net server(devices);
    QStringList ports;
    for (int i = 1; i <= count; ++i) {
        ports << QStringLiteral("--port") << QStringLiteral("COM%1=%2").arg(i).arg(server.Rfc2217Address(i - 1));
        for (const auto& [name, content] : {std::pair{QStringLiteral("params-COM%1.txt"), ParameterFile(i)},
                                            std::pair{QStringLiteral("program-COM%1.txt"), ProgramOf(i, programLines)}}) {
            // The file is closed, and so flushed, at the end of each pass, before korvant-cli
            // opens it.
            QFile file(folder.filePath(name.arg(i)));
            file.open(QIODevice::WriteOnly);
            file.write(content);
        }
    }
    // Drives, server and files are ready by now, so the time covers just the two korvant-cli runs,
    // including their start-up.
    const Clock::time_point start = Clock::now();
    // One process is given all the ports. The {port} in the path is passed on literally and must
    // come out as COM1, COM2 and so on to match the files written above.
    const int loaded = RunCli(ports + QStringList{QStringLiteral("--baud"), QStringLiteral("115200"), QStringLiteral("params"),
                                                  QStringLiteral("load"), folder.filePath(QStringLiteral("params-{port}.txt")),
                                                  QStringLiteral("--verify")});
    const int programmed = RunCli(ports + QStringList{QStringLiteral("--baud"), QStringLiteral("115200"), QStringLiteral("program"),
                                                      QStringLiteral("load"), folder.filePath(QStringLiteral("program-{port}.txt"))});
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The parameters are judged by the exit code of the run with --verify alone; the programs are
    // also compared byte for byte with what each drive recorded.
    bool exact = loaded == 0 && programmed == 0;
    for (int i = 1; i <= count && exact; ++i)
        exact = drives[i - 1]->ReadRecord(QStringLiteral("program.bin")) == ProgramOf(i, programLines);
    return exact ? seconds : -seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareBenchmarkEnvironment();
    QCoreApplication application(argc, argv);
    const int trips = int(NumberOption(argc, argv, "--round-trips", 200));
    const int lines = int(NumberOption(argc, argv, "--download-lines", 2000));
    const int provisionLines = int(NumberOption(argc, argv, "--program-lines", 200));
    const int drives = int(NumberOption(argc, argv, "--drives", 8));

    // With ser2net's own wait before it sends (its default) and without it,
    // which leaves the clients' own time to be seen.
    for (const bool charDelay : {true, false}) {
        // Both clients use the same drive and server, one after the other: our session is closed
        // when OurRoundTrips returns, before pyserial connects. Each chardelay setting starts with
        // a fresh pair.
        VirtualDrive drive;
        Ser2net server({drive.SlavePath()}, charDelay);
        const Spread ours = SpreadOf(OurRoundTrips(server.Rfc2217Address(0), trips));
        const Spread theirs = SpreadOf(PyserialRoundTrips(server.Rfc2217Address(0), trips));
        std::printf("(a) %d round trips of ?VER through ser2net (RFC 2217, chardelay %s), microseconds:\n", trips,
                    charDelay ? "on" : "off");
        std::printf("    ours:     median %8.0f | 95th percentile %8.0f\n", ours.median, ours.p95);
        std::printf("    pyserial: median %8.0f | 95th percentile %8.0f | ours against pyserial's median: x%.2f\n",
                    theirs.median, theirs.p95, theirs.median > 0 ? ours.median / theirs.median : 0.0);
        std::fflush(stdout);
    }
    {
        const double seconds = ProgramDownloadSeconds(lines);
        // The default 2000 lines give a floor of 40 s.
        const double floor = lines * 0.020;
        std::printf("(b) %d-line program download: %.2f s | floor (20 ms a line) %.2f s | x%.3f | %s\n", lines,
                    std::abs(seconds), floor, std::abs(seconds) / floor,
                    seconds > 0 ? "the drive got exactly the program" : "THE DRIVE GOT SOMETHING ELSE");
        std::fflush(stdout);
    }
    {
        // The single drive is the yardstick: a ratio near 1 means the drives were served in
        // parallel, one near the number of drives that they were served in turn.
        const double one = Provision(1, provisionLines);
        const double many = Provision(drives, provisionLines);
        std::printf("(c) drives set up through one server (50-setting parameter file with --verify, %d-line program, "
                    "115200 baud):\n    1 drive: %.2f s | %d drives at once: %.2f s | x%.2f | %s\n",
                    provisionLines, std::abs(one), drives, std::abs(many), std::abs(many) / std::abs(one),
                    one > 0 && many > 0 ? "every drive got exactly its files" : "A DRIVE GOT SOMETHING ELSE");
    }
    return 0;
}
