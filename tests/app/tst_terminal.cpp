/*
 * Works the main dialogue's controls as a user would, with a peer at the far end of the line that
 * sends bytes to the window and records what reaches it. A test that needs the window builds its
 * own fixture, so no mode, text or count carries over to the next; two tests of layout and
 * trimming feed a bare receive view directly instead. Bytes take time to cross the line, so
 * results that depend on them are polled, while the effect of a click on the window itself is
 * mostly compared at once. Where the claim is that nothing happens, the test waits a fixed time
 * first, since an immediate check would pass too early.
 */
#include "app/CEditStrHex.h"
#include "app/CReceiveView.h"
#include "resources/ControlIds.h"

#include "TerminalFixture.h"
#include "TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <thread>

using namespace ids::mainwin;

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table first,
// and its partner then runs once per row with the columns fetched by name, so a column's name and
// type must agree in both.
class TestTerminal : public QObject {
    Q_OBJECT

private slots:
    void showsReceivedBytesAsTextOrHex_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        // In hex a byte becomes two upper-case digits and a hyphen, the last byte included, so
        // four bytes give 12 characters. Later tests rely on this factor of three.
        QTest::newRow("OK CR LF") << QByteArray("OK\r\n") << "OK\r\n" << "4F-4B-0D-0A-";
        // A byte above 0x7F shows as the character of the same code. Read as UTF-8, a lone 0xB0
        // would be an invalid sequence.
        QTest::newRow("0xB0") << QByteArray("\xB0") << QString(QChar(0xB0)) << "B0-";
        // The length is given because a QByteArray made from the bare literal would end at the
        // NUL. The view shows U+2400 in its place, so the text still has one character per byte,
        // while hex shows the real 00.
        QTest::newRow("NUL keeps its place") << QByteArray("\0A", 2) << QString(QChar(0x2400)) + u'A' << "00-41-";
    }
    void showsReceivedBytesAsTextOrHex()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, hex);
        TerminalFixture terminal;
        CReceiveView* view = terminal.Item<CReceiveView>(kReceiveView);
        auto* count = terminal.Item<QLabel>(kReceivedCount);
        // Before the first byte the label has a wording of its own, which differs from the one
        // used once bytes have been counted.
        QCOMPARE(count->text(), QStringLiteral("接收 : 0"));

        terminal.peer.Send(bytes);
        QTRY_COMPARE(view->toPlainText(), text);
        // Compared without retrying: by the time the text is in the view, the count must be up to
        // date as well.
        QCOMPARE(count->text(), QStringLiteral("已接收 : %1").arg(bytes.size()));

        // Nothing is sent from here on, so both displays have to be made from the bytes already
        // held. The NUL row would show a view that converted its own text instead: U+2400 would
        // not turn back into 00.
        terminal.Item<QRadioButton>(kReceiveHex)->click();
        QTRY_COMPARE(view->toPlainText(), hex);
        terminal.Item<QRadioButton>(kReceiveAsc)->click();
        QTRY_COMPARE(view->toPlainText(), text);
        QCOMPARE(count->text(), QStringLiteral("已接收 : %1").arg(bytes.size()));
    }

    void clearingKeepsTheCountUntilNewBytes()
    {
        TerminalFixture terminal;
        auto* count = terminal.Item<QLabel>(kReceivedCount);
        terminal.peer.Send("abc");
        QTRY_COMPARE(count->text(), QStringLiteral("已接收 : 3"));
        terminal.Item<QPushButton>(kClearReceived)->click();
        // The click empties the buffer and the view before it returns, so neither check retries.
        QCOMPARE(terminal.dialog->Received().Size(), 0);
        QCOMPARE(terminal.Item<CReceiveView>(kReceiveView)->TextLength(), 0);
        // Leaves time for refreshes to run; one that recounted the emptied buffer would replace
        // the 3.
        QTest::qWait(100);
        QCOMPARE(count->text(), QStringLiteral("已接收 : 3"));
        // The count starts again from the clearing, so one more byte gives 1 and not 4.
        terminal.peer.Send("x");
        QTRY_COMPARE(count->text(), QStringLiteral("已接收 : 1"));
        QCOMPARE(terminal.Item<CReceiveView>(kReceiveView)->toPlainText(), QStringLiteral("x"));
    }

    // The received bytes emptied by someone else (a dialogue on a thread of
    // its own): at its next refresh the view empties too and shows what came
    // after, counted and laid out from the emptying on, and nothing it never
    // took from before it.
    void followsAnEmptyingItDidNotMake_data()
    {
        QTest::addColumn<QByteArray>("unseen");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new bytes after it") << QByteArray() << QByteArray(200, 'x');
        QTest::newRow("nothing after it") << QByteArray() << QByteArray();
        QTest::newRow("bytes it never took before it") << QByteArray("gone") << QByteArray(200, 'x');
    }
    void followsAnEmptyingItDidNotMake()
    {
        QFETCH(QByteArray, unseen);
        QFETCH(QByteArray, after);
        TerminalFixture terminal;
        CReceiveView* view = terminal.Item<CReceiveView>(kReceiveView);
        auto* count = terminal.Item<QLabel>(kReceivedCount);
        terminal.peer.Send("older\r\n");
        QTRY_COMPARE(count->text(), QStringLiteral("已接收 : 7"));
        ReceivedBytes& received = terminal.dialog->Received();
        // The test does not return to its event loop between here and the polling below, so a
        // refresh run by that loop cannot pick up these bytes before they are cleared.
        received.Append(unseen);
        // The join makes sure the emptying is over before the next append. Without it the new
        // bytes could be cleared too and the expected text would depend on timing.
        std::thread([&] { received.Clear(); }).join();
        received.Append(after);
        QTRY_COMPARE(view->toPlainText(), QString::fromLatin1(after));
        QCOMPARE(view->BytesBegin(), received.EmptiedAt());
        // With 200 new bytes the count is 200, not 207 or 211. With none it keeps the 7 from
        // before, just as it does after the clear button.
        QCOMPARE(count->text(), QStringLiteral("已接收 : %1").arg(after.isEmpty() ? 7 : after.size()));
        terminal.Item<QRadioButton>(kReceiveHex)->click();
        // 200 bytes make 600 characters of hex, and an empty view stays at 0.
        QCOMPARE(view->TextLength(), 3 * after.size());
        if (!after.isEmpty()) {
            // With at least three rows, the first two are both full, as only the last may be
            // short. All bytes are 'x', so full rows read the same; a layout still counting from
            // before the emptying could leave the first row shorter.
            QVERIFY(view->LineCount() > 2);
            QCOMPARE(view->LineText(0), view->LineText(1));  // the first row whole
        }
    }

    // The gutter shows when the first byte of each shown line was read; a
    // line that begins inside a run of bytes takes that run's time. Bytes
    // "ab\r\ncd\r\nef", in runs read at 1000 ms (from byte 0) and 2500 ms
    // (from byte 5).
    void stampsEachLineWithItsFirstByte()
    {
        CReceiveView view(nullptr);
        // Wide enough for the four-character text lines, but too narrow for the 30 characters that
        // the ten bytes take in hex, so the hex display has to wrap.
        view.resize(view.fontMetrics().horizontalAdvance(u'W') * 14, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.SetStampsShown(true);
        // One second before nine o'clock, so the two runs are stamped 09:00:00.000 and
        // 09:00:01.500 and the first crosses the hour. Base and stamps both use local time, which
        // makes the result independent of the time zone.
        const qint64 base = QDateTime(QDate(2026, 12, 15), QTime(8, 59, 59)).toMSecsSinceEpoch();
        const auto stamp = [&](qint64 byte) {
            return QDateTime::fromMSecsSinceEpoch(base + (byte < 5 ? 1000 : 2500)).toString(u"hh:mm:ss.zzz");
        };
        // An arrival pairs the position of a run's first byte with the time it was read, and the
        // run lasts until the next arrival's position.
        const ReceivedBytes::Arrival arrivals[] = {{0, base + 1000}, {5, base + 2500}};
        view.AppendBytes("ab\r\ncd\r\nef", arrivals);
        QCOMPARE(view.toPlainText(), QStringLiteral("ab\r\ncd\r\nef"));
        QCOMPARE(view.LineCount(), 3);
        // The lines begin at bytes 0, 4 and 8. The second is the telling one: its 'c' is byte 4,
        // the last of the first run, so the line takes that run's time although "d\r\n" came
        // later.
        for (const auto& [line, firstByte] : {std::pair{0, 0}, std::pair{1, 4}, std::pair{2, 8}})
            QCOMPARE(view.LineStamp(line), stamp(firstByte));

        // In hex display each row of groups, whatever the width makes of them.
        view.SetHexDisplay(true);
        QCOMPARE(view.toPlainText(), QStringLiteral("61-62-0D-0A-63-64-0D-0A-65-66-"));
        QVERIFY(view.LineCount() > 1);
        qint64 firstByte = 0;
        for (qint64 line = 0; line < view.LineCount(); ++line) {
            QCOMPARE(view.LineStamp(line), stamp(firstByte));
            // Three characters stand for one byte, so a third of the row's length is the number of
            // bytes in it, and the sum is where the next row begins.
            firstByte += view.LineText(line).size() / 3;
        }
        // The rows together must cover the ten bytes once, with none lost or repeated at a wrap.
        QCOMPARE(firstByte, 10);

        // Text set directly has no arrival times, so its line has an empty stamp rather than one
        // left over from the earlier bytes.
        view.setPlainText(QStringLiteral("set\r\ntext"));
        QCOMPARE(view.LineStamp(0), QString());
    }

    // Past its limit the view drops whole lines from the front: what stays
    // is the newest text, a line at its start, and the positions still count
    // every byte.
    void keepsTheNewestWholeLinesUnderItsLimit_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("CR LF lines") << QByteArray("line of text\r\n");
        // One byte per line gives the most lines a given number of bytes can hold, so up to 65536
        // of them fit under the limit, against some 4681 of the 14-byte lines.
        QTest::newRow("bare line feeds") << QByteArray("\n");
    }
    void keepsTheNewestWholeLinesUnderItsLimit()
    {
        QFETCH(QByteArray, line);
        CReceiveView view(nullptr);
        view.resize(400, 200);
        constexpr qint64 kLimit = 64 * 1024;
        view.SetLimit(kLimit);
        // Four times the limit, rounded down to whole lines: 262144 / 14 gives 18724 lines, or
        // 262136 bytes. The view therefore has to trim more than once.
        const QByteArray stream = line.repeated(qsizetype(4 * kLimit / line.size()));
        // 1000 is not a multiple of 14, so most appends end in the middle of a line and the view
        // must join the pieces. The last piece is shorter, hence the minimum.
        for (qsizetype from = 0; from < stream.size(); from += 1000)
            view.AppendBytes(QByteArrayView(stream).sliced(from, std::min<qsizetype>(1000, stream.size() - from)));
        QCOMPARE(view.BytesEnd(), stream.size());
        QVERIFY(view.BytesBegin() > 0);
        QVERIFY(view.BytesEnd() - view.BytesBegin() <= kLimit);
        // Trimming may go below the limit but not below half of it, so between 32768 and 65536
        // bytes remain.
        QVERIFY(view.BytesEnd() - view.BytesBegin() >= kLimit / 2);
        // Positions count from the start of the stream, so a multiple of the line's length is the
        // start of a line.
        QCOMPARE(view.BytesBegin() % line.size(), 0);
        QCOMPARE(view.toPlainText(), QString::fromLatin1(stream.last(view.BytesEnd() - view.BytesBegin())));
        view.SetHexDisplay(true);
        QCOMPARE(view.TextLength(), 3 * (view.BytesEnd() - view.BytesBegin()));
        // The separator given to toHex goes between bytes only, so the hyphen after the last one
        // is added by hand.
        QVERIFY(view.toPlainText().startsWith(QString::fromLatin1(line.toHex('-').toUpper() + '-')));
    }

    // A long session in a small view: the count names every byte received,
    // the view and the buffer keep only the newest lines, and switching the
    // display shows those same bytes.
    void aBoundedViewCountsEveryByte()
    {
        TerminalFixture terminal;
        constexpr qint64 kLimit = 16 * 1024;
        terminal.dialog->SetViewLimit(kLimit);
        CReceiveView* view = terminal.Item<CReceiveView>(kReceiveView);
        QByteArray stream;
        // A line has 5 digits, 11 characters of filler and CR LF, 18 bytes in all. The stream is
        // 180000 bytes, about eleven times the limit, and the numbers tell which lines were kept.
        for (int i = 0; i < 10000; ++i)
            stream += QByteArray::number(i).rightJustified(5, '0') + " 0123456789\r\n";
        terminal.peer.Send(stream);
        // The count is the sign that the whole stream has been taken in; it gets 20 seconds
        // because of the stream's length.
        QTRY_COMPARE_WITH_TIMEOUT(terminal.Item<QLabel>(kReceivedCount)->text(),
                                  QStringLiteral("已接收 : %1").arg(stream.size()), 20000);
        const QString kept = view->toPlainText();
        QVERIFY(kept.size() <= kLimit);
        QVERIFY(kept.startsWith(u'0') && kept.endsWith(QStringLiteral("09999 0123456789\r\n")));
        // What is left must be an unbroken end of the stream, so a gap anywhere in the kept lines
        // fails here.
        QVERIFY(QString::fromLatin1(stream).endsWith(kept));
        // Polled, as the buffer need not be down to the limit at the moment the view is.
        QTRY_VERIFY(terminal.dialog->Received().Size() <= kLimit);

        terminal.Item<QRadioButton>(kReceiveHex)->click();
        // The stream is plain ASCII, one character per byte, so the length of the kept text is
        // also its number of bytes.
        QCOMPARE(view->TextLength(), 3 * kept.size());
        terminal.Item<QRadioButton>(kReceiveAsc)->click();
        QCOMPARE(view->toPlainText(), kept);
        QCOMPARE(terminal.Item<QLabel>(kReceivedCount)->text(), QStringLiteral("已接收 : %1").arg(stream.size()));
    }

    // The menu's toggle shows the gutter; the text stays the bytes alone.
    void stampsShowWhenEachLineArrived()
    {
        TerminalFixture terminal;
        CReceiveView* view = terminal.Item<CReceiveView>(kReceiveView);
        // The action is looked up by its object name, which is a number written as text.
        auto* stamps = terminal.dialog->findChild<QAction*>(QStringLiteral("32910"));
        QVERIFY(stamps && stamps->isCheckable() && !stamps->isChecked());
        stamps->trigger();
        QVERIFY(view->StampsShown());
        // Taken before the bytes are sent and set a millisecond back, to leave room for rounding.
        // Together with the time taken after they are shown, it brackets the moment of arrival.
        const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
        terminal.peer.Send("OK\r\n");
        QTRY_COMPARE(view->toPlainText(), QStringLiteral("OK\r\n"));
        const QDateTime after = QDateTime::currentDateTime();
        const QTime stamp = QTime::fromString(view->LineStamp(0), u"hh:mm:ss.zzz");
        QVERIFY2(stamp >= before.time() && stamp <= after.time(), qPrintable(view->LineStamp(0)));
        stamps->trigger();
        QVERIFY(!view->StampsShown());
    }

    void sendsText_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QByteArray>("line");
        // A missing line end is added, while the next row shows that one already there is not
        // doubled: both send five bytes.
        QTest::newRow("command") << "ULC" << QByteArray("ULC\r\n");
        QTest::newRow("command with its line end") << "ULC\r\n" << QByteArray("ULC\r\n");
        QTest::newRow("one character") << "A" << QByteArray("A\r\n");
        QTest::newRow("two lines") << "MD=5\r\nDF" << QByteArray("MD=5\r\nDF\r\n");
        // A character is cut to its low byte and not encoded: U+4E2D goes out as 0x2D, one byte
        // instead of the three it has in UTF-8.
        QTest::newRow("low eight bits") << QString::fromUtf8("中") << QByteArray("\x2D\r\n");
        // A CR without LF does not count as a line end. It stays where it is, and CR LF is still
        // added after the b.
        QTest::newRow("lone CR kept") << "a\rb" << QByteArray("a\rb\r\n");
    }
    void sendsText()
    {
        QFETCH(QString, box);
        QFETCH(QByteArray, line);
        TerminalFixture terminal;
        CEditStrHex* sendBox = terminal.Item<CEditStrHex>(kSendBox);
        sendBox->SetWindowText(box);
        terminal.Item<QPushButton>(kSend)->click();
        QVERIFY(terminal.peer.WaitForReceived(line.size(), 5000));
        // The wait above ends as soon as enough bytes are there. This pause lets surplus ones
        // arrive, so that the exact comparison can catch them.
        QTest::qWait(50);
        QCOMPARE(terminal.peer.Received(), line);
        QTRY_COMPARE(terminal.Item<QLabel>(kSentCount)->text(), QStringLiteral("已發送 : %1").arg(line.size()));
        QVERIFY(sendBox->WindowText().isEmpty());
    }

    void emptyBoxSendsNothing()
    {
        TerminalFixture terminal;
        // The label is given a text of its own so that the check proves the click rewrote it, and
        // not that it happened to read 0 already.
        terminal.Item<QLabel>(kSentCount)->setText(QStringLiteral("stale"));
        terminal.Item<QPushButton>(kSend)->click();
        QCOMPARE(terminal.Item<QLabel>(kSentCount)->text(), QStringLiteral("已發送 : 0"));
        QTest::qWait(100);
        QVERIFY(terminal.peer.Received().isEmpty());
    }

    void sendsHexBytes()
    {
        TerminalFixture terminal;
        CEditStrHex* sendBox = terminal.Item<CEditStrHex>(kSendBox);
        terminal.Item<QRadioButton>(kSendHex)->click();
        sendBox->SetWindowText(QStringLiteral("01-03-00-00-00-01"));
        terminal.Item<QPushButton>(kSend)->click();
        // The second send has lower-case digits and other bytes than the first. The expected eight
        // bytes are the 6 and 2 of the two sends with nothing between or after them, as hex mode
        // adds no line end.
        sendBox->SetWindowText(QStringLiteral("0a-ff"));
        terminal.Item<QPushButton>(kSend)->click();
        QVERIFY(terminal.peer.WaitForReceived(8, 5000));
        QCOMPARE(terminal.peer.Received(), QByteArray::fromHex("0103000000010aff"));
        QTRY_COMPARE(terminal.Item<QLabel>(kSentCount)->text(), QStringLiteral("已發送 : 8"));
    }

    void longSendGoesOutWholeAndCountsEveryByte()
    {
        TerminalFixture terminal;
        // 1498 characters and the added CR LF make 1500 bytes.
        const QString text = QString(1498, u'x');
        terminal.Item<CEditStrHex>(kSendBox)->SetWindowText(text);
        terminal.Item<QPushButton>(kSend)->click();
        QVERIFY(terminal.peer.WaitForReceived(1500, 5000));
        QCOMPARE(terminal.peer.Received(), text.toLatin1() + "\r\n");
        QTRY_COMPARE(terminal.Item<QLabel>(kSentCount)->text(), QStringLiteral("已發送 : 1500"));
    }

    void switchingModesConvertsTheBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("back");
        QTest::newRow("AB") << "AB" << "41-42-" << "AB";
        QTest::newRow("a command") << "ULC\r\n" << "55-4C-43-0D-0A-" << "ULC\r\n";
        // A character above 0xFF becomes one group of four digits, and this does not convert back:
        // the return gives two characters, 0x4E and 0xC6.
        QTest::newRow("wide character") << QString::fromUtf8("中") << "4E2D-" << QString(QChar(0x4E)) + QChar(0xC6);
    }
    void switchingModesConvertsTheBox()
    {
        QFETCH(QString, text);
        QFETCH(QString, hex);
        QFETCH(QString, back);
        TerminalFixture terminal;
        CEditStrHex* sendBox = terminal.Item<CEditStrHex>(kSendBox);
        auto* crc = terminal.Item<QCheckBox>(kAddCrc);
        sendBox->SetWindowText(text);
        terminal.Item<QRadioButton>(kSendHex)->click();
        QCOMPARE(sendBox->WindowText(), hex);
        QVERIFY(sendBox->HexInput());
        QVERIFY(crc->isEnabled());
        // Hex mode enables the CRC box but leaves it hidden, so being enabled does not mean that
        // the user sees it.
        QVERIFY(crc->isHidden());
        terminal.Item<QRadioButton>(kSendHex)->click();  // already hex: nothing changes
        QCOMPARE(sendBox->WindowText(), hex);

        // Checking the box changes the hex text, and going back to text mode must also uncheck and
        // disable it, or the next change to hex would begin with it set.
        crc->click();
        terminal.Item<QRadioButton>(kSendAsc)->click();
        QVERIFY(!sendBox->HexInput());
        QVERIFY(!crc->isEnabled());
        QVERIFY(!crc->isChecked());
        // Only the beginning is compared, since the characters of the CRC added above may follow
        // the converted text.
        QCOMPARE(sendBox->WindowText().left(back.size()), back);
    }

    void typingInHexModeKeepsTheRhythm()
    {
        TerminalFixture terminal;
        CEditStrHex* sendBox = terminal.Item<CEditStrHex>(kSendBox);
        terminal.Item<QRadioButton>(kSendHex)->click();
        sendBox->setFocus();
        // The 3 is refused because a hyphen is due after two digits; G and the space are no hex
        // digits. The hyphen, 4 and a are taken, and the a keeps its case.
        QTest::keyClicks(sendBox, QStringLiteral("123-G 4a"));
        QCOMPARE(sendBox->WindowText(), QStringLiteral("12-4a"));
        QTest::keyClick(sendBox, Qt::Key_Backspace);
        QCOMPARE(sendBox->WindowText(), QStringLiteral("12-4"));
        // The paste shortcut leaves the hex text alone, whatever the clipboard holds.
        QTest::keyClick(sendBox, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(sendBox->WindowText(), QStringLiteral("12-4"));

        terminal.Item<QRadioButton>(kSendAsc)->click();
        // Changing the mode converts what is in the box, so it is emptied before plain typing is
        // tried.
        sendBox->clear();
        QTest::keyClicks(sendBox, QStringLiteral("G z-"));
        QCOMPARE(sendBox->WindowText(), QStringLiteral("G z-"));
    }

    void addCrcAppendsAndRemovesTheCrc_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("withCrc");
        QTest::addColumn<QString>("withoutCrc");
        // 84-0A is the CRC-16 used by Modbus RTU, 0x0A84, with its low byte first.
        QTest::newRow("request") << "01-03-00-00-00-01" << "01-03-00-00-00-01-84-0A" << "01-03-00-00-00-01";
        // The hyphen at the end is used as the separator before the CRC, not doubled. It goes when
        // the CRC is removed, so the box does not return exactly to its first text.
        QTest::newRow("trailing hyphen") << "01-03-" << "01-03-40-21" << "01-03";
    }
    void addCrcAppendsAndRemovesTheCrc()
    {
        QFETCH(QString, text);
        QFETCH(QString, withCrc);
        QFETCH(QString, withoutCrc);
        TerminalFixture terminal;
        CEditStrHex* sendBox = terminal.Item<CEditStrHex>(kSendBox);
        auto* crc = terminal.Item<QCheckBox>(kAddCrc);
        terminal.Item<QRadioButton>(kSendHex)->click();
        sendBox->SetWindowText(text);
        crc->click();
        QCOMPARE(sendBox->WindowText(), withCrc);
        crc->click();
        QCOMPARE(sendBox->WindowText(), withoutCrc);
    }

    void autoSendRepeatsAndKeepsTheBox()
    {
        TerminalFixture terminal;
        CEditStrHex* sendBox = terminal.Item<CEditStrHex>(kSendBox);
        auto* autoSend = terminal.Item<QCheckBox>(kAutoSend);
        terminal.Item<QLineEdit>(kAutoSendPeriod)->setText(QStringLiteral("50"));
        sendBox->SetWindowText(QStringLiteral("P"));
        autoSend->click();
        // Three repeats of "P\r\n", at three bytes each.
        QTRY_VERIFY(terminal.peer.Received().size() >= 3 * 3);
        QCOMPARE(sendBox->WindowText(), QStringLiteral("P"));
        autoSend->click();
        // Lets bytes already on their way arrive before the snapshot. The 200 ms after it are four
        // periods, in which a timer still running would add more.
        QTest::qWait(100);
        const QByteArray sent = terminal.peer.Received();
        QTest::qWait(200);
        QCOMPARE(terminal.peer.Received(), sent);
        // Integer division drops a remainder, so a partial repeat makes the lengths differ and
        // fails too.
        QCOMPARE(sent, QByteArray("P\r\n").repeated(sent.size() / 3));
        QTRY_COMPARE(terminal.Item<QLabel>(kSentCount)->text(), QStringLiteral("已發送 : %1").arg(sent.size()));
    }

    void autoSendWithoutPeriodRunsAtTheShortestPeriod()
    {
        TerminalFixture terminal;
        terminal.Item<QLineEdit>(kAutoSendPeriod)->clear();
        terminal.Item<CEditStrHex>(kSendBox)->SetWindowText(QStringLiteral("P"));
        terminal.Item<QCheckBox>(kAutoSend)->click();
        QTest::qWait(300);  // a period of 0 runs every 10 ms, not at the 1000 ms the edit held before
        terminal.Item<QCheckBox>(kAutoSend)->click();
        // Five repeats are far fewer than 300 ms at 10 ms allows, which leaves room for a slow
        // machine; at 1000 ms there would be none.
        QVERIFY(terminal.peer.WaitForReceived(5 * 3, 2000));
    }

    void closingTheSendButtonStopsAutoSend()
    {
        TerminalFixture terminal;
        terminal.Item<QLineEdit>(kAutoSendPeriod)->setText(QStringLiteral("20"));
        terminal.Item<CEditStrHex>(kSendBox)->SetWindowText(QStringLiteral("P"));
        terminal.Item<QCheckBox>(kAutoSend)->click();
        terminal.Item<QPushButton>(kOpenClose)->click();  // closes the port
        QVERIFY(!terminal.Item<QCheckBox>(kAutoSend)->isChecked());
        QVERIFY(!terminal.Item<QCheckBox>(kAutoSend)->isEnabled());
        // Called directly to get past the button. The text must stay, as a send by hand would have
        // emptied the box.
        terminal.dialog->OnSend();  // the send action does nothing while closed
        QCOMPARE(terminal.Item<CEditStrHex>(kSendBox)->WindowText(), QStringLiteral("P"));
    }

    void enterInTheSendBoxSendsTenMillisecondsLater_data()
    {
        QTest::addColumn<bool>("sendOnEnter");
        QTest::newRow("Enter即發送 checked") << true;
        QTest::newRow("unchecked") << false;
    }
    void enterInTheSendBoxSendsTenMillisecondsLater()
    {
        QFETCH(bool, sendOnEnter);
        TerminalFixture terminal;
        terminal.Item<QCheckBox>(kSendOnEnter)->setChecked(sendOnEnter);
        CEditStrHex* sendBox = terminal.Item<CEditStrHex>(kSendBox);
        terminal.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(terminal.dialog.get()));
        sendBox->setFocus();
        QTest::keyClicks(sendBox, QStringLiteral("AB"));
        QTest::keyClick(sendBox, Qt::Key_Return);
        // Far longer than the ten milliseconds, so a send that is due has happened and one that is
        // not due would show.
        QTest::qWait(200);
        if (sendOnEnter) {
            // The Enter key puts CR LF in the box, as the other branch shows, and the send does
            // not add a second one.
            QCOMPARE(terminal.peer.Received(), QByteArray("AB\r\n"));
            QVERIFY(sendBox->WindowText().isEmpty());
        } else {
            QVERIFY(terminal.peer.Received().isEmpty());
            QCOMPARE(sendBox->WindowText(), QStringLiteral("AB\r\n"));
        }
    }

    void enterInHexModeSendsTheBytesAsTheyStand()
    {
        TerminalFixture terminal;
        CEditStrHex* sendBox = terminal.Item<CEditStrHex>(kSendBox);
        terminal.Item<QRadioButton>(kSendHex)->click();
        terminal.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(terminal.dialog.get()));
        sendBox->setFocus();
        QTest::keyClicks(sendBox, QStringLiteral("4f-4b"));
        QTest::keyClick(sendBox, Qt::Key_Return);
        // 4F and 4B are the letters OK. No line end follows, so Enter itself leaves nothing in
        // what is sent.
        QTRY_COMPARE(terminal.peer.Received(), QByteArray("OK"));
    }

    // Up and Down in the send box bring back what was sent, in text mode.
    void upAndDownBringBackWhatWasSent()
    {
        TerminalFixture terminal;
        CEditStrHex* sendBox = terminal.Item<CEditStrHex>(kSendBox);
        terminal.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(terminal.dialog.get()));
        sendBox->setFocus();
        for (const char* line : {"ULC", "?VER"}) {
            QTest::keyClicks(sendBox, QString::fromLatin1(line));
            QTest::keyClick(sendBox, Qt::Key_Return);
            // The send comes a moment after Enter. Typing on before the box is empty would join
            // the next command to this one.
            QTRY_VERIFY(sendBox->WindowText().isEmpty());
        }
        // An unsent draft. Up goes from the newest sent line to the older one, and the second
        // Down, past the newest, brings the draft back.
        QTest::keyClicks(sendBox, QStringLiteral("HO"));
        QTest::keyClick(sendBox, Qt::Key_Up);
        QCOMPARE(sendBox->WindowText(), QStringLiteral("?VER"));
        QTest::keyClick(sendBox, Qt::Key_Up);
        QCOMPARE(sendBox->WindowText(), QStringLiteral("ULC"));
        QTest::keyClick(sendBox, Qt::Key_Down);
        QTest::keyClick(sendBox, Qt::Key_Down);
        QCOMPARE(sendBox->WindowText(), QStringLiteral("HO"));
        // One Up from the draft gives "?VER" again. Sending a recalled line adds a single line
        // end, as for typed text.
        QTest::keyClick(sendBox, Qt::Key_Up);
        QTest::keyClick(sendBox, Qt::Key_Return);
        QTRY_COMPARE(terminal.peer.Received(), QByteArray("ULC\r\n?VER\r\n?VER\r\n"));

        terminal.Item<QRadioButton>(kSendHex)->click();  // hex input: the arrows only move the caret
        sendBox->SetWindowText(QStringLiteral("01-02"));
        QTest::keyClick(sendBox, Qt::Key_Up);
        QCOMPARE(sendBox->WindowText(), QStringLiteral("01-02"));
    }
};

// A class with Q_OBJECT that is defined in a source file needs the output of moc included in that
// file, after the class; otherwise the test does not link.
KORVANT_TEST_MAIN(TestTerminal)
#include "tst_terminal.moc"
