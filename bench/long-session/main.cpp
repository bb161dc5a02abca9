// A whole shift in the receive view, faster than the line could bring it:
// the bytes of HOURS at 115200 baud (11,520 bytes a second) go into the main
// window's received-byte buffer in pieces of a few minutes' worth, and the
// window refreshes after each piece as it does under a stream. For a stream
// of text lines and one of bare line feeds it prints the resident memory at
// the end and at its highest, whether the received count names every byte,
// and how long switching the display to hex and back takes, a repaint of the
// view included. Each stream runs in a process of its own, so that its
// memory figures are its own.

#include "BenchEnvironment.h"
#include "ResidentMemory.h"
#include "app/CPELRIXDlg.h"
#include "app/CReceiveView.h"
#include "platform/Application.h"
#include "platform/TemplateBuilder.h"
#include "resources/ControlIds.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace ids::mainwin;

constexpr qint64 kBytesPerSecond = 11'520;
constexpr qsizetype kPiece = 4 << 20;

double ResidentMegabytes()
{
    return ResidentBytes() / (1 << 20);
}

double PeakResidentMegabytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// A piece of the stream: text lines as a drive prints them, or bare line feeds.
QByteArray Piece(bool feeds)
{
    if (feeds)
        return QByteArray(kPiece, '\n');
    QByteArray piece;
    piece.reserve(kPiece + 64);
    for (int line = 0; piece.size() < kPiece; ++line)
        piece += "PN" + QByteArray::number(line % 400) + "=" + QByteArray::number(line * 7919 % 100000) +
                 "  speed 1500 rpm, position 123456\r\n";
    piece.truncate(kPiece);
    return piece;
}

// Milliseconds from clicking `button` to the view drawn again.
double SwitchMilliseconds(CPELRIXDlg& dialog, int button)
{
    QElapsedTimer clock;
    clock.start();
    Control<QRadioButton>(&dialog, button)->click();
    Control<CReceiveView>(&dialog, kReceiveView)->viewport()->repaint();
    return clock.nsecsElapsed() / 1e6;
}

int Run(int argc, char** argv, double hours, bool feeds)
{
    Application app(argc, argv);
    CPELRIXDlg dialog;
    dialog.show();
    QTest::qWait(100);
    const double residentBefore = ResidentMegabytes();

    const QByteArray piece = Piece(feeds);
    const qint64 total = qint64(hours * 3600 * kBytesPerSecond);
    auto* count = Control<QLabel>(&dialog, kReceivedCount);
    QElapsedTimer clock;
    clock.start();
    for (qint64 fed = 0; fed < total;) {
        const qsizetype size = qsizetype(std::min<qint64>(piece.size(), total - fed));
        dialog.Received().Append(QByteArrayView(piece).first(size));
        fed += size;
        const QString shown = QStringLiteral("已接收 : %1").arg(fed);
        // A count that never gets there shows in `exact` below.
        (void)QTest::qWaitFor([&] { return count->text() == shown; }, 10'000);
    }
    const double feedSeconds = clock.nsecsElapsed() / 1e9;
    const bool exact = count->text() == QStringLiteral("已接收 : %1").arg(total);

    const double toHex = SwitchMilliseconds(dialog, kReceiveHex);
    const double toText = SwitchMilliseconds(dialog, kReceiveAsc);
    const double resident = ResidentMegabytes();
    std::printf("%-16s %5.1f h = %6.1f MB received in %5.1f s | resident %6.1f MB at the end (%5.1f MB before), "
                "%6.1f MB at the highest | count %s | to hex %6.1f ms, back to text %6.1f ms\n",
                feeds ? "bare line feeds" : "text lines", hours, total / 1e6, feedSeconds, resident, residentBefore,
                PeakResidentMegabytes(), exact ? "exact" : "SHORT", toHex, toText);
    std::fflush(stdout);
    return exact ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareBenchmarkEnvironment();
    const double hours = double(NumberOption(argc, argv, "--minutes", 480)) / 60;
    int failures = 0;
    for (bool feeds : {false, true}) {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(Run(argc, argv, hours, feeds));
        int status = 0;
        ::waitpid(child, &status, 0);
        failures += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return failures == 0 ? 0 : 1;
}
