#include "core/ParameterBackup.h"
#include "pages/CDlgTab3.h"
#include "platform/ComboList.h"
#include "platform/TabControl.h"
#include "resources/ControlIds.h"
#include "serial/CSerialPort.h"

#include "FakeShell.h"
#include "TerminalFixture.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// What the drive receives from now on.
class Line {
public:
    // Remembers how long the record is now, so bytes received earlier stay out of New().
    // Received() already uses m_drive here, which works because m_drive is declared before m_from
    // and so is initialised first.
    explicit Line(const VirtualDrive& drive) : m_drive(drive), m_from(Received().size()) {}
    QByteArray Received() const { return m_drive.ReadRecord(QStringLiteral("received.bin")); }
    // Reads the record again on each call, so a QTRY_ macro around it sees bytes that arrive while
    // it polls.
    QByteArray New() const { return Received().mid(m_from); }

private:
    // A reference, not a copy: the drive must outlive the Line. The tests declare the Line after
    // the fixture or drive, so it is destroyed first.
    const VirtualDrive& m_drive;
    qsizetype m_from;
};

struct Pages : WindowFixture<VirtualDrive, 0> {
    explicit Pages(const QStringList& drive = {}) : WindowFixture(drive)
    {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    QWidget* Page(const char* id) const { return dialog->findChild<QWidget*>(QString::fromLatin1(id)); }
    template <typename Widget = QWidget>
    Widget* On(const char* page, int id) const
    {
        return Control<Widget>(Page(page), id);
    }
    void Tab(int index) const { Item<TabControl>(ids::mainwin::kTabs)->setCurrentIndex(index); }
    void Click(const char* page, int id) const { On<QPushButton>(page, id)->click(); }
    void Type(const char* page, int id, const QString& text) const { On<QLineEdit>(page, id)->setText(text); }
    // The motor page set up to store a drive model, a motor type and a mode.
    void ChooseMotor() const
    {
        auto* models = On<ComboList>("106", ids::motor::kDriveModels);
        auto* types = On<ComboList>("106", ids::motor::kMotorTypes);
        models->setCurrentIndex(0);
        emit models->activated(0);
        types->setCurrentIndex(2);
        emit types->activated(2);
        On<ComboList>("106", ids::motor::kControlModes)->setCurrentIndex(0);
    }
    QString Status() const { return Item<QLabel>(ids::mainwin::kStatus)->text(); }
    // Enter pressed and released in an edit, as the user does it.
    void Enter(const char* page, int id) const
    {
        auto* edit = On<QLineEdit>(page, id);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

}  // namespace

class TestPages : public QObject {
    Q_OBJECT

private slots:
    // One ULC must fill all three speeds. Only the first is waited for; the other two are compared
    // at once, so they have to be filled together with it.
    void openingOnTheMotionPageFillsItsSpeeds()
    {
        Pages pages;
        QTRY_COMPARE(pages.On<QLineEdit>("104", ids::motion::kMoveSpeed)->text(), QStringLiteral("1000"));
        QCOMPARE(pages.On<QLineEdit>("104", ids::motion::kHomeSpeed)->text(), QStringLiteral("200"));
        QCOMPARE(pages.On<QLineEdit>("104", ids::motion::kJogSpeed)->text(), QStringLiteral("300"));
        QCOMPARE(pages.peer.ReadRecord(QStringLiteral("received.bin")), QByteArray("ULC\r\n"));
    }

    void everyShowAsksOnce()
    {
        Pages pages;
        QTRY_COMPARE(pages.On<QLineEdit>("104", ids::motion::kMoveSpeed)->text(), QStringLiteral("1000"));
        const Line line(pages.peer);
        // Starts with tab 1 because tab 0 is already current, and setting the same index again
        // switches nothing. Six switches, less the one to tab 4, give the five queries expected
        // below.
        for (int tab : {1, 0, 2, 3, 4, 1})
            pages.Tab(tab);
        QTRY_COMPARE(line.New().count("ULC\r\n"), 5);  // tab 4 asks nothing
        // The count may pass through 5 on its way up, so wait and count again to catch a late
        // extra query.
        QTest::qWait(300);
        QCOMPARE(line.New().count("ULC\r\n"), 5);
    }

    // Each row names an edit, the text typed into it, the button clicked and the exact bytes that
    // must follow. QtTest runs the test function once per row, so each row starts with a new
    // window and drive.
    void motionButtonsSendTheirCommands_data()
    {
        using namespace ids::motion;
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("button");
        QTest::addColumn<QByteArray>("sent");
        // The speed goes out before the command that uses it: 500 typed gives PN10=500, then HON.
        QTest::newRow("HON") << kMoveSpeed << "500" << kServoOn << QByteArray("PN10=500\r\nHON\r\n");
        QTest::newRow("HOFF") << kMoveSpeed << "500" << kServoOff << QByteArray("PN10=500\r\nHOFF\r\n");
        QTest::newRow("home, one text of two lines") << kHomeSpeed << "300" << kHome << QByteArray("PN23=300\r\nH\r\n");
        // Only the target is typed, so PN10=1000 comes from the speed the drive reported on
        // opening.
        QTest::newRow("absolute move") << kTarget << "-1200" << kMoveAbsolute << QByteArray("PN10=1000\r\nMA -1200\r\n");
        // Leading blanks, a plus sign and trailing letters are dropped: "  +75x" is sent as 75.
        QTest::newRow("relative move") << kDistance << "  +75x" << kMoveRelative << QByteArray("PN10=1000\r\nMR 75\r\n");
        // Zero and an empty edit both mean off here, unlike an empty move target, which sends
        // nothing.
        QTest::newRow("fixed power 0") << kFixedPower << "0" << kFixedPowerMove << QByteArray("FTOFF\r\n");
        QTest::newRow("fixed power empty") << kFixedPower << "" << kFixedPowerMove << QByteArray("FTOFF\r\n");
        // The value is passed on as typed: 25000 is neither cut down nor refused.
        QTest::newRow("fixed power beyond the caption's range") << kFixedPower << "25000" << kFixedPowerMove << QByteArray("FT 25000\r\n");
        // The commands from this row on carry no value from the page; the empty fixed power text
        // only fills the columns.
        QTest::newRow("stop") << kFixedPower << "" << kStop << QByteArray("STOP\r\n");
        QTest::newRow("communication defaults") << kFixedPower << "" << kCommunicationDefaults << QByteArray("MD=5\r\nDF\r\n");
        QTest::newRow("save") << kFixedPower << "" << kSave << QByteArray("SAVE C\r\n");
        QTest::newRow("reboot") << kFixedPower << "" << kReboot << QByteArray("RESET H\r\n");
        QTest::newRow("upload program") << kFixedPower << "" << kUploadProgram << QByteArray("ULP\r\n");
        QTest::newRow("upload parameters") << kFixedPower << "" << kUploadParameters << QByteArray("ULC\r\n");
    }
    void motionButtonsSendTheirCommands()
    {
        QFETCH(int, edit);
        QFETCH(QString, value);
        QFETCH(int, button);
        QFETCH(QByteArray, sent);
        Pages pages;
        QTRY_COMPARE(pages.On<QLineEdit>("104", ids::motion::kMoveSpeed)->text(), QStringLiteral("1000"));
        const Line line(pages.peer);
        pages.Type("104", edit, value);
        pages.Click("104", button);
        // Compares all new bytes, so a missing, additional or reordered command fails the row.
        QTRY_COMPARE(line.New(), sent);
    }

    // An empty target must not send the axis to 0: a move goes out only with
    // a number typed, and the status line says what is missing.
    void moveWithoutATargetSendsNothing_data()
    {
        using namespace ids::motion;
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("status");
        const QString noTarget = QStringLiteral("絕對移動：沒有目標位置，未送出");
        const QString noDistance = QStringLiteral("相對移動：沒有移動距離，未送出");
        QTest::newRow("absolute, empty") << kTarget << "" << kMoveAbsolute << noTarget;
        QTest::newRow("absolute, blanks") << kTarget << "   " << kMoveAbsolute << noTarget;
        QTest::newRow("absolute, a word") << kTarget << "abc" << kMoveAbsolute << noTarget;
        QTest::newRow("absolute, a sign alone") << kTarget << "-" << kMoveAbsolute << noTarget;
        QTest::newRow("relative, empty") << kDistance << "" << kMoveRelative << noDistance;
    }
    void moveWithoutATargetSendsNothing()
    {
        QFETCH(int, edit);
        QFETCH(QString, value);
        QFETCH(int, button);
        QFETCH(QString, status);
        Pages pages;
        QTRY_COMPARE(pages.On<QLineEdit>("104", ids::motion::kMoveSpeed)->text(), QStringLiteral("1000"));
        const Line line(pages.peer);
        pages.Type("104", edit, value);
        pages.Click("104", button);
        // Compared without polling: the message must be there by the time click() returns.
        QCOMPARE(pages.Item<QLabel>(ids::mainwin::kStatus)->text(), status);
        pages.Click("104", ids::motion::kStop);  // a barrier: "STOP" alone arrives
        QTRY_COMPARE(line.New(), QByteArray("STOP\r\n"));
    }

    void jogButtonsOnBothPages_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QByteArray>("pressed");
        QTest::addColumn<QByteArray>("released");
        // The two pages differ on purpose in these rows: the motion page sends its jog speed
        // before JGF and nothing on release, while the motor model page sends no speed but JG0 on
        // release.
        QTest::newRow("motion page: jog speed first, no stop") << 0 << QByteArray("104") << QByteArray("PN14=300\r\nJGF\r\n") << QByteArray();
        QTest::newRow("motor model page: stop on release") << 3 << QByteArray("106") << QByteArray("JGF\r\n") << QByteArray("JG0\r\n");
    }
    void jogButtonsOnBothPages()
    {
        QFETCH(int, tab);
        QFETCH(QByteArray, page);
        QFETCH(QByteArray, pressed);
        QFETCH(QByteArray, released);
        Pages pages;
        pages.Tab(tab);
        // The reply to the page's ULC must be finished first, or the jog bytes could be mixed with
        // the opening traffic.
        QTRY_VERIFY(!pages.dialog->findChild<TimerHost*>()->IsTimerRunning(CPELRIXDlg::TIMER_REPLY_BLOCK));
        QTest::qWait(300);  // the motor model page's version query
        const Line line(pages.peer);
        auto* forward = pages.On<QPushButton>(page.constData(), 1024);
        // Press and release are sent separately because the bytes of each are checked on their
        // own.
        QTest::mousePress(forward, Qt::LeftButton);
        QTRY_COMPARE(line.New(), pressed);
        QTest::mouseRelease(forward, Qt::LeftButton);
        // A fixed wait, since the motion page row expects nothing more and a polling comparison
        // would succeed before a stray command could arrive.
        QTest::qWait(200);
        QCOMPARE(line.New(), pressed + released);
    }

    void enterAndEscapeDoNothingOnAnyPage()
    {
        Pages pages;
        QTRY_COMPARE(pages.On<QLineEdit>("104", ids::motion::kMoveSpeed)->text(), QStringLiteral("1000"));
        // One control per tab as tab index, page name and control id. The id -1 stands for the
        // drive model list, picked out in the loop below.
        const QList<std::pair<int, std::pair<const char*, int>>> edits{
            {0, {"104", ids::motion::kTarget}}, {1, {"105", 1049}}, {2, {"108", 1094}}, {3, {"106", -1}},
            {4, {"107", ids::modbus::kAddress}}};
        for (const auto& [tab, edit] : edits) {
            pages.Tab(tab);
            QTest::qWait(150);
            QWidget* target = edit.second < 0 ? pages.On<QWidget>(edit.first, ids::motor::kDriveModels)
                                              : pages.On<QWidget>(edit.first, edit.second);
            target->setFocus();
            // Taken after the wait above, so the query sent on showing the page is not counted as
            // an effect of the keys.
            const Line line(pages.peer);
            QTest::keyClick(target, Qt::Key_Escape);
            // Only the press is sent, while Pages::Enter also releases the key.
            QTest::keyPress(target, Qt::Key_Return);
            QTest::qWait(100);
            // A QDialog closes on Escape by default, so the window must still be visible after
            // both keys.
            QVERIFY(pages.dialog->isVisible());
            QVERIFY2(line.New().isEmpty(), edit.first);
        }
    }

    void parameterWritesReachTheDriveAndComeBack()
    {
        Pages pages;
        pages.Tab(1);
        QTRY_COMPARE(pages.On<QLineEdit>("105", 1056)->text(), QStringLiteral("0"));  // READY: PN7=00120
        const Line line(pages.peer);
        pages.Type("105", 1056, QStringLiteral("1"));
        pages.Enter("105", 1056);
        pages.Type("105", 1058, QStringLiteral("2"));
        pages.Enter("105", 1058);
        pages.Type("105", 1059, QStringLiteral("300"));
        pages.Enter("105", 1059);
        // PN7 holds several settings as digits, and each write changes one digit and keeps the
        // others. From 00120, a 1 in edit 1056 gives 00121; a 2 in edit 1058 then gives 00221,
        // which still holds the first change. PN11 is written as a whole number.
        QTRY_COMPARE(line.New(), QByteArray("PN7=00121\r\nPN7=00221\r\nPN11=300\r\n"));

        pages.Tab(2);  // parameter page 2 writes PN14, which the motion page shows too
        QTRY_COMPARE(pages.On<QLineEdit>("108", 1100)->text(), QStringLiteral("300"));
        pages.Type("108", 1100, QStringLiteral("777"));
        pages.Enter("108", 1100);
        pages.Type("108", 1106, QStringLiteral("26"));
        pages.Enter("108", 1106);
        // 26 is 1A in hex and is written in two steps, low digit first: 0000A, then 0001A.
        // endsWith is used because the Line also holds the earlier writes and the query sent by
        // switching tabs.
        QTRY_VERIFY(line.New().endsWith("PN14=777\r\nPN47=0000A\r\nPN47=0001A\r\n"));

        pages.Tab(0);
        // This edit held 300 since the window opened, so 777 shows that the page was filled again
        // from the drive.
        QTRY_COMPARE(pages.On<QLineEdit>("104", ids::motion::kJogSpeed)->text(), QStringLiteral("777"));
        pages.Tab(1);
        QTRY_COMPARE(pages.On<QLineEdit>("105", 1059)->text(), QStringLiteral("300"));
        QCOMPARE(pages.On<QLineEdit>("105", 1056)->text(), QStringLiteral("1"));
        QCOMPARE(pages.On<QLineEdit>("105", 1058)->text(), QStringLiteral("2"));
        pages.Tab(2);
        QTRY_COMPARE(pages.On<QLineEdit>("108", 1106)->text(), QStringLiteral("26"));
    }

    // A page fills from the answer to its own request, found among the bytes
    // received after it, whatever the view shows; a block from before the
    // request, still in the view, is not that answer.
    void aPageFillsFromTheAnswerToItsRequest_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::addColumn<QString>("fault");
        QTest::newRow("text display, the answer late") << false << "late=1000";
        QTest::newRow("hex display") << true << "none";
        QTest::newRow("hex display, the answer in pieces") << true << "pieces=2";
    }
    void aPageFillsFromTheAnswerToItsRequest()
    {
        QFETCH(bool, hex);
        QFETCH(QString, fault);
        Pages pages;
        pages.Tab(1);
        auto* field = pages.On<QLineEdit>("105", 1059);
        QTRY_COMPARE(field->text(), QStringLiteral("500"));
        pages.Type("105", 1059, QStringLiteral("777"));
        pages.Enter("105", 1059);
        if (hex)
            pages.Item<QRadioButton>(ids::mainwin::kReceiveHex)->click();
        QVERIFY(pages.peer.Command(QStringLiteral("fault ") + fault));
        field->clear();
        pages.Tab(0);
        pages.Tab(1);
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), QStringLiteral("777"), 10000);
    }

    // Enter in edit 1059 sends PN11=300 once a block has arrived, as
    // parameterWritesReachTheDriveAndComeBack shows. Without a block the same key must send
    // nothing, and Enter on a focused button must not click it.
    void enterBeforeAnyBlockOrOnAButtonSendsNothing()
    {
        FakeShell shell;  // the drive stays silent: no block ever arrives
        VirtualDrive silent(QStringList{QStringLiteral("--silent")});
        auto dialog = MainWindowOn(silent.SlavePath(), 0);
        dialog->show();
        Control<TabControl>(dialog.get(), ids::mainwin::kTabs)->setCurrentIndex(1);
        QWidget* page = dialog->findChild<QWidget*>(QStringLiteral("105"));
        // One query from the page shown on opening and one from tab 1. Waiting for both keeps them
        // out of the Line.
        QTRY_COMPARE(silent.ReadRecord(QStringLiteral("received.bin")), QByteArray("ULC\r\nULC\r\n"));
        const Line line(silent);
        Control<QLineEdit>(page, 1059)->setText(QStringLiteral("300"));
        Control<QLineEdit>(page, 1059)->setFocus();
        QTest::keyClick(Control<QLineEdit>(page, 1059), Qt::Key_Return);
        Control<QPushButton>(page, ids::params::kSave)->setFocus();
        QTest::keyClick(Control<QPushButton>(page, ids::params::kSave), Qt::Key_Return);
        QTest::qWait(200);
        QCOMPARE(line.New(), QByteArray());
    }

    void parameterPageButtons()
    {
        Pages pages;
        pages.Tab(1);
        QTest::qWait(300);
        const Line line(pages.peer);
        // Pulse defaults select MD=1 before DF, where the motion page's communication defaults
        // select MD=5.
        pages.Click("105", ids::params::kPulseDefaults);
        pages.Click("105", ids::params::kSave);
        pages.Click("105", ids::params::kReboot);
        QTRY_COMPARE(line.New(), QByteArray("MD=1\r\nDF\r\nSAVE C\r\nRESET H\r\n"));
    }

    // The lists depend on each other: a model fills the motor types and a type fills the control
    // modes. A new model must drop the choices made under the old one.
    void motorModelListsFollowTheCatalogue()
    {
        Pages pages;
        auto* models = pages.On<ComboList>("106", ids::motor::kDriveModels);
        auto* types = pages.On<ComboList>("106", ids::motor::kMotorTypes);
        auto* modes = pages.On<ComboList>("106", ids::motor::kControlModes);
        QCOMPARE(models->count(), 6);
        QCOMPARE(models->itemText(5), QStringLiteral("NDR-8"));
        QCOMPARE(models->currentIndex(), -1);
        QCOMPARE(types->count(), 0);
        QCOMPARE(modes->count(), 0);

        models->setCurrentIndex(5);
        // Qt's combo boxes emit activated for a user's choice but not for setCurrentIndex, so the
        // test emits it to act as the user.
        emit models->activated(5);
        QCOMPARE(types->count(), 1);
        QCOMPARE(types->itemText(0), QStringLiteral("MT=H2390"));
        types->setCurrentIndex(0);
        emit types->activated(0);
        QCOMPARE(modes->count(), 2);
        QCOMPARE(modes->itemText(0), QStringLiteral("速度環模式(IMD=1)"));
        QCOMPARE(modes->itemText(1), QStringLiteral("電流環模式(IMD=2)"));

        // A mode is chosen before the model changes, so the empty mode list below proves that the
        // old choice does not survive.
        modes->setCurrentIndex(0);
        models->setCurrentIndex(0);
        emit models->activated(0);
        QCOMPARE(types->count(), 4);
        QCOMPARE(types->currentIndex(), -1);
        QCOMPARE(modes->count(), 0);
        const Line line(pages.peer);
        pages.Click("106", ids::motor::kSaveAndReboot);  // no motor type, no mode: nothing
        QTest::qWait(200);
        QCOMPARE(line.New(), QByteArray());
    }

    void motorSetupSequenceAndVersion()
    {
        Pages pages;
        pages.Tab(3);
        auto* version = pages.On<QLabel>("106", ids::motor::kVersionText);
        QTRY_VERIFY(version->text().startsWith(QStringLiteral("Ver.")));
        QCOMPARE(pages.peer.ReadRecord(QStringLiteral("received.bin")).count("?VER\r\n"), 1);

        auto* models = pages.On<ComboList>("106", ids::motor::kDriveModels);
        auto* types = pages.On<ComboList>("106", ids::motor::kMotorTypes);
        auto* modes = pages.On<ComboList>("106", ids::motor::kControlModes);
        models->setCurrentIndex(0);
        emit models->activated(0);
        types->setCurrentIndex(2);
        emit types->activated(2);
        QCOMPARE(types->currentText(), QStringLiteral("MT=H350A 三相步進馬達"));
        modes->setCurrentIndex(0);
        const Line line(pages.peer);
        pages.Click("106", ids::motor::kSaveAndReboot);
        WaitForDialogues(*pages.dialog);
        // The block the page read when it was shown is kept first, with
        // nothing more on the line: the setup restores the factory values.
        // The version is asked for again once it has ended.
        const QByteArray setup = "SU=000\r\nMD=5\r\nMT=H350A\r\nY\r\nIMD=0\r\nDF\r\nSI\r\nSAVE C\r\nRESET H\r\n";
        QVERIFY2(line.New() == setup || line.New() == setup + "?VER\r\n", line.New().constData());
        const QString status = pages.Item<QLabel>(ids::mainwin::kStatus)->text();
        QVERIFY2(status.startsWith(QStringLiteral("馬達機種設定完成（參數已備份到 ")), qPrintable(status));
        const QString backup = status.section(QStringLiteral("參數已備份到 "), 1).chopped(1);
        QFile kept(backup);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        const QByteArray held = pages.dialog->findChild<CTabPage*>(QStringLiteral("106"))->StoredBlock().toLatin1();
        QVERIFY(held.startsWith("{\r\nPN1="));
        QVERIFY(kept.readAll().startsWith(held));
        QTRY_VERIFY(line.New().endsWith("?VER\r\n"));
        QTRY_VERIFY(version->text().startsWith(QStringLiteral("Ver.1.05\r\n")));
        QVERIFY(version->text().contains(QStringLiteral("NDR-4")));
    }

    // The backup before the firmware update is the block the page holds:
    // nothing goes to the drive before the update closes the port, not even
    // when the file choice is then cancelled. A page that holds no block
    // (a silent drive) lets the action go on, and its ending says so.
    void theFirmwareBackupSendsNothing()
    {
        Pages pages;
        FakeShell shell;  // the file choice is cancelled
        pages.Tab(3);
        QTRY_VERIFY_WITH_TIMEOUT(!pages.On<QLabel>("106", ids::motor::kVersionText)->text().isEmpty(), 10000);
        const QByteArray held = pages.dialog->findChild<CTabPage*>(QStringLiteral("106"))->StoredBlock().toLatin1();
        const QStringList before = QDir(BackupFolder()).entryList(QDir::Files);
        const Line line(pages.peer);
        pages.Click("106", ids::motor::kFirmwareUpdate);
        QCOMPARE(shell.requests.size(), 1);
        QCOMPARE(line.New(), QByteArray());
        QVERIFY(!pages.dialog->SerialPort().IsOpen());
        QStringList added = QDir(BackupFolder()).entryList(QDir::Files);
        for (const QString& name : before)
            added.removeOne(name);
        QCOMPARE(added.size(), 1);  // this update's backup, not one left by an earlier run
        QFile kept(QDir(BackupFolder()).filePath(added.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(kept.readAll().startsWith(held));
    }
    void aSilentDriveLeavesTheSetupWithoutABackup()
    {
        Pages pages({QStringLiteral("--silent")});
        pages.Tab(3);
        pages.ChooseMotor();
        QTest::qWait(300);  // the page's question goes unanswered
        const Line line(pages.peer);
        QTimer cancel;  // once the setup is under way: a silent drive would keep it waiting 10 s
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            if (line.New().startsWith("SU=000\r\n")) {
                cancel.stop();
                pages.Item<QPushButton>(ids::mainwin::kCancelDialogue)->click();
            }
        });
        cancel.start(5);
        pages.Click("106", ids::motor::kSaveAndReboot);
        WaitForDialogues(*pages.dialog);
        QVERIFY(!cancel.isActive());
        QCOMPARE(pages.Status(), QStringLiteral("已取消（驅動器沒有回應參數區塊，參數沒有備份）"));
    }

    // A backup that cannot be written stops the motor setup, unless the
    // user chooses to go on without one; the ending then says so.
    void anUnwritableBackupAsks_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("stop, the default") << false;
        QTest::newRow("go on without a backup") << true;
    }
    void anUnwritableBackupAsks()
    {
        QFETCH(bool, goOn);
        QTemporaryDir folder;
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        // A file where the backups' folder would go: no one can write there, root neither.
        qputenv("XDG_DATA_HOME", WriteTestFile(folder, QStringLiteral("file"), "x").toLocal8Bit() + "/data");
        Pages pages;
        FakeShell shell;
        shell.goOn = goOn;
        pages.Tab(3);
        QTRY_VERIFY_WITH_TIMEOUT(!pages.On<QLabel>("106", ids::motor::kVersionText)->text().isEmpty(), 10000);
        pages.ChooseMotor();
        const Line line(pages.peer);
        pages.Click("106", ids::motor::kSaveAndReboot);
        WaitForDialogues(*pages.dialog);
        qputenv("XDG_DATA_HOME", dataHome);
        QCOMPARE(shell.questions.size(), 1);
        QVERIFY2(shell.questions[0].contains(QStringLiteral("參數無法備份")), qPrintable(shell.questions[0]));
        if (!goOn) {
            QVERIFY2(pages.Status().startsWith(QStringLiteral("已停止：參數無法備份")), qPrintable(pages.Status()));
            pages.dialog->SendCommand(QStringLiteral("?VER"));
            QTRY_VERIFY(line.New().endsWith("?VER\r\n"));
            QCOMPARE(line.New(), QByteArray("?VER\r\n"));
            return;
        }
        QVERIFY2(pages.Status().startsWith(QStringLiteral("馬達機種設定完成（參數沒有備份：")), qPrintable(pages.Status()));
        QVERIFY(line.New().startsWith("SU=000\r\n"));
        QVERIFY(line.New().contains("DF\r\n"));
    }

    // The factory-value buttons replace every parameter: the block the page
    // holds goes to a backup first, with nothing more on the line.
    void factoryValuesAreBackedUpFirst_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("button");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("回通訊出廠值") << 0 << "104" << int(ids::motion::kCommunicationDefaults) << QByteArray("MD=5\r\nDF\r\n");
        QTest::newRow("回Pusle出廠值") << 1 << "105" << int(ids::params::kPulseDefaults) << QByteArray("MD=1\r\nDF\r\n");
    }
    void factoryValuesAreBackedUpFirst()
    {
        QFETCH(int, tab);
        QFETCH(QString, page);
        QFETCH(int, button);
        QFETCH(QByteArray, sent);
        Pages pages;
        pages.Tab(tab);
        auto* tabPage = pages.dialog->findChild<CTabPage*>(page);
        QTRY_VERIFY(!tabPage->StoredBlock().isEmpty());
        const Line line(pages.peer);
        pages.Click(page.toLatin1().constData(), button);
        QTRY_COMPARE(line.New(), sent);
        const QString status = pages.Status();
        QVERIFY2(status.startsWith(QStringLiteral("出廠值命令已送出（參數已備份到 ")), qPrintable(status));
        const QString backup = status.section(QStringLiteral("參數已備份到 "), 1).chopped(1);
        QCOMPARE(QString::fromLatin1(ReadTestFile(backup)), tabPage->StoredBlock() + QStringLiteral("\r\n"));
    }

    // The note of a backup belongs to its own action: a firmware update that
    // ended at its file choice lends it to no later ending.
    void aBackupNoteStaysWithItsAction()
    {
        Pages pages;
        FakeShell shell;  // the firmware file choice is cancelled
        pages.Tab(3);
        QTRY_VERIFY(!pages.On<QLabel>("106", ids::motor::kVersionText)->text().isEmpty());
        pages.Click("106", ids::motor::kFirmwareUpdate);
        QCOMPARE(shell.requests.size(), 1);
        pages.Tab(0);
        pages.Item<QPushButton>(ids::mainwin::kOpenClose)->click();
        QTRY_COMPARE(pages.On<QLineEdit>("104", ids::motion::kMoveSpeed)->text(), QStringLiteral("1000"));
        QTemporaryDir folder;
        shell.chosenFile = WriteTestFile(folder, QStringLiteral("program.txt"), "MA 100\r\n");
        pages.dialog->DownloadProgram();
        WaitForDialogues(*pages.dialog);
        QCOMPARE(pages.Status(), QStringLiteral("程式下載完成"));
    }

    // Enter released in an edit it was not pressed in (a file dialog closed
    // with it, say) writes nothing; pressed and released there, it writes.
    void onlyAWholeEnterWrites()
    {
        Pages pages;
        pages.Tab(1);
        QTRY_VERIFY(!pages.dialog->findChild<CTabPage*>(QStringLiteral("105"))->StoredBlock().isEmpty());
        auto* edit = pages.On<QLineEdit>("105", 1059);
        edit->setText(QStringLiteral("300"));
        edit->setFocus();
        const Line line(pages.peer);
        QTest::keyRelease(edit, Qt::Key_Return);
        pages.dialog->SendCommand(QStringLiteral("?VER"));
        QTRY_COMPARE(line.New(), QByteArray("?VER\r\n"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(line.New().startsWith("?VER\r\nPN"));
    }

    // On this page HON and HOFF go out alone, while the motion page sends PN10 before them.
    void motorPageServoButtonsSendNoSpeed()
    {
        Pages pages;
        pages.Tab(3);
        // A version text means the ?VER query has been answered, so it cannot appear in the Line.
        QTRY_VERIFY(!pages.On<QLabel>("106", ids::motor::kVersionText)->text().isEmpty());
        const Line line(pages.peer);
        pages.Click("106", ids::motor::kServoOn);
        pages.Click("106", ids::motor::kServoOff);
        QTRY_COMPARE(line.New(), QByteArray("HON\r\nHOFF\r\n"));
    }

    void firmwareUpdateClosesTheOpenPortFirst()
    {
        Pages pages;
        FakeShell shell;  // the file choice is cancelled
        pages.Tab(3);
        pages.Click("106", ids::motor::kFirmwareUpdate);
        QCOMPARE(shell.requests.size(), 1);
        // Cancelling the file choice does not open the port again: the button offers to open, and
        // the status reads not connected.
        QCOMPARE(pages.Item<QPushButton>(ids::mainwin::kOpenClose)->text(), QStringLiteral("開啟"));
        QVERIFY(!pages.dialog->SerialPort().IsOpen());
        QCOMPARE(pages.Item<QLabel>(ids::mainwin::kStatus)->text(), QStringLiteral("未連線"));
    }
};

KORVANT_TEST_MAIN(TestPages)
#include "tst_pages.moc"
