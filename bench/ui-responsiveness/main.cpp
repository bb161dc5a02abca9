// How the window keeps up while a dialogue runs: a 2,000-line program
// download and a firmware update of 2,000 records against the virtual drive,
// each while the drive streams 92,160 bytes a second into the receive view.
// A 5 ms timer ticks on the user-interface thread throughout; the program
// prints the largest gap between two ticks (goal: none above 50 ms), the
// 99th percentile, how long the dialogue took, how it ended and how many
// bytes the view took meanwhile.

#include "BenchEnvironment.h"
#include "app/CPELRIXDlg.h"
#include "app/CReceiveView.h"
#include "pages/CDlgFwUpgrade.h"
#include "platform/Application.h"

#include "FakeShell.h"
#include "TerminalFixture.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QByteArray ProgramFile(int lines)
{
    QByteArray program;
    for (int line = 0; line < lines; ++line)
        program += (line % 2 ? "MR -" : "MA ") + QByteArray::number(line * 10) + "\r\n";
    return program;
}

QByteArray HexFile(int records)
{
    QByteArray hex;
    for (int record = 0; record < records; ++record) {
        QByteArray bytes = QByteArray::fromHex("10" + QByteArray::number((record * 16) & 0xFFFF, 16).rightJustified(4, '0') +
                                               "00" + QByteArray(32, 'A'));
        quint8 sum = 0;
        for (char byte : bytes)
            sum += quint8(byte);
        hex += ":" + (bytes + char(-sum)).toHex().toUpper() + "\r\n";
    }
    return hex + ":00000001FF\r\n";
}

void WaitUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// Runs `action` on a window of its own against a drive with `drive`'s
// arguments and the stream, until `ended` says so.
void Measure(const char* name, const QStringList& drive, int tab,
             const std::function<void(CPELRIXDlg&, FakeShell&, const QTemporaryDir&)>& action,
             const std::function<bool(CPELRIXDlg&, FakeShell&)>& ended)
{
    QTemporaryDir folder;
    FakeShell shell;
    WindowFixture<VirtualDrive, 0> fixture(drive + QStringList{QStringLiteral("--fault"), QStringLiteral("flood=92160")});
    CPELRIXDlg& window = *fixture.dialog;
    window.show();
    Control<QTabBar>(&window, ids::mainwin::kTabs)->setCurrentIndex(tab);
    QElapsedTimer settle;
    settle.start();
    WaitUntil([&] { return settle.elapsed() > 1000; });  // the page's own question, the stream going

    std::vector<qint64> gaps;
    gaps.reserve(1 << 16);
    QElapsedTimer clock;
    qint64 last = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gaps.push_back(now - last);
        last = now;
    });
    const qint64 viewBefore = window.ReceiveView().BytesEnd();
    clock.start();
    ticks.start(5);
    action(window, shell, folder);
    WaitUntil([&] { return ended(window, shell); });
    ticks.stop();
    const double seconds = clock.elapsed() / 1000.0;

    std::sort(gaps.begin(), gaps.end());
    const double largest = gaps.empty() ? 0 : gaps.back() / 1e6;
    const double p99 = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100] / 1e6;
    const qint64 taken = window.ReceiveView().BytesEnd() - viewBefore;
    std::printf("%-16s %7.1f s | ticks %6zu | largest gap %6.1f ms, 99th percentile %5.1f ms | view took %9lld bytes "
                "(%6.0f B/s) | %s\n",
                name, seconds, gaps.size(), largest, p99, qlonglong(taken), taken / seconds,
                qPrintable(Control<QLabel>(&window, ids::mainwin::kStatus)->text()));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareBenchmarkEnvironment();
    Application app(argc, argv);
    const int lines = int(NumberOption(argc, argv, "--lines", 2000));
    std::printf("ui-responsiveness: a 5 ms timer on the window's thread during dialogues, a 92,160 B/s stream in the view\n");

    Measure(
        "program download", {}, 0,
        [&](CPELRIXDlg& window, FakeShell& shell, const QTemporaryDir& folder) {
            shell.chosenFile = WriteTestFile(folder, QStringLiteral("program.txt"), ProgramFile(lines));
            window.DownloadProgram();
        },
        [](CPELRIXDlg& window, FakeShell&) { return !window.Busy(); });

    CDlgFwUpgrade* update = nullptr;
    Measure(
        "firmware update", {QStringLiteral("--loader")}, 3,
        [&](CPELRIXDlg& window, FakeShell& shell, const QTemporaryDir& folder) {
            shell.chosenFile = WriteTestFile(folder, QStringLiteral("firmware.hex"), HexFile(lines));
            Control<QPushButton>(&window, ids::mainwin::kOpenClose)->click();
            update = new CDlgFwUpgrade(&window, &window, 60000);
            update->Start();
        },
        [](CPELRIXDlg&, FakeShell& shell) { return !shell.messages.isEmpty(); });
    return 0;
}
