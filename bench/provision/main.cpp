// Setting up several drives at once with korvant-cli: N virtual drives, each
// paced as a 115200-baud cable, each loaded with a 50-setting parameter file
// (verified by reading it back) and a 500-line program. The program prints
// the wall time for N = 1, 2, 4, 8 against N times the time of one drive:
// drives set up in parallel should take hardly longer than one.

#include "BenchEnvironment.h"

#include "VirtualDrive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Fifty of the parameters a download takes (2 to 51), the five-character
// ones with five characters.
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

QByteArray ProgramFile(int drive, int lines)
{
    QByteArray program;
    for (int line = 0; line < lines; ++line)
        program += "MA " + QByteArray::number(drive * 100000 + line) + "\r\n";
    return program;
}

void Write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

// One korvant-cli run; its exit code, or -1 when it did not end normally.
int RunCli(const QStringList& arguments, const QString& ports)
{
    QProcess cli;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVANT_PORTS"), ports);
    cli.setProcessEnvironment(environment);
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cli.start(QStringLiteral(KORVANT_CLI), arguments);
    if (!cli.waitForFinished(600'000) || cli.exitStatus() != QProcess::NormalExit)
        return -1;
    cli.readAllStandardOutput();
    return cli.exitCode();
}

// Seconds to set up `count` drives at once, or a negative number when a
// drive did not end up with exactly its files.
double Provision(int count, int programLines)
{
    QTemporaryDir folder;
    std::vector<std::unique_ptr<VirtualDrive>> drives;
    QStringList ports;
    QStringList portArguments;
    for (int i = 1; i <= count; ++i) {
        drives.push_back(std::make_unique<VirtualDrive>(QStringList{QStringLiteral("--baud"), QStringLiteral("115200")}));
        ports << QStringLiteral("COM%1=%2").arg(i).arg(drives.back()->LinkPath());
        portArguments << QStringLiteral("--port") << QStringLiteral("COM%1").arg(i);
        Write(folder.filePath(QStringLiteral("params-COM%1.txt").arg(i)), ParameterFile(i));
        Write(folder.filePath(QStringLiteral("program-COM%1.txt").arg(i)), ProgramFile(i, programLines));
    }
    QElapsedTimer clock;
    clock.start();
    const int loaded = RunCli(portArguments + QStringList{QStringLiteral("params"), QStringLiteral("load"),
                                                          folder.filePath(QStringLiteral("params-{port}.txt")),
                                                          QStringLiteral("--verify")},
                              ports.join(u';'));
    const int programmed = RunCli(portArguments + QStringList{QStringLiteral("program"), QStringLiteral("load"),
                                                              folder.filePath(QStringLiteral("program-{port}.txt"))},
                                  ports.join(u';'));
    const double seconds = clock.elapsed() / 1000.0;
    bool exact = loaded == 0 && programmed == 0;
    for (int i = 1; i <= count && exact; ++i)
        exact = drives[i - 1]->ReadRecord(QStringLiteral("program.bin")) == ProgramFile(i, programLines);
    return exact ? seconds : -seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareBenchmarkEnvironment();
    QCoreApplication application(argc, argv);
    const int programLines = int(NumberOption(argc, argv, "--program-lines", 500));
    std::printf("provision: N drives at 115200 baud, each a 50-setting parameter file (--verify) and a %d-line program\n",
                programLines);
    double one = 0;
    for (int count : {1, 2, 4, 8}) {
        const double seconds = Provision(count, programLines);
        if (count == 1)
            one = std::abs(seconds);
        std::printf("%d drive%s: %7.2f s | %d x one drive: %7.2f s | against one drive: x%.2f | %s\n", count,
                    count == 1 ? " " : "s", std::abs(seconds), count, count * one, std::abs(seconds) / one,
                    seconds > 0 ? "every drive got exactly its files" : "A DRIVE GOT SOMETHING ELSE");
        std::fflush(stdout);
    }
    return 0;
}
