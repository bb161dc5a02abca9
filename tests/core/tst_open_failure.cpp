/*
 * Checks how a failed open of a serial device is turned into a kind, a reason and a remedy in
 * words. The first tests feed facts made by hand to the wording, so they need no real device or
 * account. The later ones let DescribeOpenFailure and FindDeviceHolders look things up themselves,
 * on a pseudo-terminal this process locks, on files in temporary folders and on an imitation of
 * the /proc tree. Rows come from the _data slot that bears the test's name, and the expected texts
 * are compared whole in the wording tests, so a change of wording must be made here too.
 */
#include "core/OpenFailure.h"
#include "serial/LineSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A pseudo-terminal whose device this process holds open and locked, as the
// serial port holds the device it opened.
class HeldTerminal {
public:
    HeldTerminal()
    {
        // O_NOCTTY keeps the terminal from becoming this process's controlling one. O_CLOEXEC
        // keeps a program started by a test from inheriting the descriptor; otherwise that program
        // would hold the master as well.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // The device side cannot be opened before grantpt and unlockpt have succeeded, so the
        // order matters. qFatal ends the whole run, so a test never gets a half-made terminal.
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            qFatal("no pseudo-terminal: %s", std::strerror(errno));
        // Copied at once, because ptsname returns a static buffer that a later call may overwrite.
        m_path = QString::fromLocal8Bit(::ptsname(m_master));
        // The lock is taken on the device side, not on the master, because a second opener of the
        // path competes for that one.
        m_device = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_device < 0 || ::flock(m_device, LOCK_EX | LOCK_NB) != 0)
            qFatal("cannot hold %s: %s", qPrintable(m_path), std::strerror(errno));
    }
    // Closing the device also drops its lock, since no other descriptor shares this opening of it.
    ~HeldTerminal()
    {
        ::close(m_device);
        ::close(m_master);
    }
    // A copy would close the same two descriptors a second time, by when the numbers might belong
    // to other files.
    HeldTerminal(const HeldTerminal&) = delete;
    HeldTerminal& operator=(const HeldTerminal&) = delete;

    QString Path() const { return m_path; }

private:
    // Kept open for the object's whole life: once the master is closed, the terminal is hung up
    // and its path goes away.
    int m_master = -1;
    int m_device = -1;
    QString m_path;
};

// Fills in the facts alone and leaves reason and remedy unset, since those are what
// WordOpenFailure is to produce. fileType takes the S_IF… bits of a stat mode; 0 stands for a type
// that could not be found out.
OpenFailure Facts(OpenFailureKind kind, int error, const QString& device, const QString& group = {},
                  const QList<DeviceHolder>& holders = {}, unsigned fileType = 0)
{
    OpenFailure failure;
    failure.fileType = fileType;
    failure.kind = kind;
    failure.error = error;
    failure.device = device;
    failure.group = group;
    failure.holders = holders;
    return failure;
}

// Turns holders into "pid:name" texts, so that a failed comparison prints something readable. A
// holder without a name gives "77:". Both parts go into one arg call, so a percent sign in a name
// is not taken for a place marker.
QStringList Listed(const QList<DeviceHolder>& holders)
{
    QStringList listed;
    for (const DeviceHolder& holder : holders)
        listed << QStringLiteral("%1:%2").arg(QString::number(holder.pid), holder.name);
    return listed;
}

}  // namespace

class TestOpenFailure : public QObject {
    Q_OBJECT

private slots:
    void wordsEachKind_data()
    {
        QTest::addColumn<OpenFailure>("facts");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("remedy");

        const QString usb = QStringLiteral("/dev/ttyUSB0");
        using Kind = OpenFailureKind;
        // Plain names such as dialout and alice stand in the command without quotes.
        QTest::newRow("no permission")
            << Facts(Kind::NoPermission, EACCES, usb, "dialout") << "alice"
            << "沒有權限開啟 /dev/ttyUSB0（裝置屬於 dialout 群組）"
            << "請在終端機執行 sudo usermod -aG dialout alice，然後登出再登入，讓新的群組生效。";
        // A quote cannot be escaped inside single quotes in the shell, so the text is closed, an
        // escaped quote added and the text opened again: o'neil becomes 'o'\''neil. The user is
        // meant to paste this command, so the semicolon must not end it early.
        QTest::newRow("user name to quote") << Facts(Kind::NoPermission, EPERM, usb, "dialout") << "o'neil; rm x"
                                            << "沒有權限開啟 /dev/ttyUSB0（裝置屬於 dialout 群組）"
                                            << "請在終端機執行 sudo usermod -aG dialout 'o'\\''neil; rm x'，"
                                               "然後登出再登入，讓新的群組生效。";
        // Only the command quotes the group. The reason shows it as it is, because nobody runs the
        // reason.
        QTest::newRow("group to quote")
            << Facts(Kind::NoPermission, EACCES, usb, "-serial $x") << "alice"
            << "沒有權限開啟 /dev/ttyUSB0（裝置屬於 -serial $x 群組）"
            << "請在終端機執行 sudo usermod -aG '-serial $x' alice，然後登出再登入，讓新的群組生效。";
        // With no user name the command gets $USER, left unquoted and bare for the user's own
        // shell to fill in.
        QTest::newRow("user unknown")
            << Facts(Kind::NoPermission, EACCES, usb, "dialout") << ""
            << "沒有權限開啟 /dev/ttyUSB0（裝置屬於 dialout 群組）"
            << "請在終端機執行 sudo usermod -aG dialout $USER，然後登出再登入，讓新的群組生效。";
        // Without a group there is nothing to join, so the remedy turns to the administrator and
        // the reason drops its bracket.
        QTest::newRow("group unknown") << Facts(Kind::NoPermission, EACCES, usb) << "alice"
                                       << "沒有權限開啟 /dev/ttyUSB0"
                                       << "請系統管理員開放 /dev/ttyUSB0 的讀寫權限給使用者 alice。";
        // The reason still names the root group, but the remedy never suggests joining it; it is
        // the same one as for an unknown group.
        QTest::newRow("root's device") << Facts(Kind::NoPermission, EACCES, usb, "root") << "alice"
                                       << "沒有權限開啟 /dev/ttyUSB0（裝置屬於 root 群組）"
                                       << "請系統管理員開放 /dev/ttyUSB0 的讀寫權限給使用者 alice。";
        // An empty holder list gives general advice in place of a list of programs.
        QTest::newRow("holder unseen")
            << Facts(Kind::HeldByOther, EBUSY, usb) << "alice"
            << "/dev/ttyUSB0 正被其他程式使用"
            << "請關閉正在使用此連接埠的程式（例如終端機程式或本程式的另一個視窗），然後再試一次。";
        // A holder without a name is shown by its pid alone. The name %2x must come out unchanged,
        // which fails if names are put into the text before a later arg call looks for markers.
        QTest::newRow("holders seen") << Facts(Kind::HeldByOther, EBUSY, usb, {},
                                               {{812, "minicom"}, {4051, ""}, {4090, "%2x"}})
                                      << "alice"
                                      << "/dev/ttyUSB0 正被其他程式使用：minicom (pid 812)、pid 4051、%2x (pid 4090)"
                                      << "請關閉 minicom (pid 812)、pid 4051、%2x (pid 4090)，然後再試一次。";
        QTest::newRow("missing") << Facts(Kind::Missing, ENOENT, usb) << "alice"
                                 << "找不到裝置 /dev/ttyUSB0，可能已拔除"
                                 << "請檢查傳輸線與 USB 轉換器是否接好，然後按「重整」。";
        // An empty path is replaced by words, so the sentence does not have a gap where the device
        // should be.
        QTest::newRow("no device path") << Facts(Kind::Missing, ENOENT, "") << "alice"
                                        << "找不到裝置 （未指定裝置），可能已拔除"
                                        << "請檢查傳輸線與 USB 轉換器是否接好，然後按「重整」。";
        // The remedy does not depend on the file type; only the reason's last words change from
        // row to row.
        const QString notATerminalRemedy = QStringLiteral("請選擇序列埠的裝置，例如 /dev/ttyUSB0。");
        QTest::newRow("regular file") << Facts(Kind::NotATerminal, ENOTTY, "/tmp/x", {}, {}, S_IFREG) << "alice"
                                      << "/tmp/x 不是序列埠：一般檔案" << notATerminalRemedy;
        QTest::newRow("FIFO") << Facts(Kind::NotATerminal, ENOTTY, "/tmp/x", {}, {}, S_IFIFO) << "alice"
                              << "/tmp/x 不是序列埠：具名管道" << notATerminalRemedy;
        QTest::newRow("other device") << Facts(Kind::NotATerminal, ENOTTY, "/dev/null", {}, {}, S_IFCHR) << "alice"
                                      << "/dev/null 不是序列埠：不是終端機的字元裝置" << notATerminalRemedy;
        QTest::newRow("folder") << Facts(Kind::NotATerminal, ENOTTY, "/tmp", {}, {}, S_IFDIR) << "alice"
                                << "/tmp 不是序列埠：資料夾" << notATerminalRemedy;
        QTest::newRow("block device") << Facts(Kind::NotATerminal, ENOTTY, "/dev/sda", {}, {}, S_IFBLK) << "alice"
                                      << "/dev/sda 不是序列埠：區塊裝置" << notATerminalRemedy;
        QTest::newRow("socket") << Facts(Kind::NotATerminal, ENOTTY, "/tmp/s", {}, {}, S_IFSOCK) << "alice"
                                << "/tmp/s 不是序列埠：通訊端" << notATerminalRemedy;
        // No file type is given here, so fileType is 0 and the wording falls back to "not a
        // terminal".
        QTest::newRow("gone since") << Facts(Kind::NotATerminal, ENOTTY, "/tmp/x") << "alice"
                                    << "/tmp/x 不是序列埠：不是終端機" << notATerminalRemedy;
        // The path holds a %1 of its own, which must survive. The expected text is therefore
        // joined with +, as arg would put the error number into the path. An error of this kind
        // has no remedy to offer.
        QTest::newRow("other") << Facts(Kind::Other, EIO, "/tmp/%1 port") << "alice"
                               << QStringLiteral("無法開啟 /tmp/%1 port：") +
                                      QString::fromLocal8Bit(std::strerror(EIO)) +
                                      QStringLiteral("（錯誤碼 %1）").arg(EIO)
                               << "";
    }
    void wordsEachKind()
    {
        QFETCH(OpenFailure, facts);
        QFETCH(QString, user);
        QFETCH(QString, reason);
        QFETCH(QString, remedy);
        const OpenFailure worded = WordOpenFailure(facts, user);
        QCOMPARE(worded.reason, reason);
        QCOMPARE(worded.remedy, remedy);
        // The reason has to fit on one line, whatever the names in it.
        QVERIFY(!worded.reason.contains(u'\n'));
    }

    void namesTheSettingsADeviceDidNotKeep_data()
    {
        // The refused bits alone decide what is named, and the order is fixed: speed, data bits,
        // parity, stop bits, flow control. In the first row flow control is 1 but its bit is not
        // set, so it goes unmentioned.
        QTest::addColumn<char>("parity");
        QTest::addColumn<int>("flowControl");
        QTest::addColumn<unsigned>("refused");
        QTest::addColumn<QString>("reason");
        QTest::newRow("7 data bits with parity") << 'E' << 1 << unsigned(kLineDataBits | kLineParity)
                                                 << "/dev/pts/3 不接受這些設定：資料位元 7、同位 Even";
        QTest::newRow("every one") << 'S' << 2 << unsigned(kLineSpeed | kLineDataBits | kLineParity | kLineStopBits | kLineFlowControl)
                                   << "/dev/pts/3 不接受這些設定：鮑率 4800、資料位元 7、同位 Space、停止位元 2、流量控制 硬體";
        QTest::newRow("XON/XOFF") << 'N' << 1 << unsigned(kLineFlowControl) << "/dev/pts/3 不接受這些設定：流量控制 XOn\\XOff";
    }
    void namesTheSettingsADeviceDidNotKeep()
    {
        QFETCH(char, parity);
        QFETCH(int, flowControl);
        QFETCH(unsigned, refused);
        QFETCH(QString, reason);
        // The fixed values are the ones the rows expect to read: speed 4800, 7 data bits and 2
        // stop bits. Parity and flow control come from the row.
        const PortSettings settings{1, 4800, parity, 7, 2, flowControl};
        const OpenFailure failure = DescribeRefusedSettings(QStringLiteral("/dev/pts/3"), settings, refused);
        QCOMPARE(failure.kind, OpenFailureKind::SettingsRefused);
        QCOMPARE(failure.reason, reason);
        QCOMPARE(failure.remedy, QStringLiteral("請改用這個裝置支援的設定，然後再開啟。"));
    }

    void sortsErrorsIntoKinds_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<OpenFailureKind>("kind");

        QTest::newRow("EACCES") << EACCES << OpenFailureKind::NoPermission;
        QTest::newRow("EPERM") << EPERM << OpenFailureKind::NoPermission;
        QTest::newRow("EBUSY") << EBUSY << OpenFailureKind::HeldByOther;
        QTest::newRow("ENOENT") << ENOENT << OpenFailureKind::Missing;
        QTest::newRow("ENODEV") << ENODEV << OpenFailureKind::Missing;
        QTest::newRow("ENXIO") << ENXIO << OpenFailureKind::Missing;
        QTest::newRow("ENOTTY") << ENOTTY << OpenFailureKind::NotATerminal;
        QTest::newRow("EIO") << EIO << OpenFailureKind::Other;
        QTest::newRow("EINVAL") << EINVAL << OpenFailureKind::Other;
    }
    void sortsErrorsIntoKinds()
    {
        QFETCH(int, error);
        QFETCH(OpenFailureKind, kind);
        // The folder is new and empty, so the device path does not exist. Looking up a group or
        // holders finds nothing, and the kind must come from the error number alone, even for
        // EACCES or EBUSY.
        QTemporaryDir folder;
        const QString device = folder.filePath(QStringLiteral("ttyUSB0"));
        const OpenFailure failure = DescribeOpenFailure(error, device);
        QCOMPARE(failure.kind, kind);
        QCOMPARE(failure.error, error);
        QCOMPARE(failure.device, device);
        QVERIFY(failure.group.isEmpty());
        QVERIFY(failure.holders.isEmpty());
        QVERIFY(failure.reason.contains(device));
    }

    void aVanishedDeviceIsMissing()
    {
        QTemporaryDir folder;
        const QString device = folder.filePath(QStringLiteral("ttyUSB0"));
        // This open fails for real, and the next line passes on its errno. Other calls must not be
        // put between the two, as they may change errno.
        QCOMPARE(::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC), -1);
        QCOMPARE(DescribeOpenFailure(errno, device).kind, OpenFailureKind::Missing);
    }

    // What a path that is no terminal leads to is looked up for its words.
    void namesWhatIsNoTerminal_data()
    {
        // FOLDER stands for the temporary folder, whose path is not known until the test itself
        // runs. /dev/null does not contain the word and is used as it is.
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("what");
        QTest::newRow("regular file") << "FOLDER/plain" << "一般檔案";
        QTest::newRow("FIFO") << "FOLDER/fifo" << "具名管道";
        QTest::newRow("folder") << "FOLDER" << "資料夾";
        QTest::newRow("/dev/null") << "/dev/null" << "不是終端機的字元裝置";
    }
    void namesWhatIsNoTerminal()
    {
        QFETCH(QString, device);
        QFETCH(QString, what);
        QTemporaryDir folder;
        QFile plain(folder.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
        device.replace(QStringLiteral("FOLDER"), folder.path());
        const OpenFailure failure = DescribeOpenFailure(ENOTTY, device);
        QCOMPARE(failure.kind, OpenFailureKind::NotATerminal);
        // Both values go into one arg call, so the path's own characters are never read as a
        // marker for the second.
        QCOMPARE(failure.reason, QStringLiteral("%1 不是序列埠：%2").arg(device, what));
    }

    void namesTheDevicesGroup()
    {
        HeldTerminal terminal;
        // The expected group is read from the device itself, because the group that owns a
        // pseudo-terminal differs between systems. The word struct is needed since stat is also
        // the name of a function.
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(terminal.Path()).constData(), &info), 0);
        const ::group* owner = ::getgrgid(info.st_gid);
        QVERIFY(owner);
        // Copied before DescribeOpenFailure runs, because getgrgid may reuse its result for the
        // next lookup.
        const QString group = QString::fromLocal8Bit(owner->gr_name);

        const OpenFailure failure = DescribeOpenFailure(EACCES, terminal.Path());
        QCOMPARE(failure.kind, OpenFailureKind::NoPermission);
        QCOMPARE(failure.group, group);
        QVERIFY(failure.reason.contains(group));
    }

    // The device is taken as the serial port takes it; the second taker is
    // refused and told who holds it: another program that has the device
    // open, never this process, which holds the terminal's other side.
    void findsWhoHoldsAPseudoTerminal()
    {
        HeldTerminal terminal;
        // A flock lock belongs to one opening of the file, so a second open in the same process is
        // refused just as another program would be. The lock does not stop the open itself, which
        // is why that one must succeed.
        const int second = ::open(QFile::encodeName(terminal.Path()).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(second >= 0);
        const bool locked = ::flock(second, LOCK_EX | LOCK_NB) == 0;
        // Saved before close, which may change errno. It means something only if the lock failed,
        // so locked is checked first.
        const int error = errno;
        ::close(second);
        QVERIFY(!locked);
        QCOMPARE(error, EWOULDBLOCK);

        QProcess other;
        // The path is passed as $0, so it needs no quoting inside the script. The shell opens the
        // terminal as descriptor 3, then exec puts cat in its place under the same pid, so the
        // holder's name is cat and the pid is the one QProcess knows.
        other.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; exec cat"), terminal.Path()});
        QVERIFY(other.waitForStarted());
        const QString holder = QStringLiteral("%1:cat").arg(other.processId());
        // waitForStarted only tells that sh runs; it may not have opened the terminal or become
        // cat yet, so the lookup is repeated until it fits. The exact list also proves that this
        // process is left out.
        QTRY_COMPARE(Listed(DescribeOpenFailure(EBUSY, terminal.Path()).holders), QStringList{holder});
        const OpenFailure failure = DescribeOpenFailure(EBUSY, terminal.Path());
        QCOMPARE(failure.kind, OpenFailureKind::HeldByOther);
        QVERIFY(failure.reason.contains(QStringLiteral("cat (pid %1)").arg(other.processId())));
        // cat waits on its input and keeps the terminal open until then; the end of input lets it
        // finish by itself.
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished());
    }

    // Builds a folder that looks like /proc and hands it over as the second argument of
    // FindDeviceHolders. Each entry is one oddity a scan may meet, and the single comparison at
    // the end shows which ones count as holders.
    void readsAProcessTreeDefensively()
    {
        HeldTerminal terminal;
        QTemporaryDir proc;
        // A link is made even when its target does not exist, which gives the dangling one below.
        // mkpath also succeeds for a folder that is there already, so a process can be given
        // several descriptors.
        const auto add = [&proc](const QString& process, const QString& fd, const QString& target) {
            QVERIFY(QDir(proc.path()).mkpath(process + QStringLiteral("/fd")));
            QVERIFY(QFile::link(target, proc.filePath(process + QStringLiteral("/fd/") + fd)));
        };
        // The process folder must exist first, so add or mkpath has to come before this.
        const auto name = [&proc](const QString& process, const QByteArray& comm) {
            QFile file(proc.filePath(process + QStringLiteral("/comm")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(comm);
        };
        // Descriptor 0 is another device, so the scan must go on to descriptor 5.
        add("812", "0", "/dev/null");
        add("812", "5", terminal.Path());
        name("812", "minicom\n");
        add("77", "3", terminal.Path());          // no comm file: holder without a name
        add("4051", "1", proc.filePath("gone"));  // dangling link
        add("4051", "2", "/dev/null");
        name("4051", "other\n");
        // The next three folders lead to the terminal too, but their names are not plain process
        // numbers, so none of them may be listed.
        add("abc", "0", terminal.Path());
        add("12x", "0", terminal.Path());
        add("-5", "0", terminal.Path());
        add("900", "0", terminal.Path());
        // A program can choose its own name. The final line end is dropped, while the inner one
        // and the escape character each become a question mark: two?lines?[31m.
        name("900", QByteArray("two\nlines\x1b[31m\n"));
        QVERIFY(QDir(proc.path()).mkpath("901"));
        name("901", "no fd folder\n");
        // The terminal's other side has its master open as well, named by its index.
        const auto master = [&](const QString& process, int index) {
            add(process, "4", "/dev/ptmx");
            add(process, "5", terminal.Path());
            QVERIFY(QDir(proc.path()).mkpath(process + QStringLiteral("/fdinfo")));
            QFile info(proc.filePath(process + QStringLiteral("/fdinfo/4")));
            QVERIFY(info.open(QIODevice::WriteOnly));
            info.write("pos:\t0\nflags:\t02\nmnt_id:\t28\nino:\t85\ntty-index:\t" + QByteArray::number(index) + "\n");
        };
        // The last part of a path such as /dev/pts/3 is the terminal's index, here 3.
        const int index = QFileInfo(terminal.Path()).fileName().toInt();
        master("300", index);
        name("300", "korvant-virtual\n");
        master("301", index + 1);  // another terminal's master
        name("301", "screen\n");
        // A second way to process 812, as /proc/self is on a real system; it must not be listed
        // twice.
        QVERIFY(QFile::link(proc.filePath("812"), proc.filePath("self")));

        // Sorted by pid as numbers: as text, 301 would come before 77.
        QCOMPARE(Listed(FindDeviceHolders(terminal.Path(), proc.path())),
                 (QStringList{"77:", "301:screen", "812:minicom", "900:two?lines?[31m"}));

        // A plain file is no device: st_rdev is 0 for it and for every other plain file.
        QTemporaryDir other;
        QFile plain(other.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        add("950", "0", other.filePath("plain"));
        QFile another(other.filePath("another"));
        QVERIFY(another.open(QIODevice::WriteOnly));
        // Process 950 holds plain while the question is about another. Comparing st_rdev alone
        // would find 0 on both sides and name 950 wrongly.
        QVERIFY(FindDeviceHolders(another.fileName(), proc.path()).isEmpty());

        // A device or a process tree that does not exist gives an empty list, not an error.
        QVERIFY(FindDeviceHolders(other.filePath("missing"), proc.path()).isEmpty());
        QVERIFY(FindDeviceHolders(terminal.Path(), other.filePath("no-proc")).isEmpty());
    }
};

// Creates a QCoreApplication for QProcess and the waiting, without needing a display.
QTEST_GUILESS_MAIN(TestOpenFailure)
#include "tst_open_failure.moc"
