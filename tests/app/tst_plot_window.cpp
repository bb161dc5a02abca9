// The live plot on real parts: the main window on the virtual drive's values
// stream and on a bare pseudo-terminal, the Modbus master's polled values,
// the exports through the desktop's file dialog.
#include "app/CModbusMasterDlg.h"
#include "app/CPELRIXDlg.h"
#include "app/CPlotDlg.h"
#include "app/CReceiveView.h"
#include "core/ParameterUpload.h"
#include "core/ValueLine.h"
#include "serial/PortMap.h"

#include "FakeShell.h"
#include "ProcessMemory.h"
#include "ScriptedServer.h"
#include "SmallDisk.h"
#include "TerminalFixture.h"
#include "TestMain.h"

#include <qcustomplot.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

#include <malloc.h>

namespace {

CPlotDlg* OpenPlot(CPELRIXDlg& window)
{
    window.findChild<QAction*>(QStringLiteral("32931"))->trigger();
    return window.findChild<CPlotDlg*>();
}

// The heap the test holds now, in megabytes, freed blocks aside.
double HeldMegabytes()
{
    const struct mallinfo2 heap = ::mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / 1e6;
}

// The most the window may grow under a flood, in megabytes, with what a
// sanitizer keeps of its own (AddressSanitizer's quarantine of freed blocks).
#if defined(__SANITIZE_ADDRESS__)
constexpr double kMostGrowthMb = 512;
#else
constexpr double kMostGrowthMb = 128;
#endif

// The values columns of a CSV export, its times left out.
QList<QByteArray> ValuesOf(const QByteArray& csv)
{
    QList<QByteArray> rows;
    for (const QByteArray& line : csv.split('\n')) {
        if (!line.isEmpty())
            rows << line.mid(line.indexOf(',') + 1).chopped(1);
    }
    return rows;
}

}  // namespace

class TestPlotWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path())); }

    // Three series at 92,160 bytes a second: every line the drive sent is a
    // sample, the view keeps drawing, and the terminal still shows every byte.
    void takesEveryLineOfAFastStream()
    {
        DriveFixture fixture;
        CPlotDlg* plot = OpenPlot(*fixture.dialog);
        QVERIFY(plot && plot->isVisible());
        QVERIFY(fixture.peer.Command(QStringLiteral("values 92160")));
        QTRY_VERIFY_WITH_TIMEOUT(plot->Record().End() > 10'000, 20'000);
        QString answer;
        QVERIFY(fixture.peer.Command(QStringLiteral("values off"), &answer));
        const qint64 sent = answer.mid(3).toLongLong();
        QVERIFY(sent >= 10'000);
        QTRY_COMPARE_WITH_TIMEOUT(plot->Record().End(), sent, 10'000);
        QCOMPARE(plot->Record().Names(), QStringList({QStringLiteral("pos"), QStringLiteral("vel"), QStringLiteral("cur")}));
        QVERIFY(plot->Frames() > 10);
        const qint64 received = fixture.dialog->Received().End();
        QTRY_COMPARE(fixture.dialog->ReceiveView().BytesEnd(), received);
        QVERIFY(fixture.dialog->Received().CopyFrom(received - 19).endsWith("\r\n"));
    }

    // A move of the drive crosses the trigger's level: the view stops with the
    // crossing a quarter of the way in, while the record goes on.
    void triggerFreezesAroundAStep()
    {
        DriveFixture fixture;
        CPlotDlg* plot = OpenPlot(*fixture.dialog);
        QVERIFY(fixture.peer.Command(QStringLiteral("values 20000")));
        QTRY_COMPARE(plot->findChild<QComboBox*>(QStringLiteral("triggerSeries"))->count(), 3);
        plot->findChild<QLineEdit*>(QStringLiteral("triggerLevel"))->setText(QStringLiteral("2500"));
        plot->findChild<QPushButton*>(QStringLiteral("arm"))->click();
        QVERIFY(!plot->Paused());
        fixture.dialog->SendCommand(QStringLiteral("MA 5000\r\n"));
        QTRY_VERIFY(plot->Paused());
        const SampleRecord& record = plot->Record();
        qint64 crossing = record.Begin();
        while (record.Value(0, crossing) < 2500)
            ++crossing;
        const auto [from, to] = plot->ShownRange();
        QCOMPARE(to - from, 10.0);
        QCOMPARE(from, record.Time(crossing) - 2.5);
        QVERIFY(plot->findChild<QLabel*>(QStringLiteral("triggerStatus"))->text().startsWith(QStringLiteral("已觸發：pos")));
        const qint64 frozenAt = record.End();
        QTRY_VERIFY(record.End() > frozenAt + 1000);
        plot->Frame();
        QCOMPARE(plot->ShownRange(), std::pair(from, to));
    }

    // Lines from a bare terminal: the CSV of the whole record holds exactly
    // their values, that of the range shown only the rows in it; the PNG is
    // the plot. A file that cannot be written says so and leaves nothing.
    void exportsWhatWasReceived()
    {
        TerminalFixture fixture;
        FakeShell shell;
        CPlotDlg* plot = OpenPlot(*fixture.dialog);
        // The names come with the first line; a line of text is left out;
        // plain numbers after the named ones are series "1" and "2".
        QByteArray first = "pos:0,vel:0\r\nready\r\n";
        QByteArray second;
        QList<QByteArray> plain{"pos,vel,1,2", "0,0,,"};
        for (int i = 1; i < 500; ++i) {
            (i < 250 ? first : second) += QByteArray::number(i * 0.25) + "\t" + QByteArray::number(-i) + "\n";
            plain << ",," + QByteArray::number(i * 0.25) + "," + QByteArray::number(-i);
        }
        QVERIFY(fixture.peer.Send(first));
        QTRY_COMPARE(plot->Record().End(), 250);
        QVERIFY(fixture.peer.Send(second));
        QTRY_COMPARE(plot->Record().End(), 500);
        QCOMPARE(plot->Record().Names(), QStringList({QStringLiteral("pos"), QStringLiteral("vel"), QStringLiteral("1"),
                                                      QStringLiteral("2")}));

        shell.chosenFile = m_dir.filePath(QStringLiteral("all.csv"));
        plot->findChild<QPushButton*>(QStringLiteral("exportAll"))->click();
        QFile all(shell.chosenFile);
        QVERIFY(all.open(QIODevice::ReadOnly));
        QCOMPARE(ValuesOf(all.readAll()), plain);

        // The second half came later than the first: shown alone, it is
        // exported alone.
        const SampleRecord& record = plot->Record();
        QVERIFY(record.Time(249) < record.Time(250));
        plot->SetPaused(true);
        plot->ShowRange(record.Time(250), record.Time(499) + 1);
        shell.chosenFile = m_dir.filePath(QStringLiteral("shown.csv"));
        plot->findChild<QPushButton*>(QStringLiteral("exportShown"))->click();
        QFile shown(shell.chosenFile);
        QVERIFY(shown.open(QIODevice::ReadOnly));
        QCOMPARE(ValuesOf(shown.readAll()), QList<QByteArray>{plain.first()} + plain.mid(251));

        plot->ShowRange(record.Time(0), record.Time(499));
        plot->Frame();
        shell.chosenFile = m_dir.filePath(QStringLiteral("plot.png"));
        plot->findChild<QPushButton*>(QStringLiteral("exportPng"))->click();
        const QImage image(shell.chosenFile);
        QCOMPARE(image.size(), plot->findChild<QCustomPlot*>(QStringLiteral("plot"))->size());

        shell.chosenFile = m_dir.filePath(QStringLiteral("no such folder/plot.csv"));
        plot->findChild<QPushButton*>(QStringLiteral("exportAll"))->click();
        QVERIFY(plot->findChild<QLabel*>(QStringLiteral("status"))->text().contains(QStringLiteral("無法寫入")));
        QVERIFY(!QFile::exists(shell.chosenFile));
    }

    // An export the disk has no room for says so in a box, which the notes
    // that follow in the status line cannot hide, and leaves no file.
    void exportFailureGetsABox_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("the record") << "exportAll" << "all.csv";
        QTest::newRow("the range shown") << "exportShown" << "shown.csv";
        QTest::newRow("the picture") << "exportPng" << "plot.png";
    }
    void exportFailureGetsABox()
    {
        QFETCH(QString, button);
        QFETCH(QString, name);
        ReceivedBytes received;
        CPlotDlg plot(received);
        plot.show();
        for (int i = 0; i < 2000; ++i)
            plot.TakeValues({{QStringLiteral("a"), i * 1.5}, {QStringLiteral("b"), -i * 0.25}}, 1000 + i);
        plot.SetPaused(true);
        plot.ShowRange(0, 10);
        plot.Frame();
        FakeShell shell;
        SmallDisk disk(4096);
        shell.chosenFile = disk.FilePath(name);
        plot.findChild<QPushButton*>(button)->click();
        QCOMPARE(shell.messages.size(), 1);
        QVERIFY2(shell.messages.first().startsWith(QStringLiteral("無法寫入 %1：").arg(shell.chosenFile)),
                 qPrintable(shell.messages.first()));
        QVERIFY(!QFile::exists(shell.chosenFile));
        QVERIFY(QDir(QFileInfo(shell.chosenFile).path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // The answer to the program's own request for the drive's parameters
    // ("{", "PN1=...", "}"), asked by the page shown or by a dialogue, is no
    // series: the drive's stream keeps its series, and goes on being plotted.
    void answersAskedForAreNoSeries_data()
    {
        QTest::addColumn<bool>("byDialogue");
        QTest::newRow("a page shown asks") << false;
        QTest::newRow("a dialogue asks") << true;
    }
    void answersAskedForAreNoSeries()
    {
        QFETCH(bool, byDialogue);
        DriveFixture fixture;
        CPlotDlg* plot = OpenPlot(*fixture.dialog);
        QVERIFY(fixture.peer.Command(QStringLiteral("values 20000")));
        QTRY_VERIFY(plot->Record().End() > 100);
        const qint64 lines = plot->Record().End();
        if (byDialogue) {
            Session& session = fixture.dialog->DriveSession();
            QVERIFY(fixture.dialog->StartDialogue(DialogueKind::ParameterUpload, [&session](DialogueHost& host) {
                return ParameterUpload(session, host).Run();
            }));
            WaitForDialogues(*fixture.dialog);
        } else {
            fixture.Item<QTabBar>(ids::mainwin::kTabs)->setCurrentIndex(0);
        }
        QTRY_VERIFY(fixture.dialog->Received().Contains("PN82="));
        QTRY_VERIFY(plot->Record().End() > lines + 200);
        QCOMPARE(plot->Record().Names(),
                 QStringList({QStringLiteral("pos"), QStringLiteral("vel"), QStringLiteral("cur")}));
        QVERIFY2(!plot->findChild<QLabel*>(QStringLiteral("status"))->text().contains(QStringLiteral("略過")),
                 qPrintable(plot->findChild<QLabel*>(QStringLiteral("status"))->text()));
    }

    // Values near the largest a double holds: "值：自動" still gives the
    // axis a range it takes, around every value it can show.
    void autoscaleTakesAnyValues_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::newRow("one huge") << QList<double>{0, 5, 1e308};
        QTest::newRow("both ends") << QList<double>{-1e308, 1e308};
        QTest::newRow("huge and flat") << QList<double>{1e200, 1e200};
    }
    void autoscaleTakesAnyValues()
    {
        QFETCH(QList<double>, values);
        ReceivedBytes received;
        CPlotDlg plot(received);
        plot.show();
        for (qsizetype i = 0; i < values.size(); ++i)
            plot.TakeValues({{QStringLiteral("x"), values[i]}}, 1000 + i * 100);
        plot.SetPaused(true);
        plot.ShowRange(0, 1);
        plot.Frame();
        const QCPRange range = plot.findChild<QCustomPlot*>(QStringLiteral("plot"))->yAxis->range();
        const auto [least, greatest] = std::minmax_element(values.cbegin(), values.cend());
        QVERIFY(QCPRange::validRange(range));
        QVERIFY(range.lower <= std::max(*least, -1e249) && range.upper >= std::min(*greatest, 1e249));
    }

    // The cursor reads every series at its time; a series hidden leaves the
    // plot and its legend; past sixteen series a new name is refused.
    void cursorSeriesAndTheirLimit()
    {
        ReceivedBytes received;
        CPlotDlg plot(received);
        plot.show();
        plot.TakeValues({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}, 1000);
        plot.TakeValues({{QStringLiteral("a"), 3}}, 1500);
        plot.TakeValues({{QStringLiteral("b"), 4}}, 2000);
        plot.SetPaused(true);
        plot.ShowRange(0, 1);
        plot.SetCursorTime(0.75);
        QCOMPARE(plot.findChild<QLabel*>(QStringLiteral("cursor"))->text(), QStringLiteral("游標 0.750 s：a 3　b 2"));
        plot.SetCursorTime(-1);
        QCOMPARE(plot.findChild<QLabel*>(QStringLiteral("cursor"))->text(), QStringLiteral("游標 -1.000 s：a —　b —"));

        auto* series = plot.findChild<QListWidget*>(QStringLiteral("series"));
        auto* graphs = plot.findChild<QCustomPlot*>(QStringLiteral("plot"));
        series->item(1)->setCheckState(Qt::Unchecked);
        QVERIFY(!graphs->graph(1)->visible());
        QCOMPARE(graphs->legend->itemCount(), 1);
        series->item(1)->setCheckState(Qt::Checked);
        QCOMPARE(graphs->legend->itemCount(), 2);

        QList<LineValue> many;
        for (int i = 0; i < 17; ++i)
            many << LineValue{QStringLiteral("s%1").arg(i), double(i)};
        plot.TakeValues(many, 2500);
        QCOMPARE(plot.Record().Names().size(), SampleRecord::kMostSeries);
        QCOMPARE(series->count(), SampleRecord::kMostSeries);
        plot.Frame();
        QVERIFY(plot.findChild<QLabel*>(QStringLiteral("status"))->text().contains(QStringLiteral("略過 s16")));

        // A stream of ever new names past them fills no memory.
        const double before = HeldMegabytes();
        for (int i = 0; i < 1'000'000; ++i)
            plot.TakeValues({{QStringLiteral("n%1").arg(i), 1}}, 3000);
        QVERIFY2(HeldMegabytes() - before < 16, qPrintable(QString::number(HeldMegabytes() - before)));
    }

    // A network stream faster than the window can show and plot it: the
    // memory stays that of the view and the plot's record, and the plot goes
    // on. With the window's thread busy elsewhere, the port reads no further
    // than the view's limit and a margin, and the server is held back.
    void aFloodIsHeldBackToWhatTheWindowTakes()
    {
        std::atomic<bool> flowing = true;
        ScriptedServer server([&](ScriptedServer&, int connection) {
            for (qint64 next = 0; flowing;) {
                QByteArray piece;
                for (int line = 0; line < 4096; ++line, ++next)
                    piece += "a:" + QByteArray::number(next) + ",b:" + QByteArray::number(-next) + '\n';
                if (!ScriptedServer::Write(connection, piece))
                    break;
            }
        });
        const std::unique_ptr<CPELRIXDlg> window = MainWindowOn(server.Address(QStringLiteral("tcp")));
        window->SetViewLimit(2 << 20);
        CPlotDlg* plot = OpenPlot(*window);
        const double before = HeldMegabytes();
        double most = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 2000 && most < 256) {  // a fault ends the run before it costs the machine more
            QTest::qWait(50);
            most = std::max(most, HeldMegabytes() - before);
        }
        QVERIFY2(most < 96, qPrintable(QString::number(most)));

        const qint64 limit = (2 << 20) + (16 << 20);
        const ReceivedBytes& received = window->Received();
        clock.restart();
        while (received.Size() < limit && clock.elapsed() < 10'000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const qint64 end = received.End();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the port had the time to read on
        QCOMPARE(received.Size(), limit);
        QCOMPARE(received.End(), end);

        // The plot takes what waited a piece a frame, not all at once.
        ResetResidentPeak();
        const double resident = ResidentKb() / 1e3;
        const qint64 samples = plot->Record().End();
        QTRY_VERIFY(plot->Record().End() > samples + 10'000);
        QTRY_VERIFY(received.Size() < limit);
        flowing = false;
        const double grown = PeakResidentKb() / 1e3 - resident;
        QVERIFY2(grown < kMostGrowthMb, qPrintable(QString::number(grown)));
    }

    // A value of the master's marked for the plot comes as a series of its
    // own with each answer; one not marked does not.
    void plotsPolledValues()
    {
        VirtualDrive drive({QStringLiteral("--modbus")});
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM3=") + drive.LinkPath(), {}, nullptr);
        CPELRIXDlg window;
        CPlotDlg* plot = OpenPlot(window);
        window.findChild<QAction*>(QStringLiteral("32930"))->trigger();
        auto* master = window.findChild<CModbusMasterDlg*>();
        master->findChild<QComboBox*>(QStringLiteral("baud"))->setCurrentText(QStringLiteral("38400"));
        auto* rows = master->findChild<QTableWidget*>(QStringLiteral("rows"));
        rows->item(0, CModbusMasterDlg::kAddress)->setText(QStringLiteral("100"));
        rows->item(0, CModbusMasterDlg::kCount)->setText(QStringLiteral("2"));
        master->findChild<QLineEdit*>(QStringLiteral("period"))->setText(QStringLiteral("50"));
        master->findChild<QPushButton*>(QStringLiteral("connect"))->click();
        QTRY_VERIFY(master->Connected());
        master->findChild<QPushButton*>(QStringLiteral("poll"))->click();
        auto* values = master->findChild<QTableWidget*>(QStringLiteral("values"));
        values->item(1, CModbusMasterDlg::kValuePlot)->setCheckState(Qt::Checked);
        QTRY_VERIFY(plot->Record().End() >= 3);
        QCOMPARE(plot->Record().Names(), QStringList{QStringLiteral("ID1 HR101")});
        QCOMPARE(plot->Record().Value(0, plot->Record().End() - 1), 200.0);
        master->findChild<QPushButton*>(QStringLiteral("poll"))->click();
    }
};

KORVANT_TEST_MAIN(TestPlotWindow)
#include "tst_plot_window.moc"
