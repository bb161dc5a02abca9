/*
 * Checks both directions between the window and the drive: commands going out and reply blocks
 * coming back to the pages. Commands enter through SendCommand, the send box or auto send; the
 * peer's Received gives their bytes and order, and the sent label their byte count. For replies a
 * test sets TIMER_REPLY_BLOCK, whose ticks look for a block in braces among the received bytes and
 * hand it to the page of the current tab, where StoredBlock shows it. Most effects come through
 * the event loop, so they are polled with a time limit.
 */
#include "app/CEditStrHex.h"
#include "core/Dialogue.h"
#include "pages/CTabPage.h"
#include "platform/TabControl.h"
#include "platform/TimerHost.h"
#include "resources/ControlIds.h"

#include "TerminalFixture.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace ids::mainwin;

namespace {

// Pages are found by object name, a number written as text. An unknown one gives null, so pass
// only the id of a page the dialog has made.
CTabPage* Page(const CPELRIXDlg& dialog, const char* id)
{
    return dialog.findChild<CTabPage*>(QString::fromLatin1(id));
}

}  // namespace

class TestCommandChannel : public QObject {
    Q_OBJECT

private slots:
    void burstOfCommandsArrivesWholeAndInOrder()
    {
        TerminalFixture terminal;
        QByteArray expected;
        for (int i = 0; i < 500; ++i) {
            // The number runs through PN1 to PN82 and starts over, but the value keeps growing: i
            // = 0 gives PN1=0 and i = 82 gives PN1=574. No two commands are alike, so a lost,
            // repeated or swapped one shows in the comparison.
            const QString command = QString::asprintf("PN%d=%d\r\n", i % 82 + 1, i * 7);
            terminal.dialog->SendCommand(command);
            expected += command.toLatin1();
        }
        QVERIFY(terminal.peer.WaitForReceived(expected.size(), 10000));
        QCOMPARE(terminal.peer.Received(), expected);
        QTRY_COMPARE(terminal.Item<QLabel>(kSentCount)->text(), QStringLiteral("已發送 : %1").arg(expected.size()));
    }

    // A page's command goes out once and is counted; what the user has in
    // the send box, and its mode, stay as they were.
    void commandLeavesTheSendBoxAsTheUserLeftIt()
    {
        TerminalFixture terminal;
        CEditStrHex* sendBox = terminal.Item<CEditStrHex>(kSendBox);
        terminal.Item<QRadioButton>(kSendHex)->click();
        sendBox->SetWindowText(QStringLiteral("01-02"));
        terminal.Item<QPushButton>(kSend)->click();
        // Different from what was just sent, so a command that went through the box, or a second
        // sending of the box, would be noticed.
        sendBox->SetWindowText(QStringLiteral("0A-0B"));
        QTRY_COMPARE(terminal.Item<QLabel>(kSentCount)->text(), QStringLiteral("已發送 : 2"));

        terminal.dialog->SendCommand(QStringLiteral("HON\r\n"));
        QVERIFY(terminal.Item<QRadioButton>(kSendHex)->isChecked());
        QVERIFY(sendBox->HexInput());
        QCOMPARE(sendBox->WindowText(), QStringLiteral("0A-0B"));
        // The count is in bytes: 2 from the hex text 01-02, which gets no line end, and 5 from HON
        // with its CR LF.
        QTRY_COMPARE(terminal.Item<QLabel>(kSentCount)->text(), QStringLiteral("已發送 : 7"));
        QVERIFY(terminal.peer.WaitForReceived(7, 5000));
        // The escape \x02 ends at H because H is no hex digit; a command beginning with A to F
        // would be swallowed by it.
        QCOMPARE(terminal.peer.Received(), QByteArray("\x01\x02HON\r\n"));
    }

    void commandGoesOutOnceBesideAutoSend()
    {
        TerminalFixture terminal;
        terminal.Item<QLineEdit>(kAutoSendPeriod)->setText(QStringLiteral("50"));
        terminal.Item<CEditStrHex>(kSendBox)->SetWindowText(QStringLiteral("P"));
        terminal.Item<QCheckBox>(kAutoSend)->click();
        // In text mode P goes out with CR LF, 3 bytes a round. Two full rounds prove that auto
        // send is running before the command comes in between.
        QTRY_VERIFY(terminal.peer.Received().size() >= 2 * 3);
        terminal.dialog->SendCommand(QStringLiteral("STOP\r\n"));
        // A whole round right after the command shows that auto send goes on and that neither text
        // was cut into the other.
        QTRY_VERIFY(terminal.peer.Received().contains("STOP\r\nP\r\n"));
        terminal.Item<QCheckBox>(kAutoSend)->click();
        QCOMPARE(terminal.Item<CEditStrHex>(kSendBox)->WindowText(), QStringLiteral("P"));
        const QByteArray sent = terminal.peer.Received();
        QCOMPARE(sent.count("STOP\r\n"), 1);
        const QByteArray autoSent = QByteArray(sent).replace("STOP\r\n", "");
        // Without the command only whole rounds may remain. The division rounds down, so a stray
        // byte fails too: 10 bytes would be compared with 9.
        QCOMPARE(autoSent, QByteArray("P\r\n").repeated(autoSent.size() / 3));
    }

    void commandWithThePortClosedSendsNothing()
    {
        TerminalFixture terminal;
        terminal.Item<CEditStrHex>(kSendBox)->SetWindowText(QStringLiteral("typed"));
        // The fixture starts with the port open, so one click closes it.
        terminal.Item<QPushButton>(kOpenClose)->click();
        terminal.dialog->SendCommand(QStringLiteral("HON\r\n"));
        QCOMPARE(terminal.Item<CEditStrHex>(kSendBox)->WindowText(), QStringLiteral("typed"));
        QCOMPARE(terminal.Item<QLabel>(kSentCount)->text(), QStringLiteral("已發送 : 0"));
        // That nothing arrives cannot be polled for, so stray bytes get a fixed time to turn up.
        QTest::qWait(100);
        QVERIFY(terminal.peer.Received().isEmpty());
    }

    // While a dialogue waits on its own thread, the window keeps taking what
    // arrives.
    void aWaitingDialogueLeavesTheViewFilling()
    {
        TerminalFixture terminal;
        Session& session = terminal.dialog->DriveSession();
        // Fires from the event loop that the comparison below keeps running, about 100 ms into a
        // wait of 500 ms for a text that never comes, so the bytes fall inside the dialogue.
        QTimer::singleShot(100, [&] { terminal.peer.Send("streaming\r\n"); });
        QVERIFY(terminal.dialog->StartDialogue(DialogueKind::VersionQuery, [&session](DialogueHost& host) {
            Dialogue(session, host).Await("never", 500);
            return DialogueEnding::Unconfirmed;
        }));
        QTRY_COMPARE(terminal.Item<QWidget>(kReceiveView)->property("plainText").toString(), QStringLiteral("streaming\r\n"));
        QCOMPARE(terminal.Item<QLabel>(kReceivedCount)->text(), QStringLiteral("已接收 : 11"));
        // Without this check the view might have filled only after the dialogue was over.
        QVERIFY(terminal.dialog->DialogueRunning());
        // The dialogue's thread uses the session by reference, so the test waits for its end
        // before the fixture goes.
        QTRY_VERIFY(!terminal.dialog->Busy());
    }

    void replyBlockInTwoPiecesIsDeliveredWhole()
    {
        TerminalFixture terminal;
        terminal.Item<TabControl>(kTabs)->setCurrentIndex(0);
        CTabPage* motion = Page(*terminal.dialog, "104");
        auto* timers = terminal.dialog->findChild<TimerHost*>();
        terminal.dialog->SetTimer(CPELRIXDlg::TIMER_REPLY_BLOCK, 100);
        terminal.peer.Send("{\r\nPN10=15");
        // Long enough for several ticks at 100 ms. Each sees a block without its closing brace,
        // cut inside the number: delivered now, it would read 15 and not 1500. The timer must keep
        // running for the rest.
        QTest::qWait(350);
        QVERIFY(motion->StoredBlock().isEmpty());
        QVERIFY(timers->IsTimerRunning(CPELRIXDlg::TIMER_REPLY_BLOCK));
        terminal.peer.Send("00\r\n}\r\n");
        // The stored block ends at the brace; the CR LF after it is not part of it.
        QTRY_COMPARE(motion->StoredBlock(), QStringLiteral("{\r\nPN10=1500\r\n}"));
        QVERIFY(!timers->IsTimerRunning(CPELRIXDlg::TIMER_REPLY_BLOCK));
    }

    void replyBlockGoesToThePageOfTheCurrentTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("page");
        QTest::newRow("parameter page") << 1 << "105";
        QTest::newRow("parameter page 2") << 2 << "108";
        QTest::newRow("motor model page") << 3 << "106";
        QTest::newRow("Modbus page: nobody") << 4 << "";
    }
    void replyBlockGoesToThePageOfTheCurrentTab()
    {
        QFETCH(int, tab);
        QFETCH(QString, page);
        TerminalFixture terminal;
        terminal.Item<TabControl>(kTabs)->setCurrentIndex(tab);
        terminal.peer.Send("{\r\nPN1=00120\r\n}\r\n");
        // The whole block is in before the timer is set, so the first tick can already find it.
        QTRY_VERIFY(terminal.Item<QWidget>(kReceiveView)->property("plainText").toString().endsWith(u'\n'));
        terminal.dialog->SetTimer(CPELRIXDlg::TIMER_REPLY_BLOCK, 100);
        // The timer must also stop on the Modbus tab, where no page takes the block.
        QTRY_VERIFY(!terminal.dialog->findChild<TimerHost*>()->IsTimerRunning(CPELRIXDlg::TIMER_REPLY_BLOCK));
        // Each page is checked, not just the expected one: for tab 1, 105 must hold a block and
        // the other four must be empty.
        for (const char* id : {"104", "105", "106", "107", "108"})
            QCOMPARE(Page(*terminal.dialog, id)->StoredBlock().isEmpty(), page != QLatin1String(id));
    }

    // The block is read from the received bytes, not from the view's text.
    void hexDisplayDeliversTheBlock()
    {
        TerminalFixture terminal;
        terminal.Item<TabControl>(kTabs)->setCurrentIndex(0);
        // The view now shows 7B-0D-0A- and so on, with no brace in it to search for.
        terminal.Item<QRadioButton>(kReceiveHex)->click();
        terminal.dialog->SetTimer(CPELRIXDlg::TIMER_REPLY_BLOCK, 100);
        terminal.peer.Send("{\r\nPN10=1500\r\n}\r\n");
        QTRY_COMPARE(Page(*terminal.dialog, "104")->StoredBlock(), QStringLiteral("{\r\nPN10=1500\r\n}"));
        QVERIFY(!terminal.dialog->findChild<TimerHost*>()->IsTimerRunning(CPELRIXDlg::TIMER_REPLY_BLOCK));
    }

    void captureStopsWhenThePortIsClosed()
    {
        TerminalFixture terminal;
        terminal.Item<QPushButton>(kOpenClose)->click();
        // Set after the port is closed, so closing cannot be what stops it: a tick has to notice
        // the closed port and end the capture.
        terminal.dialog->SetTimer(CPELRIXDlg::TIMER_REPLY_BLOCK, 100);
        QTRY_VERIFY(!terminal.dialog->findChild<TimerHost*>()->IsTimerRunning(CPELRIXDlg::TIMER_REPLY_BLOCK));
    }
};

KORVANT_TEST_MAIN(TestCommandChannel)
#include "tst_command_channel.moc"
