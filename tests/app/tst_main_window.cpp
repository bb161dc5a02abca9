/*
 * Drives the real main window from outside: a test sets the port map, builds the dialog, works its
 * controls by their ids and checks the status line, the enabled controls and the far end of the
 * line. Pseudo-terminals and a simulated drive stand in for devices, and FakeShell answers for
 * message boxes and file choosers. The port map is shared by the whole process and read when the
 * dialog is built, so UsePorts() comes before the dialog. Bytes, hang-ups and replugs arrive
 * through the event loop, so their effects are waited for with QTRY macros, while effects of a
 * click are compared at once.
 */
#include "app/SessionLogControl.h"
#include "app/CPELRIXDlg.h"
#include "app/ElidingLabel.h"
#include "app/WindowStretch.h"

#include "Version.h"
#include "platform/ComboList.h"
#include "platform/TabControl.h"
#include "platform/TemplateBuilder.h"
#include "resources/ControlIds.h"
#include "serial/CSerialPortBase.h"
#include "serial/PortMap.h"

#include "DebugCapture.h"
#include "FakeShell.h"
#include "PtyPeer.h"
#include "VirtualDrive.h"
#include "TestMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolTip>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace ids::mainwin;

// For the "zones" column of stretchesFromItsDefaultSize_data().
Q_DECLARE_METATYPE(StretchZones)

namespace {

// Finds the text by the control's type, so one call serves labels, buttons, check boxes, lists and
// edits. A control of another type gives an empty string. For the status line this is the whole
// text, even where the label shows it shortened.
QString Text(const CPELRIXDlg& dialog, int id)
{
    QWidget* control = Control(&dialog, id);
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    return {};
}

QStringList Entries(const QComboBox* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

// Takes pairs of name and device, as in "COM12=/dev/pts/3;COM3=/dev/pts/4", and replaces the map
// for the whole process. A dialog already built sees the change only when it lists its ports
// again.
void UsePorts(const QString& setting)
{
    PortMap::Current() = PortMap::FromSettings(setting, {}, nullptr);
}

// Whether another holder has the device's lock.
bool LockedElsewhere(const QString& device)
{
    // O_NOCTTY keeps the terminal from becoming the test's controlling one, which would let its
    // hang-up signal the test process.
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // A flock belongs to the open file, so this fresh descriptor competes with every other holder.
    // LOCK_NB turns waiting into EWOULDBLOCK. If the lock is free it is taken for a moment and
    // given back by the close; a failed open ends in EBADF and counts as not locked.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

// What can be changed only while the port is closed; the open button itself is not among them.
const QList<int> kComGroup{kPortList, kBaudList, kDataBitsList, kStopBitsList, kParityList, kFlowList, kRefresh};

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // The state shared by a new window, a closed port, a failed open and a lost device. A failed
    // check returns from this helper only; the calling test is marked failed but runs on.
    void VerifyClosedState(const CPELRIXDlg& dialog)
    {
        QCOMPARE(Text(dialog, kOpenClose), QStringLiteral("開啟"));
        for (int id : kComGroup)
            QVERIFY2(Control(&dialog, id)->isEnabled(), qPrintable(QString::number(id)));
        QVERIFY(!Control(&dialog, kSend)->isEnabled());
        QVERIFY(!Control(&dialog, kAutoSend)->isEnabled());
        // Disabling the box is not enough: if it stayed checked, the next open would start with
        // auto-send on.
        QVERIFY(!Control<QCheckBox>(&dialog, kAutoSend)->isChecked());
    }

private slots:
    void listsThePortsOfTheMap()
    {
        PtyPeer com12;
        PtyPeer com3;
        UsePorts(QStringLiteral("COM12=%1;COM3=%2").arg(com12.SlavePath(), com3.SlavePath()));
        CPELRIXDlg dialog;
        auto* ports = Control<ComboList>(&dialog, kPortList);
        // The list keeps the setting's order, COM12 before COM3, and does not sort by number.
        QCOMPARE(Entries(ports), (QStringList{"COM12", "COM3"}));
        QCOMPARE(ports->currentText(), QStringLiteral("COM12"));
        QCOMPARE(Text(dialog, kStatus), QStringLiteral("未連線"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("KORVANT設定器 - " KORVANT_VERSION_TEXT));
        // The version macro has to be four numbers with dots; the comparison above would accept
        // whatever text it holds.
        QVERIFY(QRegularExpression(QStringLiteral("^KORVANT設定器 - \\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(dialog.windowTitle())
                    .hasMatch());

        // A refresh lists the ports again and reports in its own words: the status was "未連線" after
        // the start and is "OK!" now.
        Control<QPushButton>(&dialog, kRefresh)->click();
        QCOMPARE(Text(dialog, kStatus), QStringLiteral("OK!"));
        QCOMPARE(Entries(ports), (QStringList{"COM12", "COM3"}));
    }

    void listsOnlyPortsThatExistUpToCom20()
    {
        PtyPeer peer;
        // Both %1 become the same device, so COM21 is left out for its number alone. COM2 has no
        // device, and COM4 names one that exists but is no serial port. Only COM20, the highest
        // number allowed, stays.
        UsePorts(QStringLiteral("COM21=%1;COM20=%1;COM2=/dev/ttyKorvantMissing;COM4=/dev/null").arg(peer.SlavePath()));
        CPELRIXDlg dialog;
        QCOMPARE(Entries(Control<ComboList>(&dialog, kPortList)), QStringList{"COM20"});
    }

    void withoutPortsSaysSo()
    {
        UsePorts(QStringLiteral("COM1=/dev/ttyKorvantMissing"));
        CPELRIXDlg dialog;
        QCOMPARE(Control<ComboList>(&dialog, kPortList)->count(), 0);
        // The start and the refresh button word the same finding differently, so both texts are
        // checked.
        QCOMPARE(Text(dialog, kStatus), QStringLiteral("未找到通訊埠"));
        Control<QPushButton>(&dialog, kRefresh)->click();
        QCOMPARE(Text(dialog, kStatus), QStringLiteral("No COM Found!"));
    }

    void startsWithTheDefaults()
    {
        UsePorts(QStringLiteral("COM1=/dev/ttyKorvantMissing"));
        CPELRIXDlg dialog;
        QCOMPARE(Text(dialog, kBaudList), QStringLiteral("9600"));
        QCOMPARE(Text(dialog, kDataBitsList), QStringLiteral("8"));
        QCOMPARE(Text(dialog, kStopBitsList), QStringLiteral("1"));
        QCOMPARE(Text(dialog, kParityList), QStringLiteral("None"));
        // The backslash is doubled for C++ only; the list shows XOn\XOff.
        QCOMPARE(Text(dialog, kFlowList), QStringLiteral("XOn\\XOff"));
        QCOMPARE(Entries(Control<ComboList>(&dialog, kFlowList)), (QStringList{"None", "XOn\\XOff", "硬體"}));
        QVERIFY(Control<QCheckBox>(&dialog, kSendOnEnter)->isChecked());
        QCOMPARE(Text(dialog, kAutoSendPeriod), QStringLiteral("1000"));
        QVERIFY(Control<QRadioButton>(&dialog, kReceiveAsc)->isChecked());
        QVERIFY(Control<QRadioButton>(&dialog, kSendAsc)->isChecked());
        QVERIFY(!Control<QRadioButton>(&dialog, kReceiveHex)->isChecked());
        QVERIFY(!Control<QRadioButton>(&dialog, kSendHex)->isChecked());
        // isHidden() asks whether the control itself was hidden. isVisible() would be false for
        // every control here, since the window is never shown.
        QVERIFY(Control(&dialog, kAddCrc)->isHidden());
        QCOMPARE(Text(dialog, kSentCount), QStringLiteral("已發送 : 0"));
        QCOMPARE(Text(dialog, kReceivedCount), QStringLiteral("接收 : 0"));
        VerifyClosedState(dialog);

        // The two radio pairs switch separately.
        Control<QRadioButton>(&dialog, kReceiveHex)->click();
        QVERIFY(Control<QRadioButton>(&dialog, kSendAsc)->isChecked());
        QVERIFY(!Control<QRadioButton>(&dialog, kReceiveAsc)->isChecked());
    }

    void opensAndClosesThePort()
    {
        PtyPeer peer;
        UsePorts(QStringLiteral("COM12=%1").arg(peer.SlavePath()));
        CPELRIXDlg dialog;
        auto* openClose = Control<QPushButton>(&dialog, kOpenClose);

        openClose->click();
        QCOMPARE(Text(dialog, kStatus), QStringLiteral("COM12 已開啟"));
        QCOMPARE(openClose->text(), QStringLiteral("關閉"));
        for (int id : kComGroup)
            QVERIFY(!Control(&dialog, id)->isEnabled());
        QVERIFY(Control(&dialog, kSend)->isEnabled());
        QVERIFY(Control(&dialog, kAutoSend)->isEnabled());
        QVERIFY(dialog.SerialPort().IsAlive());
        peer.Send("abc");
        // The bytes arrive by way of the event loop, so the buffer is polled until it holds them.
        QTRY_COMPARE(dialog.Received().CopyFrom(), QByteArray("abc"));

        openClose->click();
        QCOMPARE(Text(dialog, kStatus), QStringLiteral("未連線"));
        VerifyClosedState(dialog);
        QVERIFY(!dialog.SerialPort().IsOpen());
    }

    void opensWithTheChosenLineSettings()
    {
        PtyPeer peer;
        UsePorts(QStringLiteral("COM5=%1").arg(peer.SlavePath()));
        CPELRIXDlg dialog;
        Control<ComboList>(&dialog, kBaudList)->setCurrentText(QStringLiteral("57600"));
        Control<ComboList>(&dialog, kStopBitsList)->setCurrentText(QStringLiteral("2"));
        // Index 2 is "硬體", hardware flow control, which must set CRTSCTS and leave IXON off.
        Control<ComboList>(&dialog, kFlowList)->setCurrentIndex(2);
        Control<QPushButton>(&dialog, kOpenClose)->click();
        // Read back from the terminal itself, so the checks see what the device was given and not
        // what the window shows.
        termios settings = peer.DeviceSettings();
        QCOMPARE(cfgetospeed(&settings), speed_t(B57600));
        QVERIFY(settings.c_cflag & CSTOPB);
        QVERIFY(settings.c_cflag & CRTSCTS);
        QVERIFY(!(settings.c_iflag & IXON));

        // A speed given by the caller (the firmware loader's) also means
        // XON/XOFF, whatever the list shows.
        Control<ComboList>(&dialog, kFlowList)->setCurrentIndex(0);
        // The argument replaces the 57600 chosen in the list. The list now says no flow control,
        // yet the result has to carry XON/XOFF.
        const std::optional<PortSettings> loader = dialog.ChosenPortSettings(38400);
        QVERIFY(loader);
        // The port is still open from the click above; Open() has to bring in the new speed
        // without a close in between.
        QVERIFY(dialog.DriveSession().Open(*loader));
        settings = peer.DeviceSettings();
        QCOMPARE(cfgetospeed(&settings), speed_t(B38400));
        QVERIFY(settings.c_iflag & IXON);
        QVERIFY(!(settings.c_cflag & CRTSCTS));
    }

    void failedOpenChangesOnlyTheStatus_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("missing device") << "missing";
        QTest::newRow("held by another program") << "held";
        QTest::newRow("empty port list") << "empty";
        QTest::newRow("settings the device does not keep") << "refused";  // a pseudo-terminal: 8 data bits, no parity
    }
    void failedOpenChangesOnlyTheStatus()
    {
        QFETCH(QString, how);
        PtyPeer peer;
        const QString path = how == QLatin1String("missing") ? QStringLiteral("/dev/ttyKorvantMissing") : peer.SlavePath();
        UsePorts(QStringLiteral("COM2=%1").arg(path));
        CPELRIXDlg dialog;
        if (how == QLatin1String("missing")) {
            // The window leaves out ports without a device, so COM2 is put into the list by hand.
            // The map still leads from that name to the missing path.
            Control<ComboList>(&dialog, kPortList)->AddString(QStringLiteral("COM2"));
            Control<ComboList>(&dialog, kPortList)->setCurrentIndex(0);
        }
        QProcess holder;  // another program, with the device open and locked
        if (how == QLatin1String("held")) {
            // With -o the flock program keeps the lock itself and does not pass it on to cat. The
            // holder is then the very process started here, whose pid is expected in the message
            // below. cat waits for input and so keeps flock running.
            holder.start(QStringLiteral("flock"), {QStringLiteral("-o"), path, QStringLiteral("cat")});
            // The lock is taken some time after the process starts; a click before that would open
            // the port.
            QTRY_VERIFY(LockedElsewhere(path));
        }
        if (how == QLatin1String("empty"))
            Control<ComboList>(&dialog, kPortList)->clear();
        if (how == QLatin1String("refused")) {
            // Two settings the pseudo-terminal does not keep at once, so the message has to name
            // both of them.
            Control<ComboList>(&dialog, kDataBitsList)->setCurrentText(QStringLiteral("7"));
            Control<ComboList>(&dialog, kParityList)->setCurrentText(QStringLiteral("Even"));
        }

        // Set up only now, so that the first captured line comes from the click and not from
        // building the window. FakeShell collects the message box, which would otherwise hold the
        // click until someone answered it.
        DebugCapture debug;
        FakeShell shell;
        Control<QPushButton>(&dialog, kOpenClose)->click();
        QCOMPARE(Text(dialog, kStatus), QStringLiteral("開啟失敗"));
        VerifyClosedState(dialog);
        QVERIFY(!dialog.SerialPort().IsOpen());
        // The reason follows the errno's line, in words.
        if (how == QLatin1String("missing"))
            QCOMPARE(debug.Lines().value(0), QStringLiteral("open /dev/ttyKorvantMissing err 2"));
        // Linux error numbers: 2 above is ENOENT, 16 is EBUSY, reported here for a device that
        // another program has locked. value() gives an empty string where a line is missing, so
        // the comparison fails without stopping the program.
        if (how == QLatin1String("held"))
            QCOMPARE(debug.Lines().value(0), QStringLiteral("open %1 err 16").arg(path));
        if (how == QLatin1String("refused"))
            QCOMPARE(debug.Lines().value(0), QStringLiteral("open %1 refused settings 0x6").arg(path));
        // With an empty list there is no port to name, so that row checks only the status, the
        // closed state and that no box came up.
        if (how != QLatin1String("empty"))
            QVERIFY(debug.Lines().value(1).startsWith(QStringLiteral("COM2: ")));
        // Why, in words: in the status line's tooltip, and in a box where the
        // user has to do something first (another program holds the port).
        const QString why = Control(&dialog, kStatus)->toolTip();
        if (how == QLatin1String("missing"))
            QVERIFY2(why.contains(QStringLiteral("找不到裝置 /dev/ttyKorvantMissing")), qPrintable(why));
        if (how == QLatin1String("refused"))
            QCOMPARE(why, QStringLiteral("%1 不接受這些設定：資料位元 7、同位 Even\n請改用這個裝置支援的設定，然後再開啟。").arg(path));
        if (how == QLatin1String("held")) {
            // The pid lets the user find the program to end, so it must be the lock's holder and
            // not its child.
            QVERIFY2(why.contains(QStringLiteral("flock (pid %1)").arg(holder.processId())), qPrintable(why));
            QCOMPARE(shell.messages, QStringList{why});
        } else {
            QVERIFY(shell.messages.isEmpty());
        }
        // cat ends at the end of its input, and flock with it, which frees the device. In the
        // other rows nothing was started and both calls return at once.
        holder.closeWriteChannel();
        holder.waitForFinished();
    }

    void lostDeviceReturnsToTheClosedState()
    {
        // Held by pointer so that a second terminal can take its place halfway through the test.
        auto peer = std::make_unique<PtyPeer>();
        QTemporaryDir folder;
        // A new pseudo-terminal may get another path. The map points to this link, which keeps its
        // name while its target changes, much as a device's name outlives a replug.
        const QString link = folder.filePath(QStringLiteral("ttyV0"));
        QVERIFY(QFile::link(peer->SlavePath(), link));
        UsePorts(QStringLiteral("COM12=%1").arg(link));
        CPELRIXDlg dialog;
        Control<QPushButton>(&dialog, kOpenClose)->click();
        QCOMPARE(Text(dialog, kStatus), QStringLiteral("COM12 已開啟"));

        // From here on nobody touches the window: it has to notice the loss by itself and go back
        // to the closed state.
        peer->HangUp();
        QTRY_COMPARE(Text(dialog, kStatus), QStringLiteral("COM12 已斷線"));
        VerifyClosedState(dialog);
        QVERIFY(!dialog.SerialPort().IsOpen());
        QVERIFY(!dialog.SerialPort().IsAlive());

        peer = std::make_unique<PtyPeer>();
        // QFile::link() does not replace an existing file, so the old link goes first.
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(peer->SlavePath(), link));
        // The same window opens the same name again, which works only if nothing of the lost port
        // was kept.
        Control<QPushButton>(&dialog, kOpenClose)->click();
        QCOMPARE(Text(dialog, kStatus), QStringLiteral("COM12 已開啟"));
        peer->Send("back");
        QTRY_COMPARE(dialog.Received().CopyFrom(), QByteArray("back"));
    }

    void tabChangeShowsOnePageAndEmptiesTheTerminal()
    {
        PtyPeer peer;
        UsePorts(QStringLiteral("COM1=%1").arg(peer.SlavePath()));
        CPELRIXDlg dialog;
        auto* tabs = Control<TabControl>(&dialog, kTabs);
        QCOMPARE(tabs->count(), 5);
        const QStringList texts{"通訊模式", "參數設定", "參數設定2", "馬達機種設定", "Modbos測試"};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(tabs->tabText(i), texts[i]);

        // Object names of the pages in tab order. They do not run by number: tab 2 shows page 108
        // and tab 3 page 106.
        const QStringList pageOfTab{"104", "105", "108", "106", "107"};
        Control<QPushButton>(&dialog, kOpenClose)->click();
        // Visits each tab once, both forwards and backwards, so that no step asks for the tab
        // shown just before it.
        for (int tab : {2, 0, 4, 3, 1}) {
            peer.Send("data");
            QTRY_VERIFY(dialog.Received().Size() > 0);
            // The view is filled directly, so that there is text to clear however much of the
            // received data it shows by now.
            Control(&dialog, kReceiveView)->setProperty("plainText", QStringLiteral("data"));

            tabs->setCurrentIndex(tab);
            // Checked without waiting: the tab change has to empty the buffer before
            // setCurrentIndex() returns.
            QCOMPARE(dialog.Received().Size(), 0);
            QVERIFY(Control(&dialog, kReceiveView)->property("plainText").toString().isEmpty());
            for (const QString& page : pageOfTab) {
                auto* widget = tabs->findChild<QWidget*>(page, Qt::FindDirectChildrenOnly);
                QVERIFY(widget);
                // The window is not shown, so isHidden() is used here too; just the chosen tab's
                // page may be unhidden.
                QCOMPARE(widget->isHidden(), page != pageOfTab[tab]);
            }
        }
    }

    void escapeAndEnterDoNotCloseTheWindow()
    {
        UsePorts(QStringLiteral("COM1=/dev/ttyKorvantMissing"));
        CPELRIXDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // By itself a QDialog is rejected by Escape and clicks its default button on Return. The
        // keys go to the dialog and to an edit in it, because an unhandled key moves on from the
        // edit to its parents.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::keyClick(Control(&dialog, kAutoSendPeriod), Qt::Key_Escape);
        QTest::keyClick(Control(&dialog, kAutoSendPeriod), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        // 0 is also the value of QDialog::Rejected, so it is the visible window that shows nothing
        // was closed.
        QCOMPARE(dialog.result(), 0);
    }

    void exitClosesThePortAndEndsTheWindow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("menu item 離開") << "menu";
        QTest::newRow("button 2") << "button";
        QTest::newRow("close box") << "close";
    }
    // Three ways out have to end alike: one finished signal with Rejected, the window gone and the
    // port closed, although it was open at the time.
    void exitClosesThePortAndEndsTheWindow()
    {
        QFETCH(QString, how);
        PtyPeer peer;
        UsePorts(QStringLiteral("COM1=%1").arg(peer.SlavePath()));
        CPELRIXDlg dialog;
        dialog.show();
        Control<QPushButton>(&dialog, kOpenClose)->click();
        QVERIFY(dialog.SerialPort().IsAlive());
        QSignalSpy finished(&dialog, &QDialog::finished);

        if (how == QLatin1String("menu")) {
            // Menu items are found by their command number, which is their object name.
            QAction* exit = dialog.findChild<QAction*>(QStringLiteral("32772"));
            QVERIFY(exit);
            QCOMPARE(exit->text(), QStringLiteral("離開"));
            exit->trigger();
        } else if (how == QLatin1String("button")) {
            Control<QPushButton>(&dialog, kCancel)->click();
        } else {
            dialog.close();
        }
        // Exactly one: a way out that only hid the window would give none, and one that rejected
        // it twice could give two.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.SerialPort().IsOpen());
        QVERIFY(!dialog.SerialPort().IsAlive());
    }

    void aboutItemEndsTheFileMenuAndShowsTheVersion()
    {
        UsePorts(QStringLiteral("COM1=/dev/ttyKorvantMissing"));
        CPELRIXDlg dialog;
        QMenu* fileMenu = dialog.findChild<QMenuBar*>()->actions().constFirst()->menu();
        QCOMPARE(fileMenu->title(), QStringLiteral("檔案"));
        const QList<QAction*> items = fileMenu->actions();
        // The exit item, a separator and the about item have to be the last three, in this order.
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[1]->objectName(), QStringLiteral("32772"));
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(items[3]->objectName(), QStringLiteral("16"));
        QCOMPARE(items[3]->text(), QStringLiteral("關於 KORVANT設定器(&A)..."));

        QString shown;
        // Queued before the trigger, since trigger() does not return while the modal box is open.
        // The timer then fires inside the box's own event loop, reads the version and presses OK,
        // which lets the trigger return.
        QTimer::singleShot(0, [&] {
            QWidget* about = QApplication::activeModalWidget();
            QVERIFY(about);
            QCOMPARE(about->objectName(), QStringLiteral("100"));
            shown = Control<QLabel>(about, ids::about::kVersionText)->text();
            Control<QPushButton>(about, ids::about::kOk)->click();
        });
        items[3]->trigger();
        // If the box never came up, shown is still empty and the test fails here.
        QCOMPARE(shown, QStringLiteral("KORVANT設定器, " KORVANT_VERSION_TEXT));
    }

    // The window opens at its template's size and grows from there: the
    // terminal's two boxes take the room, the COM group goes down with the
    // bottom edge and the tab control with the right one.
    void stretchesFromItsDefaultSize_data()
    {
        QTest::addColumn<QRect>("original");
        QTest::addColumn<QRect>("stretched");
        const StretchZones zones{QRect(10, 40, 380, 200), QRect(10, 280, 380, 80), 400, 420};
        QTest::addColumn<StretchZones>("zones");
        // With 100 more each way, both boxes get the full 100 in width and share the height: the
        // view takes two thirds, 100 * 2 / 3 = 66, and the send box the remaining 34. Its top
        // moves from 280 to 346, so the gap between the two stays.
        QTest::newRow("receive view") << QRect(10, 40, 380, 200) << QRect(10, 40, 480, 266) << zones;
        QTest::newRow("send box") << QRect(10, 280, 380, 80) << QRect(10, 346, 480, 114) << zones;
        QTest::newRow("terminal group") << QRect(5, 5, 395, 380) << QRect(5, 5, 495, 480) << zones;
        QTest::newRow("a header above the view") << QRect(10, 20, 40, 12) << QRect(10, 20, 40, 12) << zones;
        // Ends at 390, the view's right edge, and so moves right with it, while the header at the
        // left of the same row stays where it is.
        QTest::newRow("its clear button") << QRect(320, 20, 70, 18) << QRect(420, 20, 70, 18) << zones;
        // Between the two boxes things move down by the view's 66; below the send box, as in the
        // next row, by the full 100.
        QTest::newRow("the send header") << QRect(10, 260, 40, 12) << QRect(10, 326, 40, 12) << zones;
        QTest::newRow("under the send box") << QRect(10, 365, 60, 18) << QRect(10, 465, 60, 18) << zones;
        QTest::newRow("the COM group") << QRect(20, 450, 100, 20) << QRect(20, 550, 100, 20) << zones;
        // Moves right by the added width and keeps its own, 460; only its height grows.
        QTest::newRow("the tab control") << QRect(420, 10, 460, 500) << QRect(520, 10, 460, 600) << zones;
    }
    void stretchesFromItsDefaultSize()
    {
        QFETCH(QRect, original);
        QFETCH(QRect, stretched);
        QFETCH(StretchZones, zones);
        QCOMPARE(StretchedRect(original, zones, 100, 100), stretched);
        // Without growth each rectangle has to come back unchanged, or the window would not open
        // as its template lays it out.
        QCOMPARE(StretchedRect(original, zones, 0, 0), original);
    }

    void aGrownWindowGivesTheRoomToTheTerminal()
    {
        UsePorts(QStringLiteral("COM1=/dev/ttyKorvantMissing"));
        CPELRIXDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QSize start = dialog.size();
        // The window can grow but not shrink below its first size, so the added room is never
        // negative.
        QCOMPARE(dialog.minimumSize(), start);
        const QRect view = Control(&dialog, kReceiveView)->geometry();
        const QRect send = Control(&dialog, kSendBox)->geometry();
        const QRect status = Control(&dialog, kStatus)->geometry();
        const QRect tabs = Control(&dialog, kTabs)->geometry();
        dialog.resize(start + QSize(300, 150));
        // The window system may apply the new size later, and the controls are compared only once
        // it has.
        QTRY_COMPARE(dialog.size(), start + QSize(300, 150));
        // The 150 of added height split as in the table above: 100 for the view and 50 for the
        // send box, which also moves down by the view's 100.
        QCOMPARE(Control(&dialog, kReceiveView)->geometry(), view.adjusted(0, 0, 300, 100));
        QCOMPARE(Control(&dialog, kSendBox)->geometry(), send.translated(0, 100).adjusted(0, 0, 300, 50));
        QCOMPARE(Control(&dialog, kStatus)->geometry(), status.translated(0, 150));
        QCOMPARE(Control(&dialog, kTabs)->geometry(), tabs.translated(300, 0).adjusted(0, 0, 0, 150));
        // The pages have to grow along with the tab control: this one is now higher than the whole
        // control was at the start.
        QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("104"))->geometry().height() > tabs.height());
    }

    // Each port of the list keeps its COM name and names its device in its tooltip.
    void portListNamesTheDevices()
    {
        PtyPeer peer;
        UsePorts(QStringLiteral("COM3=%1").arg(peer.SlavePath()));
        CPELRIXDlg dialog;
        auto* ports = Control<ComboList>(&dialog, kPortList);
        QCOMPARE(ports->itemText(0), QStringLiteral("COM3"));
        // Only the beginning is compared; more may follow the device's path in the tooltip.
        QVERIFY(ports->itemData(0, Qt::ToolTipRole).toString().startsWith(peer.SlavePath()));
    }

    // With "自動重新連線" checked a replugged device is opened again by
    // itself; unchecked, the window stays closed as before.
    void reconnectsAfterAReplug_data()
    {
        QTest::addColumn<bool>("reconnect");
        QTest::newRow("checked") << true;
        QTest::newRow("unchecked") << false;
    }
    void reconnectsAfterAReplug()
    {
        QFETCH(bool, reconnect);
        VirtualDrive drive;
        // The map holds the drive's link, the name under which it comes back after the replug.
        UsePorts(QStringLiteral("COM2=%1").arg(drive.LinkPath()));
        CPELRIXDlg dialog;
        // Reconnecting has to be asked for: a new window starts with the box unchecked.
        QVERIFY(!Control<QCheckBox>(&dialog, kAutoReconnect)->isChecked());
        Control<TabControl>(&dialog, kTabs)->setCurrentIndex(4);  // opening asks the drive nothing there
        Control<QCheckBox>(&dialog, kAutoReconnect)->setChecked(reconnect);
        Control<QComboBox>(&dialog, kBaudList)->setCurrentText(QStringLiteral("19200"));
        Control<QPushButton>(&dialog, kOpenClose)->click();
        QCOMPARE(Text(dialog, kStatus), QStringLiteral("COM2 已開啟"));

        QVERIFY(drive.Command(QStringLiteral("unplug")));
        QTRY_COMPARE(Text(dialog, kStatus), QStringLiteral("COM2 已斷線"));
        VerifyClosedState(dialog);
        // Changed while the port is lost. The reconnect must open with 19200, as the port was
        // before, and put that back into the list too.
        Control<QComboBox>(&dialog, kBaudList)->setCurrentText(QStringLiteral("4800"));  // the lost port's settings stay
        QVERIFY(drive.Command(QStringLiteral("plug")));
        if (!reconnect) {
            // Nothing is expected to happen, so there is nothing to poll for; the wait gives an
            // unwanted reconnect the time to show itself.
            QTest::qWait(1500);
            QCOMPARE(Text(dialog, kStatus), QStringLiteral("COM2 已斷線"));
            VerifyClosedState(dialog);
            return;
        }
        QTRY_COMPARE(Text(dialog, kStatus), QStringLiteral("COM2 已重新連線"));
        QCOMPARE(Text(dialog, kOpenClose), QStringLiteral("關閉"));
        QCOMPARE(Text(dialog, kBaudList), QStringLiteral("19200"));
        dialog.SendCommand(QStringLiteral("?VER\r\n"));
        // A new status text alone does not prove a working line. The command has to reach the
        // drive, which records what it receives, and its answer has to come back.
        QTRY_VERIFY(drive.ReadRecord(QStringLiteral("received.bin")).endsWith("?VER\r\n"));
        QTRY_VERIFY(dialog.Received().CopyFrom().contains("Ver."));
    }

    // A status text too long for its label shows how it begins and how it
    // ends (the file's name), the whole of it in the tooltip, and again in
    // the history of the "工具" menu once another has replaced it.
    void longStatusTextsStayReadable()
    {
        // An empty map, since no port is needed to show a status.
        UsePorts(QString());
        CPELRIXDlg dialog;
        dialog.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QString text = QStringLiteral("馬達機種設定完成（參數已備份到 /home/technician/.local/share/korvant/backups/"
                                            "COM1-20261215-134502.txt）");
        dialog.ShowStatus(text);
        auto* label = Control<ElidingLabel>(&dialog, kStatus);
        // text() keeps the whole string, and only ShownText() is shortened. It is cut in the
        // middle, so that both the message's first words and the end of the file name stay.
        QCOMPARE(label->text(), text);
        const QString shown = label->ShownText();
        QVERIFY2(shown.startsWith(QStringLiteral("馬達")) && shown.contains(u'…') && shown.endsWith(QStringLiteral(".txt）")),
                 qPrintable(shown));
        // A tooltip normally needs the mouse to rest on the label, so the event is sent by hand,
        // aimed at the label's centre.
        QHelpEvent help(QEvent::ToolTip, label->rect().center(), label->mapToGlobal(label->rect().center()));
        QApplication::sendEvent(label, &help);
        QTRY_COMPARE(QToolTip::text(), text);

        // The long text is now replaced and can be found only in the history.
        dialog.ShowStatus(QStringLiteral("COM1 已開啟"));
        QStringList lines;
        QTimer read;
        // The history is a modal box, so the trigger below blocks until it is closed. This timer
        // runs inside that wait and tries again every 20 ms until the box is the active one.
        QObject::connect(&read, &QTimer::timeout, [&] {
            auto* history = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!history || history->objectName() != QLatin1String("statusHistory"))
                return;
            // Stopped first, so that no later tick can find the box again; reject() then ends it
            // and lets the trigger return.
            read.stop();
            lines = history->findChild<QPlainTextEdit*>()->toPlainText().split(u'\n');
            history->reject();
        });
        read.start(20);
        dialog.findChild<QAction*>(QStringLiteral("32911"))->trigger();
        QVERIFY(lines.size() >= 2);
        // The history runs from old to new, so the long text is the last line but one. A line ends
        // with two spaces and the whole text, and only that end is compared.
        QVERIFY2(lines[lines.size() - 2].endsWith(QStringLiteral("  ") + text), qPrintable(lines.join(u'\n')));
        QVERIFY(lines.last().endsWith(QStringLiteral("  COM1 已開啟")));
    }

    // A log file deleted while logging would take everything after it into
    // nothing: logging stops, and the status line says so.
    void aDeletedSessionLogStopsLogging()
    {
        VirtualDrive drive;
        UsePorts(QStringLiteral("COM1=%1").arg(drive.LinkPath()));
        CPELRIXDlg dialog;
        QTemporaryDir folder;
        FakeShell shell;
        // The answer FakeShell gives when the menu item asks for a file; it must be set before the
        // trigger.
        shell.chosenFile = folder.filePath(QStringLiteral("session.log"));
        dialog.findChild<QAction*>(QString::number(SessionLogControl::kStartCommand))->trigger();
        // On Linux an open file can be deleted and still be written to without an error, so no
        // failed write tells of the loss. The port is not open here either, so it has to be
        // noticed without any traffic on the line.
        QVERIFY(QFile::remove(shell.chosenFile));
        QTRY_COMPARE(Text(dialog, kStatus), QStringLiteral("記錄檔已被刪除，記錄已停止：%1").arg(shell.chosenFile));
        QVERIFY(!dialog.findChild<QAction*>(QString::number(SessionLogControl::kStopCommand))->isEnabled());
    }

    // A session log started and stopped from the menu holds what crossed
    // the line, both ways, among the status line's texts.
    void sessionLogFromTheMenu()
    {
        VirtualDrive drive;
        UsePorts(QStringLiteral("COM1=%1").arg(drive.LinkPath()));
        CPELRIXDlg dialog;
        // On this tab opening the port sends the drive nothing, so the command below is the first
        // traffic in the log.
        Control<TabControl>(&dialog, kTabs)->setCurrentIndex(4);
        Control<QPushButton>(&dialog, kOpenClose)->click();
        QTemporaryDir folder;
        FakeShell shell;
        shell.chosenFile = folder.filePath(QStringLiteral("session.log"));
        auto* stop = dialog.findChild<QAction*>(QString::number(SessionLogControl::kStopCommand));
        QVERIFY(!stop->isEnabled());
        // Logging starts after the port was opened, so the log begins with its own status text and
        // not with the opening's.
        dialog.findChild<QAction*>(QString::number(SessionLogControl::kStartCommand))->trigger();
        QVERIFY(stop->isEnabled());
        QVERIFY(Text(dialog, kStatus).contains(shell.chosenFile));
        dialog.SendCommand(QStringLiteral("?VER\r\n"));
        // Waits for a later part of the answer, so that the log has the received data before it is
        // stopped.
        QTRY_VERIFY(dialog.Received().CopyFrom().contains("Build"));
        // The file is read only after logging has stopped, when all of it has been written.
        stop->trigger();
        QFile log(shell.chosenFile);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = log.readAll().split('\n');
        // Status texts are marked with **. The first one is the notice that logging began, with
        // the file's path.
        QVERIFY(lines[0].endsWith(QStringLiteral(" ** 記錄中：%1").arg(shell.chosenFile).toUtf8()));
        lines.removeFirst();
        // Six bytes: the four of ?VER plus CR and LF, which the log writes as escapes so that an
        // entry stays on one line. The drive's answer has to come right after it.
        QVERIFY(lines[0].endsWith(" TX 6 \"?VER\\r\\n\""));
        QVERIFY(lines[1].contains(" RX "));
        QVERIFY(lines[1].contains("Ver."));
    }
};

KORVANT_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
