// korvant-cli log against a peer that streams "v:<n>" lines as fast as it
// can: a pseudo-terminal's writer, a raw TCP server, and the terminal behind
// ser2net's RFC 2217 port. For each it prints the rows the log wrote (as
// CSV, to a file) and how many a second, the most resident memory the tool
// had, how long it ran against --seconds, the bytes its end left unlogged,
// and what the peer had sent when the log ended: as fast as the log took it,
// since the log holds it back.

#include "BenchEnvironment.h"

#include "CountingLines.h"
#include "ProcessMemory.h"
#include "PtyPeer.h"
#include "ScriptedServer.h"
#include "Ser2net.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// One log of `seconds` from `port` as CSV, while `sent` counts what the
// peer sends.
void Measure(const char* name, const QString& port, int seconds, const std::atomic<qint64>& sent,
             std::atomic<bool>& ended)
{
    QTemporaryDir folder;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));  // the words read below
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.remove(QStringLiteral("LC_ALL"));
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(folder.filePath(QStringLiteral("log.csv")));
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(KORVANT_CLI), {"--port", port, "log", "--seconds", QString::number(seconds)});
    qint64 peakKb = 0;
    while (!process.waitForFinished(10) && process.state() == QProcess::Running)
        peakKb = std::max(peakKb, PeakResidentKb(process.processId()));
    const double elapsed = clock.elapsed() / 1000.0;
    const double sentMb = sent.load() / 1e6;
    ended = true;
    const QString said = QString::fromUtf8(process.readAllStandardError());
    const double rows = QRegularExpression(QStringLiteral("(\\d+) 個樣本")).match(said).captured(1).toDouble();
    const QString notLogged = QRegularExpression(QStringLiteral("結束時還有 (\\d+)")).match(said).captured(1);
    std::printf("%-25s %9.0f rows, %8.0f a second | resident at most %5.1f MB | %5.2f s for %d | "
                "%7s bytes not logged | the peer sent %6.1f MB, %5.1f MB a second | exit %d\n",
                name, rows, rows / seconds, peakKb / 1024.0, elapsed, seconds,
                qPrintable(notLogged.isEmpty() ? QStringLiteral("no") : notLogged), sentMb, sentMb / elapsed,
                process.exitCode());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareBenchmarkEnvironment();
    QCoreApplication app(argc, argv);
    const int seconds = int(NumberOption(argc, argv, "--seconds", 5));
    std::printf("log-stream: korvant-cli log --seconds %d from peers that stream v:<n> lines at full speed\n", seconds);
    for (const char* link : {"pseudo-terminal", "raw TCP server", "RFC 2217 through ser2net"}) {
        const bool tcp = link[0] == 'r';
        std::atomic<bool> ended = false;
        std::atomic<qint64> sent = 0;
        PtyPeer peer;
        std::thread writer;
        if (!tcp) {
            writer = std::thread([&] {
                for (qint64 next = 0; !ended;) {
                    QByteArray piece = CountingLines(next);
                    for (qsizetype taken = 0; !ended && !peer.Send(piece, 100, &taken);) {
                        piece.remove(0, taken);
                        sent += taken;
                    }
                    sent += ended ? 0 : piece.size();
                }
            });
        }
        ScriptedServer server([&](ScriptedServer&, int connection) {
            for (qint64 next = 0; !ended;) {
                const QByteArray piece = CountingLines(next);
                if (!ScriptedServer::Write(connection, piece))
                    break;
                sent += piece.size();
            }
        });
        std::unique_ptr<Ser2net> ser2net;
        QString port = tcp ? server.Address(QStringLiteral("tcp")) : peer.SlavePath();
        if (link[0] == 'R') {
            ser2net = std::make_unique<Ser2net>(QStringList{peer.SlavePath()}, false);
            port = ser2net->Rfc2217Address(0);
        }
        Measure(link, port, seconds, sent, ended);
        if (writer.joinable())
            writer.join();
    }
    return 0;
}
