/*
 * Exercises reading a file whole and replacing one in a single step, on real entries made in a
 * temporary folder: plain files, folders, links, pipes, sockets and devices. Each test builds its
 * entries, makes one or more calls, then compares the returned flag, the error text and what is on
 * disk afterwards. Failing calls are expected to leave both the caller's buffer and the old entry
 * alone. The program also supplies its own umask(), so that one test can count how often the mask
 * is set while a file is being replaced.
 */
#include "core/FileReplacing.h"
#include "core/WholeFile.h"

#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// How often the process's umask was set while `g_watchingUmask`: every call
// of umask() in this program comes here.
std::atomic<bool> g_watchingUmask{false};
// Atomic, as umask() may be called from any thread of the process.
std::atomic<int> g_umaskSet{0};

} // namespace

// C linkage and the C library's own signature make the program's calls bind to this definition
// instead of the library's. It still sets the mask, so code under test behaves as usual.
extern "C" mode_t umask(mode_t mask)
{
    if (g_watchingUmask)
        ++g_umaskSet;
    // The system call is made directly because umask() by name is this very function and would
    // recurse without end. The kernel returns the previous mask, which Umask below needs for
    // restoring.
    return mode_t(::syscall(SYS_umask, mask));
}

namespace {

// Follows links. The mask 07777 keeps the set-id and sticky bits beside the nine permission bits,
// so a file left at 04755 is told apart from one at 0755. A failed stat() gives 0, which no row of
// the mode test expects.
mode_t ModeOf(const QString& path)
{
    struct stat entry {};
    return ::stat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_mode & 07777 : 0;
}

// While it lives, the process's umask is `mask`.
class Umask {
public:
    // umask() hands back the mask it replaces, so one call both sets the new one and saves the
    // old.
    explicit Umask(mode_t mask) : m_saved(::umask(mask)) {}
    ~Umask() { ::umask(m_saved); }
    // A copy would put the saved mask back a second time, at the end of its own life.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t m_saved;
};

// Creates the file or cuts an existing one to nothing first. The QFile is closed on return, which
// flushes its buffer, so the bytes can be read through another handle straight away. QVERIFY
// returns only from this helper; the failure is recorded, but the calling test goes on.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// What is at `path` itself, a link not followed: its kind and, for a link,
// where it leads.
QString Entry(const QString& path)
{
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
        return QStringLiteral("nothing");
    if (S_ISLNK(entry.st_mode))
        return QStringLiteral("link to ") + QFileInfo(path).symLinkTarget();
    // File type in octal, then the device number: a character device 1,3 gives "20000 259", since
    // 1 * 256 + 3 is 259. A device node swapped for a plain file therefore changes the text.
    return QString::number(entry.st_mode & S_IFMT, 8) + QStringLiteral(" ") + QString::number(entry.st_rdev);
}

// A socket bound at `path`, left behind as a name in the folder.
bool MakeSocket(const QString& path)
{
    // Zeroed so that the copied path ends in a zero byte; the check below uses >= to keep room for
    // it. On Linux sun_path has 108 bytes, so a path of up to 107 fits.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // It is bind() that makes the entry in the folder. Closing the descriptor does not remove it,
    // so the name outlives the socket.
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table first,
// and its partner then runs once per row, with a fresh temporary folder each time.
class TestWholeFiles : public QObject {
    Q_OBJECT

private slots:
    void readsAFileWholeOrSaysWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readable");
        QTest::newRow("a file") << "program.txt" << true;
        QTest::newRow("an empty file") << "empty.txt" << true;
        QTest::newRow("missing") << "missing.txt" << false;
        QTest::newRow("a folder") << "folder" << false;
    }
    void readsAFileWholeOrSaysWhy()
    {
        QFETCH(QString, name);
        QFETCH(bool, readable);
        QTemporaryDir folder;
        Write(folder.filePath(QStringLiteral("program.txt")), "MA 100\r\nEND");
        Write(folder.filePath(QStringLiteral("empty.txt")), {});
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
        // A marker that no file here contains: finding it again after a failure shows that the
        // buffer was not cleared or partly filled.
        QByteArray content = "untouched";
        QString error;
        QCOMPARE(ReadWholeFile(folder.filePath(name), &content, &error), readable);
        // The error text is empty exactly when the read succeeds.
        QCOMPARE(error.isEmpty(), readable);
        if (readable)
            QCOMPARE(content, ReadTestFile(folder.filePath(name)));
        else
            QCOMPARE(content, QByteArray("untouched"));
    }

    // A file chosen in the window is opened only when it is one: a named pipe
    // with no writer would hold the reading for good, a device such as
    // /dev/zero would never end. A link to a file is read as the file.
    void readsAChosenFileOnlyWhenItIsOne_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        QTest::newRow("a file") << "program.txt" << "";
        QTest::newRow("a link to a file") << "to-program" << "";
        QTest::newRow("a named pipe") << "fifo" << "是具名管道，不是一般檔案";
        // The reason names where the link leads as well as what is found there, while a device
        // given directly gets only its kind.
        QTest::newRow("a link to an endless device") << "to-zero" << "是指向 /dev/zero 的連結，那是裝置，不是一般檔案";
        QTest::newRow("the null device") << "/dev/null" << "是裝置，不是一般檔案";
    }
    void readsAChosenFileOnlyWhenItIsOne()
    {
        QFETCH(QString, name);
        QFETCH(QString, why);
        QTemporaryDir folder;
        const auto at = [&](const char* entry) { return folder.filePath(QLatin1String(entry)); };
        Write(at("program.txt"), "MA 100\r\nEND");
        QVERIFY(QFile::link(at("program.txt"), at("to-program")));
        QCOMPARE(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), at("to-zero")));
        QByteArray content = "untouched";
        QString error;
        // QDir::filePath() returns an absolute name unchanged, so "/dev/null" stays the device
        // while "fifo" is looked up in the folder. QTemporaryDir::filePath() does not accept
        // absolute names.
        QCOMPARE(ReadChosenFile(QDir(folder.path()).filePath(name), &content, &error), why.isEmpty());
        QCOMPARE(error, why);
        QCOMPARE(content, why.isEmpty() ? QByteArray("MA 100\r\nEND") : QByteArray("untouched"));
    }

    void replacesAFileOnlyOnceWrittenWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<bool>("written");
        QTest::newRow("new file") << "new.txt" << false << true;
        QTest::newRow("old file replaced") << "old.txt" << false << true;
        QTest::newRow("disk full: the old file stays") << "old.txt" << true << false;
        QTest::newRow("a folder in the way") << "folder" << false << false;
        QTest::newRow("missing folder") << "missing/new.txt" << false << false;
    }
    void replacesAFileOnlyOnceWrittenWhole()
    {
        QFETCH(QString, name);
        QFETCH(bool, diskFull);
        QFETCH(bool, written);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        Write(folder.filePath(QStringLiteral("old.txt")), "old");
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
        // Taken before the call, so that rows which must fail have the earlier content to compare
        // with.
        const QByteArray before = ReadTestFile(path);
        // 42 bytes repeated 100 times make 4200, far past the limit of 16 used for the full disk.
        const QByteArray bytes = QByteArray("new contents, longer than the disk takes\r\n").repeated(100);
        QString error;
        bool result = false;
        {
            // The limit lives only in this block, so it is gone before the checks below run.
            const FileSizeLimit limit(diskFull ? 16 : RLIM_INFINITY);
            result = ReplaceFile(path, bytes, &error);
        }
        QCOMPARE(result, written);
        QCOMPARE(error.isEmpty(), written);
        QCOMPARE(ReadTestFile(path), written ? bytes : before);
        // Nothing half written is left beside it.
        const QStringList left = QDir(folder.path()).entryList(QDir::Files);
        // old.txt is there in each row, which makes one file; only a written new.txt adds a
        // second. A replaced old.txt keeps the count at one, and the folder is no file.
        QVERIFY2(left.size() == 1 + (written && name == QLatin1String("new.txt")), qPrintable(left.join(u' ')));
    }

    // A new file gets what the umask leaves of 0666; a replaced one keeps its
    // permissions, bar the set-id bits. The umask is read, never set: another
    // thread making a file meanwhile would make it with the mask set.
    void keepsTheModeOfTheFileItReplaces_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("old"); // 0: no file before
        QTest::addColumn<int>("mode");
        QTest::newRow("new, umask 022") << 022 << 0 << 0644;
        // 0666 without the bits of 027 is 0640.
        QTest::newRow("new, umask 027") << 027 << 0 << 0640;
        QTest::newRow("new, umask 077") << 077 << 0 << 0600;
        QTest::newRow("owner only, umask 022") << 022 << 0600 << 0600;
        QTest::newRow("group-writable, umask 077") << 077 << 0664 << 0664;
        // The file denies writing even to its owner, yet replacing it is expected to succeed and
        // to leave it read-only.
        QTest::newRow("read-only") << 022 << 0444 << 0444;
        QTest::newRow("set-user-id") << 022 << 04755 << 0755;
    }
    void keepsTheModeOfTheFileItReplaces()
    {
        QFETCH(int, mask);
        QFETCH(int, old);
        QFETCH(int, mode);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("params.txt"));
        if (old != 0) {
            Write(path, "old");
            // chmod() ignores the umask, so the old file has exactly the mode of the row. It is
            // also made before the row's mask is set.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(old)), 0);
        }
        // Set before the watch begins and restored after it ends, so neither of this object's own
        // calls is counted.
        const Umask set{mode_t(mask)};
        g_umaskSet = 0;
        g_watchingUmask = true;
        QString error;
        const bool written = ReplaceFile(path, "82 parameters\r\n", &error);
        // Ended ahead of the checks, since a failing one leaves the function at once.
        g_watchingUmask = false;
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(ReadTestFile(path), QByteArray("82 parameters\r\n"));
        QCOMPARE(QString::number(ModeOf(path), 8), QString::number(mode, 8));
        QCOMPARE(g_umaskSet.load(), 0);
    }

    // An administrator's save of a user's file leaves it the user's.
    void keepsTheOwnerOfTheFileItReplaces()
    {
        if (::geteuid() != 0)
            QSKIP("giving a file to another owner takes a privilege this run has not");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("params.txt"));
        Write(path, "old");
        const QByteArray name = QFile::encodeName(path);
        // Root makes the replacement, so a file that kept its maker's owner would show st_uid 0
        // instead.
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(name.constData(), 0640), 0);
        QString error;
        QVERIFY2(ReplaceFile(path, "new", &error), qPrintable(error));
        struct stat entry {};
        QCOMPARE(::stat(name.constData(), &entry), 0);
        QCOMPARE(entry.st_uid, uid_t(65534));
        QCOMPARE(entry.st_gid, gid_t(65534));
        QCOMPARE(QString::number(entry.st_mode & 07777, 8), QStringLiteral("640"));
    }

    // What is no file, or leads to none, is refused with what it is, and
    // stays exactly as it was: a device node is never replaced, a named
    // pipe never fed.
    void writesNothingWhereNoFileBelongs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        QTest::newRow("a named pipe") << "fifo" << "是具名管道，不是一般檔案";
        QTest::newRow("a socket") << "socket" << "是通訊端，不是一般檔案";
        QTest::newRow("a device") << "device" << "是裝置，不是一般檔案";
        QTest::newRow("a link to a device") << "to-null" << "是指向 /dev/null 的連結，那是裝置，不是一般檔案";
        QTest::newRow("a link to a named pipe") << "to-fifo" << "是指向 FOLDER/fifo 的連結，那是具名管道，不是一般檔案";
        // The text names the next link, FOLDER/to-folder, but the kind is that of the chain's end,
        // a folder.
        QTest::newRow("a link to a link to a folder") << "to-to-folder"
                                                      << "是指向 FOLDER/to-folder 的連結，那是資料夾，不是一般檔案";
        QTest::newRow("a link to nothing") << "to-nothing" << "是指向 FOLDER/gone 的連結，那裡沒有檔案";
    }
    void writesNothingWhereNoFileBelongs()
    {
        QFETCH(QString, name);
        QFETCH(QString, why);
        QTemporaryDir folder;
        const auto at = [&](const char* entry) { return folder.filePath(QLatin1String(entry)); };
        QCOMPARE(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
        QVERIFY(MakeSocket(at("socket")));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
        // All entries except the device node are made for each row. The node needs a privilege, so
        // only its own row makes it, and only that row is skipped without it.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), at("to-null")));
        QVERIFY(QFile::link(at("fifo"), at("to-fifo")));
        QVERIFY(QFile::link(at("folder"), at("to-folder")));
        QVERIFY(QFile::link(at("to-folder"), at("to-to-folder")));
        QVERIFY(QFile::link(at("gone"), at("to-nothing")));
        // The null device's own numbers: writing it is harmless, replacing it is not.
        if (name == QLatin1String("device") &&
            ::mknod(QFile::encodeName(at("device")).constData(), S_IFCHR | 0600, ::makedev(1, 3)) != 0)
            QSKIP("making a device node takes a privilege this run has not");
        const QString path = folder.filePath(name);
        const QString before = Entry(path);
        // QDir::System is what lists pipes, sockets, devices and links to nothing; AllEntries
        // alone leaves them out. Comparing the list before and after also shows entries left
        // behind.
        const QStringList entries = QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

        QString error;
        QVERIFY(!ReplaceFile(path, "82 parameters\r\n", &error));
        // The folder's path differs from run to run, so the table holds the word FOLDER and it is
        // filled in here.
        QCOMPARE(error, why.replace(QStringLiteral("FOLDER"), folder.path()));
        QCOMPARE(Entry(path), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), entries);
    }

    // Through a link, however many, the file it leads to is replaced, in its
    // own folder, and every link stays the link it was.
    void replacesTheFileALinkLeadsTo()
    {
        // Links and file are in separate folders, so a replacement made beside the link instead of
        // beside the file would show.
        QTemporaryDir links;
        QTemporaryDir files;
        const QString file = files.filePath(QStringLiteral("params.txt"));
        Write(file, "old");
        const QString link = links.filePath(QStringLiteral("link"));
        const QString linkToLink = links.filePath(QStringLiteral("link-to-link"));
        QVERIFY(QFile::link(file, link));
        QVERIFY(QFile::link(link, linkToLink));
        for (const QString& path : {link, linkToLink}) {
            // The content differs for each path, so the second pass cannot succeed on what the
            // first one wrote.
            const QByteArray bytes = "through " + QFile::encodeName(path);
            QString error;
            QVERIFY2(ReplaceFile(path, bytes, &error), qPrintable(error));
            QCOMPARE(ReadTestFile(file), bytes);
            QCOMPARE(Entry(link), QStringLiteral("link to ") + file);
            QCOMPARE(Entry(linkToLink), QStringLiteral("link to ") + link);
            QCOMPARE(QDir(links.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                     (QStringList{QStringLiteral("link"), QStringLiteral("link-to-link")}));
            QCOMPARE(QDir(files.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("params.txt")});
        }
    }
};

// Runs without a display, on a QCoreApplication. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestWholeFiles)
#include "tst_whole_files.moc"
