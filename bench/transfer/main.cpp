// Sending files to the drive a line at a time: a 1 MB Intel-HEX file (about
// 23,000 lines) and a 2,000-line program file go to the virtual drive as a
// dialogue of the main window, a line every 20 ms. Lines x 20 ms is the
// floor; the program prints its time against that floor, whether the drive
// received every byte, and the longest the user-interface thread went
// without handling its events.

#include "BenchEnvironment.h"
#include "app/CPELRIXDlg.h"
#include "core/Dialogue.h"
#include "platform/Application.h"

#include "TerminalFixture.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

QByteArray HexFile(qsizetype size)
{
    QByteArray hex;
    for (int address = 0; hex.size() < size; address += 16) {
        QByteArray record = ":10" + QByteArray::number(address & 0xFFFF, 16).rightJustified(4, '0').toUpper() + "00";
        for (int byte = 0; byte < 16; ++byte)
            record += QByteArray::number((address + byte) & 0xFF, 16).rightJustified(2, '0').toUpper();
        hex += record + "FF\r\n";
    }
    return hex + ":00000001FF\r\n";
}

QByteArray ProgramFile(int lines)
{
    QByteArray program;
    for (int line = 0; line < lines; ++line)
        program += (line % 2 ? "MR -" : "MA ") + QByteArray::number(line * 10) + "\r\n";
    return program;
}

void Measure(const char* name, const QByteArray& content)
{
    DriveFixture fixture;
    QElapsedTimer watch;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = watch.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    ticks.start(5);
    qsizetype lines = 0;
    bool ended = false;
    Session& session = fixture.dialog->DriveSession();
    watch.start();
    fixture.dialog->StartDialogue(
        DialogueKind::ProgramDownload,
        [&session, content](DialogueHost& host) {
            return Dialogue(session, host).SendFile(content) ? DialogueEnding::Confirmed : DialogueEnding::Cancelled;
        },
        [&](const DialogueOutcome&) { ended = true; },
        [&](DialogueHost::Stage stage, qsizetype sent, qsizetype) {
            if (stage == DialogueHost::Stage::SendingData)
                lines = sent;
        });
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double seconds = watch.elapsed() / 1000.0;
    ticks.stop();

    QElapsedTimer settle;
    settle.start();
    while (fixture.peer.ReadRecord(QStringLiteral("received.bin")).size() < content.size() && settle.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const bool whole = fixture.peer.ReadRecord(QStringLiteral("received.bin")) == content;
    const double floor = lines * 0.020;
    std::printf("%-14s %6lld lines %8lld bytes | %7.2f s, floor %7.2f s: %+5.2f %% | drive got %s | longest UI gap %lld ms\n",
                name, qlonglong(lines), qlonglong(content.size()), seconds, floor, (seconds / floor - 1) * 100,
                whole ? "every byte" : "A DIFFERENT STREAM", longestGap);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareBenchmarkEnvironment();
    Application app(argc, argv);
    const qsizetype hexSize = NumberOption(argc, argv, "--hex-bytes", 1'000'000);
    const int programLines = int(NumberOption(argc, argv, "--program-lines", 2000));
    std::printf("transfer: files sent a line at a time to the virtual drive\n");
    Measure("program file", ProgramFile(programLines));
    Measure("Intel-HEX file", HexFile(hexSize));
    return 0;
}
