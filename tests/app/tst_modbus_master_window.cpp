#include "app/CModbusMasterDlg.h"
#include "app/CPELRIXDlg.h"
#include "app/ProgramSettings.h"
#include "modbus/ModbusMaster.h"
#include "serial/NetworkOptions.h"
#include "serial/PortMap.h"

#include "Ser2net.h"
#include "FakeShell.h"
#include "ScriptedServer.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "VirtualDrive.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// The requests a master sent the drive, by function, read from what the drive
// received; every request the window sends here is 8 bytes long (03 and 06).
QList<int> FunctionsReceived(const VirtualDrive& drive)
{
    const QByteArray received = drive.ReadRecord(QStringLiteral("received.bin"));
    QList<int> functions;
    for (qsizetype at = 0; at + 8 <= received.size(); at += 8)
        functions << int(quint8(received[at + 1]));
    if (received.size() % 8 != 0)
        functions << -1;
    return functions;
}

// The window on the drive's terminal as COM3, polling one row every 50 ms.
struct PollingWindow {
    VirtualDrive drive{{QStringLiteral("--modbus")}};
    std::unique_ptr<CModbusMasterDlg> master;
    QTableWidget* rows = nullptr;
    QTableWidget* values = nullptr;

    explicit PollingWindow(const PollRow& row) : PollingWindow(QList<PollRow>{row}) {}
    explicit PollingWindow(const QList<PollRow>& polled)
    {
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM3=") + drive.LinkPath(), {}, nullptr);
        master = std::make_unique<CModbusMasterDlg>();
        PollSetup setup;
        setup.periodMs = 50;
        setup.rows = polled;
        master->ShowSetup(setup);
        master->show();
        rows = master->findChild<QTableWidget*>(QStringLiteral("rows"));
        values = master->findChild<QTableWidget*>(QStringLiteral("values"));
        master->findChild<QPushButton*>(QStringLiteral("connect"))->click();
    }
    bool StartPoll()
    {
        if (!QTest::qWaitFor([&] { return master->Connected(); }))
            return false;
        master->findChild<QPushButton*>(QStringLiteral("poll"))->click();
        return master->Polling();
    }
    int Requests() const { return rows->item(0, CModbusMasterDlg::kRequests)->text().toInt(); }
    QPushButton* Button(const char* name) const { return master->findChild<QPushButton*>(QLatin1String(name)); }
    QString Label(const char* name) const { return master->findChild<QLabel*>(QLatin1String(name))->text(); }
    // The seconds shown since line `at` of the values was answered.
    double Age(int at) const { return values->item(at, CModbusMasterDlg::kValueAge)->text().chopped(2).toDouble(); }
    QStringList Column(int column) const
    {
        QStringList cells;
        for (int at = 0; at < values->rowCount(); ++at)
            cells << values->item(at, column)->text();
        return cells;
    }
    // Types `text` into the value of row `at` and confirms it with Enter.
    bool Edit(int at, const QString& text)
    {
        values->setCurrentCell(at, CModbusMasterDlg::kValue);
        values->editItem(values->item(at, CModbusMasterDlg::kValue));
        QLineEdit* editor = nullptr;
        for (QLineEdit* each : values->findChildren<QLineEdit*>())
            editor = each->isVisible() ? each : editor;
        if (!editor)
            return false;
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        return true;
    }
};

}  // namespace

class TestModbusMasterWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

private slots:
    // Settings of the program's kind: without an organisation's name Qt neither
    // reads nor checks them.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("korvant-tests"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_settings.path()));
    }

    // From the menu to the values: a poll of the drive's registers, a write
    // confirmed with Enter, and a row that cannot be polled refused with its reason.
    void pollsWritesAndRefuses()
    {
        VirtualDrive drive({QStringLiteral("--modbus")});
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM3=") + drive.LinkPath(), {}, nullptr);
        CPELRIXDlg window;
        window.findChild<QAction*>(QStringLiteral("32930"))->trigger();
        auto* master = window.findChild<CModbusMasterDlg*>();
        QVERIFY(master);
        master->findChild<QComboBox*>(QStringLiteral("baud"))->setCurrentText(QStringLiteral("38400"));
        auto* rows = master->findChild<QTableWidget*>(QStringLiteral("rows"));
        rows->item(0, CModbusMasterDlg::kAddress)->setText(QStringLiteral("100"));
        rows->item(0, CModbusMasterDlg::kCount)->setText(QStringLiteral("2"));
        master->findChild<QPushButton*>(QStringLiteral("addRow"))->click();
        rows->item(1, CModbusMasterDlg::kCount)->setText(QStringLiteral("126"));  // past the limit
        master->findChild<QLineEdit*>(QStringLiteral("period"))->setText(QStringLiteral("100"));

        master->findChild<QPushButton*>(QStringLiteral("connect"))->click();
        QTRY_VERIFY(master->Connected());
        master->findChild<QPushButton*>(QStringLiteral("poll"))->click();
        QVERIFY(master->Polling());
        QVERIFY(rows->item(1, CModbusMasterDlg::kRowStatus)->text().contains(QStringLiteral("125")));
        auto* values = master->findChild<QTableWidget*>(QStringLiteral("values"));
        QCOMPARE(values->rowCount(), 2);
        QTRY_COMPARE(values->item(0, CModbusMasterDlg::kValue)->text(), QStringLiteral("1000"));
        QCOMPARE(values->item(1, CModbusMasterDlg::kValue)->text(), QStringLiteral("200"));

        values->setCurrentCell(0, CModbusMasterDlg::kValue);
        values->editItem(values->item(0, CModbusMasterDlg::kValue));
        auto* editor = values->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("1500"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(values->item(0, CModbusMasterDlg::kValue)->text(), QStringLiteral("1500"));
        QString shown;
        QVERIFY(drive.Command(QStringLiteral("show 1 holding 100 1"), &shown));
        QCOMPARE(shown, QStringLiteral("ok 1500"));
        QVERIFY(drive.ReadRecord(QStringLiteral("modbus-writes.txt")) == QByteArray("100 1500\n"));

        QTRY_VERIFY(rows->item(0, CModbusMasterDlg::kRequests)->text().toInt() >= 5);
        master->findChild<QPushButton*>(QStringLiteral("poll"))->click();
        QVERIFY(!master->Polling());
    }

    // A value that does not fit its row's format, typed and confirmed with
    // Enter: the row says why, the value shown stays the device's, and
    // nothing but the poll's reads goes out.
    void refusesAValueThatDoesNotFit_data()
    {
        QTest::addColumn<ValueFormat>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("past 16 bits") << ValueFormat::Unsigned << "70000" << "「70000」不是 0 到 65535 的整數";
        QTest::newRow("below a signed register") << ValueFormat::Signed << "-32769" << "「-32769」不是 -32768 到 32767 的整數";
        QTest::newRow("a second value that is none") << ValueFormat::Unsigned << "5 x" << "「x」不是 0 到 65535 的整數";
        QTest::newRow("hex of five digits") << ValueFormat::Hex << "0x10000" << "「0x10000」不是 1 到 4 位的十六進位數";
        QTest::newRow("a float too big") << ValueFormat::FloatAbcd << "1e39" << "「1e39」不是 32 位元浮點數能存的數";
    }
    void refusesAValueThatDoesNotFit()
    {
        QFETCH(ValueFormat, format);
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        PollingWindow window(PollRow{1, kReadHoldingRegisters, 100, 2, format, false});
        QVERIFY(window.StartPoll());
        QTRY_VERIFY(!window.values->item(0, CModbusMasterDlg::kValue)->text().isEmpty());
        const QString shown = window.values->item(0, CModbusMasterDlg::kValue)->text();

        // The delegate hands over what was typed once Enter has been taken.
        QVERIFY(window.Edit(0, typed));
        QTRY_VERIFY2(window.rows->item(0, CModbusMasterDlg::kRowStatus)->text().contains(QStringLiteral("沒有寫入：") + reason),
                     qPrintable(window.rows->item(0, CModbusMasterDlg::kRowStatus)->text()));
        QCOMPARE(window.values->item(0, CModbusMasterDlg::kValue)->text(), shown);
        QVERIFY(window.master->findChild<QLabel*>(QStringLiteral("writeStatus"))->text().contains(reason));
        // A write would have gone out before the poll's next read.
        const int requests = window.Requests();
        QTRY_VERIFY(window.Requests() >= requests + 2);
        QVERIFY2(window.rows->item(0, CModbusMasterDlg::kRowStatus)->text().contains(reason), "the reason stays on the row");
        const QList<int> functions = FunctionsReceived(window.drive);
        QVERIFY(!functions.isEmpty());
        QCOMPARE(functions.count(kReadHoldingRegisters), functions.size());
        QString held;
        QVERIFY(window.drive.Command(QStringLiteral("show 1 holding 100 2"), &held));
        QCOMPARE(held, QStringLiteral("ok 1000 200"));

        // The next edit that fits is written, and the row no longer says why not.
        const bool isFloat = format == ValueFormat::FloatAbcd;
        QVERIFY(window.Edit(0, isFloat ? QStringLiteral("1.5") : QStringLiteral("7")));
        const auto heldNow = [&] {
            window.drive.Command(QStringLiteral("show 1 holding 100 2"), &held);
            return held;
        };
        QTRY_COMPARE(heldNow(), isFloat ? QStringLiteral("ok 16320 0") : QStringLiteral("ok 7 200"));
        QTRY_VERIFY(!window.rows->item(0, CModbusMasterDlg::kRowStatus)->text().contains(reason));
    }

    // On a network port the window connects and polls as on a device: the
    // drive behind ser2net over RFC 2217 and raw TCP. Where it cannot, it
    // says the true reason.
    void connectsOnNetworkPorts_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("status");
        QTest::newRow("RFC 2217") << "rfc2217" << "已連線：COM3 ";
        QTest::newRow("raw TCP") << "tcp" << "已連線：COM3 ";
        QTest::newRow("nothing listens") << "refused" << "拒絕連線";
        QTest::newRow("a host that does not resolve") << "no host" << "找不到主機";
        QTest::newRow("a server that breaks the protocol")
            << "breaks"
            << "違反了 telnet／RFC 2217 協定（IAC 之後的位元組 7 不是命令）";
    }
    void connectsOnNetworkPorts()
    {
        QFETCH(QString, port);
        QFETCH(QString, status);
        VirtualDrive drive({QStringLiteral("--modbus")});
        Ser2net server({drive.SlavePath()});
        QVERIFY(server.Running());
        ScriptedServer breaking([](ScriptedServer& script, int connection) {
            script.Read(connection, 2000);
            ScriptedServer::Write(connection, QByteArray::fromHex("ff07"));
        });
        const QString address = port == QLatin1String("rfc2217")  ? server.Rfc2217Address(0)
                                : port == QLatin1String("tcp")    ? server.RawAddress(0)
                                : port == QLatin1String("breaks") ? breaking.Address()
                                : port == QLatin1String("refused")
                                    ? QStringLiteral("rfc2217://127.0.0.1:%1").arg(FreeTcpPort())
                                    : QStringLiteral("rfc2217://%1.invalid:1").arg(QString(40, u'a'));
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM3=") + address, {}, nullptr);
        CModbusMasterDlg master;
        PollSetup setup;
        setup.periodMs = 50;
        setup.rows = {PollRow{1, kReadHoldingRegisters, 100, 1, ValueFormat::Unsigned, false}};
        master.ShowSetup(setup);
        master.show();
        master.findChild<QPushButton*>(QStringLiteral("connect"))->click();
        auto* shown = master.findChild<QLabel*>(QStringLiteral("status"));
        QTRY_VERIFY2_WITH_TIMEOUT(!shown->text().startsWith(QStringLiteral("連線中")), qPrintable(shown->text()), 10000);
        QVERIFY2(shown->text().contains(status), qPrintable(shown->text()));
        if (!master.Connected())
            return;
        master.findChild<QPushButton*>(QStringLiteral("poll"))->click();
        auto* values = master.findChild<QTableWidget*>(QStringLiteral("values"));
        QTRY_COMPARE(values->item(0, CModbusMasterDlg::kValue)->text(), QStringLiteral("1000"));
        master.findChild<QPushButton*>(QStringLiteral("poll"))->click();
        QVERIFY(drive.ReadRecord(QStringLiteral("received.bin")).startsWith(QByteArray::fromHex("010300640001")));
    }

    // Disconnecting while a connect waits for its server gives the wait up at
    // once, long before the wait would end: the server sees the connection go.
    void disconnectGivesUpAWaitingConnect()
    {
        std::atomic<bool> accepted{false};
        std::atomic<bool> closed{false};
        ScriptedServer mute([&](ScriptedServer& server, int connection) {
            accepted = true;
            server.Drain(connection);
            closed = true;
        });
        network::SetConnectTimeout(std::chrono::seconds(30));
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM3=") + mute.Address(), {}, nullptr);
        CModbusMasterDlg master;
        master.show();
        auto* button = master.findChild<QPushButton*>(QStringLiteral("connect"));
        auto* status = master.findChild<QLabel*>(QStringLiteral("status"));
        button->click();
        QTRY_VERIFY(accepted);
        QVERIFY2(status->text().startsWith(QStringLiteral("連線中")), qPrintable(status->text()));
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("中斷"));

        button->click();
        QCOMPARE(status->text(), QStringLiteral("未連線"));
        QCOMPARE(button->text(), QStringLiteral("連線"));
        QTRY_VERIFY_WITH_TIMEOUT(closed, 5000);
        QVERIFY(!master.Connected());
        network::SetConnectTimeout(network::kDefaultConnectTimeout);
    }

    // A scan that a lost port cuts short ends there, and says why.
    void scanCutShortByALostPortSaysWhy()
    {
        PollingWindow window(PollRow{1, kReadHoldingRegisters, 100, 1, ValueFormat::Unsigned, false});
        QTRY_VERIFY(window.master->Connected());
        window.Button("scan")->click();
        QVERIFY(window.master->Scanning());
        auto* progress = window.master->findChild<QProgressBar*>(QStringLiteral("scanProgress"));
        QTRY_VERIFY(progress->value() >= 2);
        QVERIFY(window.drive.Command(QStringLiteral("unplug")));
        QTRY_VERIFY_WITH_TIMEOUT(!window.master->Scanning(), 5000);
        const QString status = window.Label("status");
        QVERIFY2(status.startsWith(QStringLiteral("掃描停止：通訊埠無法使用：")), qPrintable(status));
        QVERIFY2(status.endsWith(QStringLiteral(" 個 ID，1 個回應")), qPrintable(status));
        QVERIFY(progress->value() < 247);
        auto* found = window.master->findChild<QListWidget*>(QStringLiteral("scanFound"));
        QCOMPARE(found->count(), 1);
        QCOMPARE(found->item(0)->text(), QStringLiteral("ID 1"));
        QCOMPARE(window.Button("scan")->text(), QStringLiteral("掃描"));
    }

    // A row changed or removed after a poll takes its values and its state
    // along (how a single value is written changes nothing read); the other
    // row keeps its values, whose ages go on counting after the poll and
    // while the window is closed.
    void valuesStayWithTheirRows_data()
    {
        QTest::addColumn<int>("column");  // -1: the row removed
        QTest::addColumn<QString>("text");
        QTest::newRow("device") << int(CModbusMasterDlg::kId) << "2";
        QTest::newRow("address") << int(CModbusMasterDlg::kAddress) << "200";
        QTest::newRow("count") << int(CModbusMasterDlg::kCount) << "1";
        QTest::newRow("function") << int(CModbusMasterDlg::kFunction) << QString::number(kReadInputRegisters);
        QTest::newRow("format") << int(CModbusMasterDlg::kFormat) << QString::number(int(ValueFormat::Hex));
        QTest::newRow("removed") << -1 << QString();
        QTest::newRow("how a single value is written") << int(CModbusMasterDlg::kSingleAsMultiple) << QString();
    }
    void valuesStayWithTheirRows()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        PollingWindow window({PollRow{1, kReadHoldingRegisters, 100, 2, ValueFormat::Unsigned, false},
                              PollRow{1, kReadHoldingRegisters, 102, 1, ValueFormat::Unsigned, false}});
        QVERIFY(window.StartPoll());
        QTRY_COMPARE(window.values->item(0, CModbusMasterDlg::kValue)->text(), QStringLiteral("1000"));
        QTRY_VERIFY(!window.values->item(2, CModbusMasterDlg::kValue)->text().isEmpty());
        const QString kept = window.values->item(2, CModbusMasterDlg::kValue)->text();
        window.Button("poll")->click();
        const double stopped = window.Age(2);
        QTRY_VERIFY2(window.Age(2) >= stopped + 0.3, qPrintable(window.Column(CModbusMasterDlg::kValueAge).join(u' ')));

        QComboBox* combo = qobject_cast<QComboBox*>(window.rows->cellWidget(0, column < 0 ? 0 : column));
        if (column < 0) {
            window.rows->setCurrentCell(0, CModbusMasterDlg::kId);
            window.Button("removeRow")->click();
        } else if (combo) {
            combo->setCurrentIndex(combo->findData(text.toInt()));
        } else if (column == CModbusMasterDlg::kSingleAsMultiple) {
            window.rows->item(0, column)->setCheckState(Qt::Checked);
            QCOMPARE(window.Column(CModbusMasterDlg::kValueAddress), QStringList({"100", "101", "102"}));
            QVERIFY(window.rows->item(0, CModbusMasterDlg::kRowStatus)->text().contains(QStringLiteral("已回應")));
            return;
        } else {
            window.rows->item(0, column)->setText(text);
        }
        const int other = column < 0 ? 0 : 1;
        QCOMPARE(window.Column(CModbusMasterDlg::kValueRow), QStringList{QString::number(other + 1)});
        QCOMPARE(window.Column(CModbusMasterDlg::kValueAddress), QStringList{QStringLiteral("102")});
        QCOMPARE(window.Column(CModbusMasterDlg::kValue), QStringList{kept});
        QVERIFY(window.rows->item(other, CModbusMasterDlg::kRowStatus)->text().contains(QStringLiteral("已回應")));
        if (column >= 0) {
            QCOMPARE(window.rows->item(0, CModbusMasterDlg::kRowStatus)->text(), QString());
            QCOMPARE(window.rows->item(0, CModbusMasterDlg::kRequests)->text(), QString());
        }

        window.master->close();
        const double closed = window.Age(0);
        window.master->show();
        QTRY_VERIFY(window.Age(0) >= closed + 0.2);
    }

    // A value that is not written says why below the values, where the
    // write's outcome is said: typed while an earlier write is on its way,
    // the refusal stays said once that write's outcome is in; with the poll
    // stopped, even a value that fits is refused, and says so. Nothing of
    // theirs goes out.
    void refusalIsSaidBelowTheValues_data()
    {
        QTest::addColumn<bool>("polling");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a word after a write") << true << "abc" << "「abc」不是 0 到 65535 的整數";
        QTest::newRow("past 16 bits, the poll stopped") << false << "70000" << "「70000」不是 0 到 65535 的整數";
        QTest::newRow("a good value, the poll stopped") << false << "9" << "只在輪詢時寫入";
    }
    void refusalIsSaidBelowTheValues()
    {
        QFETCH(bool, polling);
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        PollingWindow window(PollRow{1, kReadHoldingRegisters, 100, 2, ValueFormat::Unsigned, false});
        QVERIFY(window.StartPoll());
        QTRY_VERIFY(!window.values->item(1, CModbusMasterDlg::kValue)->text().isEmpty());
        QVERIFY(window.Edit(0, QStringLiteral("7")));
        if (!polling) {
            QTRY_VERIFY2(window.Label("writeStatus").contains(QStringLiteral("裝置已確認")),
                         qPrintable(window.Label("writeStatus")));
            window.Button("poll")->click();
        }
        QVERIFY(window.Edit(1, typed));
        QString held;
        const auto heldNow = [&] {
            window.drive.Command(QStringLiteral("show 1 holding 100 2"), &held);
            return held;
        };
        QTRY_COMPARE(heldNow(), QStringLiteral("ok 7 200"));
        QTRY_VERIFY2(window.Label("writeStatus").contains(QStringLiteral("沒有寫入：") + reason),
                     qPrintable(window.Label("writeStatus")));
        if (polling) {
            const int requests = window.Requests();
            QTRY_VERIFY(window.Requests() >= requests + 4);
            QTRY_COMPARE(window.values->item(0, CModbusMasterDlg::kValue)->text(), QStringLiteral("7"));
        }
        QVERIFY2(window.Label("writeStatus").contains(QStringLiteral("沒有寫入：") + reason),
                 qPrintable(window.Label("writeStatus")));
        QCOMPARE(window.values->item(1, CModbusMasterDlg::kValue)->text(), QStringLiteral("200"));
        QCOMPARE(window.drive.ReadRecord(QStringLiteral("modbus-writes.txt")), QByteArray("100 7\n"));
        QCOMPARE(heldNow(), QStringLiteral("ok 7 200"));
    }

    // While polling the rows are there to be read, scroll bar and all, but
    // not changed; the window no longer says why an earlier start failed.
    void rowsStayReadableWhilePolling()
    {
        QList<PollRow> many(30, PollRow{1, kReadHoldingRegisters, 100, 126, ValueFormat::Unsigned, false});
        PollingWindow window(many);
        QTRY_VERIFY(window.master->Connected());
        window.Button("poll")->click();
        QVERIFY(!window.master->Polling());
        QVERIFY(window.Label("status").contains(QStringLiteral("沒有可以輪詢的列")));
        window.rows->item(0, CModbusMasterDlg::kCount)->setText(QStringLiteral("2"));
        window.Button("poll")->click();
        QVERIFY(window.master->Polling());
        QTRY_VERIFY(window.Requests() >= 2);
        QVERIFY2(!window.Label("status").contains(QStringLiteral("沒有可以輪詢的列")),
                 qPrintable(window.Label("status")));

        QVERIFY(window.rows->isEnabled());
        QVERIFY(window.rows->verticalScrollBar()->isVisible() && window.rows->verticalScrollBar()->isEnabled());
        window.rows->editItem(window.rows->item(0, CModbusMasterDlg::kAddress));
        QVERIFY(!window.rows->findChild<QLineEdit*>() || !window.rows->findChild<QLineEdit*>()->isVisible());
        QVERIFY(!window.rows->cellWidget(0, CModbusMasterDlg::kFunction)->isEnabled());
        QVERIFY(!window.rows->cellWidget(0, CModbusMasterDlg::kFormat)->isEnabled());
        QVERIFY(!(window.rows->item(0, CModbusMasterDlg::kSingleAsMultiple)->flags() & Qt::ItemIsUserCheckable));

        window.Button("poll")->click();
        QVERIFY(window.rows->cellWidget(0, CModbusMasterDlg::kFunction)->isEnabled());
        QVERIFY(window.rows->item(0, CModbusMasterDlg::kSingleAsMultiple)->flags() & Qt::ItemIsUserCheckable);
        window.rows->editItem(window.rows->item(0, CModbusMasterDlg::kAddress));
        QVERIFY(window.rows->findChild<QLineEdit*>() && window.rows->findChild<QLineEdit*>()->isVisible());
    }

    // A start that does not go (its log cannot be opened) leaves the poll
    // before as it was: its values, which an edit still reads.
    void aStartThatDoesNotGoKeepsThePollBefore()
    {
        const QTemporaryDir folder;
        FakeShell shell;
        PollingWindow window(PollRow{1, kReadHoldingRegisters, 100, 2, ValueFormat::Unsigned, false});
        QVERIFY(window.StartPoll());
        QTRY_COMPARE(window.Column(CModbusMasterDlg::kValue), QStringList({"1000", "200"}));
        window.Button("poll")->click();
        shell.chosenFile = folder.path();
        window.Button("log")->click();
        window.Button("poll")->click();
        QVERIFY(!window.master->Polling());
        QCOMPARE(window.Label("logStatus"), QStringLiteral("無法寫入 %1：是資料夾，不是一般檔案").arg(folder.path()));
        QCOMPARE(window.Column(CModbusMasterDlg::kValue), QStringList({"1000", "200"}));
        QVERIFY(window.Edit(1, QStringLiteral("9")));
        QTRY_VERIFY2(window.Label("writeStatus").contains(QStringLiteral("只在輪詢時寫入")),
                     qPrintable(window.Label("writeStatus")));
        QCOMPARE(window.Column(CModbusMasterDlg::kValue), QStringList({"1000", "200"}));
        QCOMPARE(window.drive.ReadRecord(QStringLiteral("modbus-writes.txt")), QByteArray());
    }

    // A log on a disk that fills: every line in the file is whole, the
    // window says that logging stopped and why, and goes on saying it after
    // the poll stops and the window is closed and opened again; the next
    // poll logs nothing until a file is chosen again.
    void logOnAFullDiskKeepsItsLinesWhole()
    {
        SmallDisk disk(8192);
        FakeShell shell;
        PollingWindow window(PollRow{1, kReadHoldingRegisters, 100, 3, ValueFormat::Unsigned, false});
        window.master->findChild<QLineEdit*>(QStringLiteral("period"))->setText(QStringLiteral("0"));
        shell.chosenFile = disk.FilePath(QStringLiteral("poll.csv"));
        window.Button("log")->click();
        QVERIFY(window.StartPoll());
        QTRY_VERIFY_WITH_TIMEOUT(window.Label("logStatus").startsWith(QStringLiteral("記錄停止：")), 20000);
        const QString failure = window.Label("logStatus");
        QVERIFY2(failure.contains(shell.chosenFile), qPrintable(failure));

        const QByteArray logged = ReadTestFile(shell.chosenFile);
        QVERIFY(logged.size() > 4096);
        QVERIFY2(logged.endsWith('\n'), logged.right(40).constData());
        const QList<QByteArray> lines = logged.chopped(1).split('\n');
        QCOMPARE(lines.first(), QByteArray("time,1/03/100,1/03/101,1/03/102"));
        for (const QByteArray& line : lines.mid(1))
            QVERIFY2(line.count(',') == 3 && line.endsWith(",1000,200,0"), line.constData());

        window.Button("poll")->click();
        QCOMPARE(window.Label("logStatus"), failure);
        QCOMPARE(window.Button("log")->text(), QStringLiteral("記錄到檔案…"));
        window.master->close();
        window.master->show();
        QCOMPARE(window.Label("logStatus"), failure);
        window.Button("connect")->click();
        QVERIFY(window.StartPoll());
        QTRY_VERIFY(window.Requests() >= 3);
        QCOMPARE(ReadTestFile(shell.chosenFile), logged);
    }

    // Closed, the window polls nothing and lets its port go; opened again it
    // starts unconnected.
    void closingLetsThePortGo()
    {
        PollingWindow window(PollRow{1, kReadHoldingRegisters, 100, 1, ValueFormat::Unsigned, false});
        QVERIFY(window.StartPoll());
        QTRY_VERIFY(window.Requests() >= 2);
        window.master->close();
        QVERIFY(!window.master->Polling());
        QVERIFY(!window.master->Connected());
        ModbusMaster other;
        ModbusLink link;
        link.port = 3;
        // Held by the window, the port would not open.
        QTRY_COMPARE(other.Open(link), 0);
        other.Close();
        window.master->show();
        QVERIFY(!window.master->Connected());
        QVERIFY(window.master->findChild<QPushButton*>(QStringLiteral("connect"))->isEnabled());
    }

    // What the window held comes back in the next one, also a row it cannot
    // poll (a function it does not list, a count that is no number), which
    // says why.
    void keepsItsSetupBetweenRuns()
    {
        PollSetup setup;
        setup.periodMs = 750;
        setup.rows = {{5, 4, 10, 4, ValueFormat::FloatCdab, true}, {2, 7, 0, 1, ValueFormat::Hex, false},
                      {3, 1, 20, 16, ValueFormat::Unsigned, false}};
        {
            CModbusMasterDlg master;
            master.ShowSetup(setup);
            auto* rows = master.findChild<QTableWidget*>(QStringLiteral("rows"));
            QVERIFY(rows->item(1, CModbusMasterDlg::kRowStatus)->text().contains(QStringLiteral("功能必須是")));
            rows->item(2, CModbusMasterDlg::kCount)->setText(QStringLiteral("1O"));
            setup.rows[2].count = 1;
        }
        CModbusMasterDlg again;
        QCOMPARE(again.Setup().periodMs, 750);
        QCOMPARE(again.Setup().rows, setup.rows);
    }

    // A settings file that cannot be read is set aside whole, with a word in
    // the window, which starts from the defaults and keeps its setup anew.
    void setsADamagedSettingsFileAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not a settings file") << QByteArray("[modbusMaster\n\x01\xff garbage\n");
        QTest::newRow("no setup in it") << QByteArray("[modbusMaster]\nsetup={\"rows\": 7}\n");
    }
    void setsADamagedSettingsFileAside()
    {
        QFETCH(QByteArray, content);
        const QString path = ProgramSettings::FileName();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(content);
        }
        PollSetup setup;
        {
            CModbusMasterDlg master;
            const QString status = master.findChild<QLabel*>(QStringLiteral("status"))->text();
            QVERIFY2(status.contains(QStringLiteral("無法讀取")), qPrintable(status));
            QCOMPARE(master.Setup().rows, QList<PollRow>{PollRow{}});
            const QStringList aside = QFileInfo(path).dir().entryList({QFileInfo(path).fileName() + QStringLiteral(".damaged-*")});
            QCOMPARE(aside.size(), 1);
            const QString kept = QFileInfo(path).dir().filePath(aside.first());
            QVERIFY2(status.contains(kept), qPrintable(status));
            QCOMPARE(ReadTestFile(kept), content);
            QVERIFY(QFile::remove(kept));
            setup = master.Setup();
            setup.periodMs = 321;
            master.ShowSetup(setup);
        }
        CModbusMasterDlg again;
        QCOMPARE(again.Setup(), setup);
        QVERIFY(!again.findChild<QLabel*>(QStringLiteral("status"))->text().contains(QStringLiteral("無法讀取")));
    }
};

KORVANT_TEST_MAIN(TestModbusMasterWindow)
#include "tst_modbus_master_window.moc"
