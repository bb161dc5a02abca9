#include "core/Session.h"
#include "core/SessionLog.h"
#include "serial/PortMap.h"

#include "FileSizeLimit.h"
#include "PtyPeer.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A marked log read back: its runs, direction and bytes, and its notes ("**"
// and the note's text).
QList<std::pair<QString, QByteArray>> ReadMarked(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    static const QRegularExpression line(QStringLiteral(R"re(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (RX|TX) (\d+) "(.*)"$)re"));
    static const QRegularExpression note(QStringLiteral(R"re(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \*\* (.+)$)re"));
    QList<std::pair<QString, QByteArray>> runs;
    const QByteArray all = file.readAll();
    if (!all.isEmpty() && !all.endsWith('\n'))
        return {{QStringLiteral("cut"), all.right(80)}};
    for (const QByteArray& text : all.split('\n')) {
        if (text.isEmpty())
            continue;
        if (const QRegularExpressionMatch match = note.match(QString::fromUtf8(text)); match.hasMatch()) {
            runs.append({QStringLiteral("**"), match.captured(1).toUtf8()});
            continue;
        }
        const QRegularExpressionMatch match = line.match(QString::fromLatin1(text));
        if (!match.hasMatch())
            return {{QStringLiteral("not a run"), text}};
        QByteArray bytes;
        const QByteArray quoted = match.captured(3).toLatin1();
        for (qsizetype i = 0; i < quoted.size(); ++i) {
            if (quoted[i] != '\\') {
                bytes += quoted[i];
                continue;
            }
            const char escape = quoted[++i];
            if (escape == 'x') {
                bytes += char(quoted.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
            } else {
                bytes += escape == 'r' ? '\r' : escape == 'n' ? '\n' : escape == 't' ? '\t' : escape;
            }
        }
        if (bytes.size() != match.captured(2).toInt())
            return {{QStringLiteral("count"), text}};
        runs.append({match.captured(1), bytes});
    }
    return runs;
}


// A file system of its own, on a loop device in a temporary folder, that
// the test can freeze: writes to it then wait until it thaws, as on a disk
// that has stalled. Mounting takes root: without it, none is made.
class FreezableDisk {
public:
    FreezableDisk()
    {
        if (::geteuid() != 0)
            return;
        const QString image = m_folder.filePath(QStringLiteral("disk.img"));
        QFile file(image);
        m_mount = m_folder.filePath(QStringLiteral("mnt"));
        m_ready = file.open(QIODevice::WriteOnly) && file.resize(qint64(64) << 20) && QDir().mkdir(m_mount) &&
                  Run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), image}) &&
                  Run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, m_mount});
    }
    ~FreezableDisk()
    {
        if (!m_ready)
            return;
        Thaw();
        Run(QStringLiteral("umount"), {QStringLiteral("-l"), m_mount});
    }
    FreezableDisk(const FreezableDisk&) = delete;
    FreezableDisk& operator=(const FreezableDisk&) = delete;

    bool Ready() const { return m_ready; }
    QString FilePath(const QString& name) const { return m_mount + u'/' + name; }
    bool Freeze() { return Run(QStringLiteral("fsfreeze"), {QStringLiteral("-f"), m_mount}); }
    // False, and harmless, when it is not frozen.
    bool Thaw() { return Run(QStringLiteral("fsfreeze"), {QStringLiteral("-u"), m_mount}); }

private:
    static bool Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QTemporaryDir m_folder;
    QString m_mount;
    bool m_ready = false;
};

// COM1 mapped to the peer's terminal and opened, 8 data bits, no parity.
bool OpenOn(Session& session, const PtyPeer& peer, int baud, int flowControl)
{
    PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + peer.SlavePath(), {}, nullptr);
    return session.Open(PortSettings{1, baud, 'N', 8, 1, flowControl});
}

}  // namespace

class TestSessionLog : public QObject {
    Q_OBJECT

private slots:
    void marksEachRun_data()
    {
        QTest::addColumn<bool>("received");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("a command") << false << QByteArray("HON\r\n") << QByteArray(" TX 5 \"HON\\r\\n\"\n");
        // Six bytes are counted, though the quoted text is longer: a, quote, b, backslash, c and
        // tab.
        QTest::newRow("quotes and backslashes") << true << QByteArray("a\"b\\c\t") << QByteArray(" RX 6 \"a\\\"b\\\\c\\t\"\n");
        // The length is given because the bytes begin with a NUL. DEL is written in hex like the
        // bytes above it, although it is still ASCII.
        QTest::newRow("NUL, DEL and 8-bit bytes") << true << QByteArray("\0\x7F\xFF", 3) << QByteArray(" RX 3 \"\\x00\\x7F\\xFF\"\n");
        QTest::newRow("nothing") << true << QByteArray() << QByteArray(" RX 0 \"\"\n");
    }
    void marksEachRun()
    {
        QFETCH(bool, received);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, line);
        const QDateTime time(QDate(2026, 12, 15), QTime(13, 45, 2, 123));
        QCOMPARE(MarkedRun(time, received, bytes), "2026-12-15 13:45:02.123" + line);
    }

    // What crosses the line, both ways, in the order it crossed; in the file
    // as soon as it has crossed, with nothing held back for a flush.
    void logsBothWaysAsItGoes()
    {
        PtyPeer peer;
        Session session;
        QVERIFY(OpenOn(session, peer, 9600, 1));
        QTemporaryDir folder;
        SessionLog log;
        QString error;
        QVERIFY(log.Start(folder.filePath(QStringLiteral("session.log")), SessionLog::Form::Marked, &error));
        session.SetTap(&log);

        session.Send("HON\r\n");
        QVERIFY(peer.WaitForReceived(5, 5000));
        QTRY_COMPARE(ReadMarked(log.Path()).size(), 1);
        QVERIFY(peer.Send(QByteArray("OK\r\n\0\xFF", 6)));
        QTRY_COMPARE(session.Received().Size(), 6);
        session.Close();  // a log runs on across the port closing and opening
        QVERIFY(session.Open(session.Settings()));
        session.Write("Y\r\n");
        QVERIFY(peer.WaitForReceived(8, 5000));
        QTRY_COMPARE(ReadMarked(log.Path()).size(), 3);

        const QList<std::pair<QString, QByteArray>> runs = ReadMarked(log.Path());
        QCOMPARE(runs[0], std::pair(QStringLiteral("TX"), QByteArray("HON\r\n")));
        QCOMPARE(runs[1].first, QStringLiteral("RX"));
        QCOMPARE(runs[1].second, QByteArray("OK\r\n\0\xFF", 6));
        QCOMPARE(runs[2], std::pair(QStringLiteral("TX"), QByteArray("Y\r\n")));
        session.SetTap(nullptr);
    }

    void plainLogKeepsWhatArrivedByteForByte()
    {
        PtyPeer peer;
        Session session;
        QVERIFY(OpenOn(session, peer, 9600, 0));  // no XON/XOFF: every byte value is data
        QTemporaryDir folder;
        SessionLog log;
        QString error;
        QVERIFY(log.Start(folder.filePath(QStringLiteral("received.bin")), SessionLog::Form::Plain, &error));
        session.SetTap(&log);
        session.Send("ULC\r\n");
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all += char(i);
        QVERIFY(peer.Send(all));
        QTRY_COMPARE(ReadTestFile(log.Path()), all);
        log.Stop();
        QVERIFY(peer.Send("after the log stopped"));
        QTRY_COMPARE(session.Received().Size(), 256 + 21);
        QCOMPARE(ReadTestFile(log.Path()), all);
        session.SetTap(nullptr);
    }

    // A disk that fills and later has room again: the program is not stopped
    // by it, every record in the file is whole, the bytes that are missing
    // are counted, and in the marked form a note says how many and when.
    void survivesItsDisk_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::newRow("marked") << true;
        QTest::newRow("plain") << false;
    }
    void survivesItsDisk()
    {
        QFETCH(bool, marked);
        std::signal(SIGXFSZ, SIG_DFL);
        QTemporaryDir folder;
        SessionLog log;
        QString error;
        QVERIFY(log.Start(folder.filePath(QStringLiteral("session.log")),
                          marked ? SessionLog::Form::Marked : SessionLog::Form::Plain, &error));
        struct sigaction action {};
        ::sigaction(SIGXFSZ, nullptr, &action);
        QVERIFY(action.sa_handler == SIG_IGN);

        // Runs of 50 distinct bytes: 40 of them before the disk is full, 40
        // while it is, 10 once it has room again.
        const auto run = [](int i) { return QByteArray::number(i).rightJustified(3, '0').repeated(17).left(50); };
        const auto send = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                const QByteArray bytes = run(i);
                log.Received(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
                log.Flush();  // one record at a time, as a slow line brings them
            }
        };
        send(0, 40);
        const qint64 full = QFileInfo(log.Path()).size() + (marked ? 40 : 25);  // the next record does not fit whole
        {
            FileSizeLimit disk{rlim_t(full)};
            send(40, 80);
            QVERIFY(!log.Failure().isEmpty());
        }
        QCOMPARE(QFileInfo(log.Path()).size() <= full, true);
        send(80, 90);
        QVERIFY(log.Failure().isEmpty());
        QCOMPARE(log.Unlogged(), 40 * 50);

        QByteArray expected;
        for (int i : {0, 80}) {
            for (int j = i; j < i + (i == 0 ? 40 : 10); ++j)
                expected += run(j);
        }
        if (!marked) {
            QCOMPARE(ReadTestFile(log.Path()), expected);
            return;
        }
        const QList<std::pair<QString, QByteArray>> records = ReadMarked(log.Path());
        QCOMPARE(records.size(), 51);
        QByteArray logged;
        for (int i = 0; i < records.size(); ++i) {
            if (i == 40)
                continue;
            QCOMPARE(records[i].first, QStringLiteral("RX"));
            logged += records[i].second;
        }
        QCOMPARE(logged, expected);
        QCOMPARE(records[40].first, QStringLiteral("**"));
        QVERIFY2(records[40].second.startsWith(QStringLiteral("2000 個位元組沒有記錄（").toUtf8()), records[40].second.constData());
    }

    // A disk that stalls (here a file system frozen) never holds the port's
    // reader up: the bytes go on arriving, those the log cannot take are
    // counted, and once the disk moves again a note says how many.
    void aStalledDiskNeverHoldsTheReaderUp()
    {
        FreezableDisk disk;
        if (!disk.Ready())
            QSKIP("a disk that stalls is a file system of its own, frozen: that takes root");
        const QString path = disk.FilePath(QStringLiteral("stalled.log"));
        PtyPeer peer;
        Session session;
        QVERIFY(OpenOn(session, peer, 115200, 0));
        SessionLog log;
        const auto thaw = qScopeGuard([&] { disk.Thaw(); });  // before the log waits for its writer
        QString error;
        QVERIFY(log.Start(path, SessionLog::Form::Marked, &error));
        session.SetTap(&log);
        QVERIFY(disk.Freeze());

        const QByteArray chunk(1 << 20, 'x');
        const qint64 total = 2 * SessionLog::kMaxQueued + 4 * chunk.size();  // more than the log may hold back
        for (qint64 sent = 0; sent < total; sent += chunk.size()) {
            QVERIFY(peer.Send(chunk));
            QTRY_COMPARE_WITH_TIMEOUT(session.Received().Size(), chunk.size(), 10000);
            session.Received().Clear();
        }
        QTRY_VERIFY(log.Unlogged() > 0);
        QCOMPARE(log.Failure(), QStringLiteral("磁碟寫入太慢，記錄跟不上"));

        // The disk moves again: what waited goes out, then, before the next
        // run, a note of the gap.
        QVERIFY(disk.Thaw());
        log.Flush();
        QVERIFY(peer.Send("after"));
        QTRY_VERIFY_WITH_TIMEOUT(log.Failure().isEmpty(), 20000);
        session.SetTap(nullptr);
        log.Stop();
        const QByteArray logged = ReadTestFile(path);
        QVERIFY(logged.contains(QStringLiteral(" 個位元組沒有記錄（").toUtf8()));
        QVERIFY(logged.endsWith("RX 5 \"after\"\n"));
    }

    void aDeletedLogFileIsNoticed()
    {
        QTemporaryDir folder;
        SessionLog log;
        QString error;
        QVERIFY(log.Start(folder.filePath(QStringLiteral("session.log")), SessionLog::Form::Marked, &error));
        QVERIFY(!log.FileGone());
        QVERIFY(QFile::remove(log.Path()));
        QVERIFY(log.FileGone());
    }

    void notesAreOneLineOfTheirOwn()
    {
        const QDateTime time(QDate(2026, 12, 15), QTime(13, 45, 2, 123));
        QCOMPARE(MarkedNote(time, QStringLiteral("COM5 已斷線\r\n下一行")),
                 QStringLiteral("2026-12-15 13:45:02.123 ** COM5 已斷線  下一行\n").toUtf8());
    }

    // A log goes only into a file: the drive's own terminal, a link to it or
    // a named pipe is refused with what it is, a log already running goes
    // on, and not a byte reaches what was named. Through a link to a file,
    // the file it leads to is added to.
    void logsOnlyIntoAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        QTest::newRow("the drive's terminal") << "TERMINAL" << "是裝置，不是一般檔案";
        QTest::newRow("a link to the terminal") << "to-terminal" << "是指向 TERMINAL 的連結，那是裝置，不是一般檔案";
        QTest::newRow("a named pipe") << "fifo" << "是具名管道，不是一般檔案";
        QTest::newRow("a link to a file") << "to-file" << "";
    }
    void logsOnlyIntoAFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, why);
        PtyPeer peer;
        QTemporaryDir folder;
        const QString file = WriteTestFile(folder, QStringLiteral("earlier.log"), "earlier\n");
        QVERIFY(QFile::link(peer.SlavePath(), folder.filePath(QStringLiteral("to-terminal"))));
        QVERIFY(QFile::link(file, folder.filePath(QStringLiteral("to-file"))));
        const QByteArray fifo = QFile::encodeName(folder.filePath(QStringLiteral("fifo")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        const QString path = name == QLatin1String("TERMINAL") ? peer.SlavePath() : folder.filePath(name);
        why.replace(QStringLiteral("TERMINAL"), peer.SlavePath());

        SessionLog log;
        const QString running = folder.filePath(QStringLiteral("running.log"));
        QString error;
        QVERIFY(log.Start(running, SessionLog::Form::Plain, &error));
        QCOMPARE(log.Start(path, SessionLog::Form::Plain, &error), why.isEmpty());
        QCOMPARE(error, why);
        QCOMPARE(log.Path(), why.isEmpty() ? path : running);
        log.Received(reinterpret_cast<const std::uint8_t*>("PN1=5\r\n"), 7);
        log.Stop();

        // The terminal's barrier: what the log sent would have come before it.
        const int terminal = ::open(QFile::encodeName(peer.SlavePath()).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        QCOMPARE(::write(terminal, "end", 3), ssize_t(3));
        ::close(terminal);
        QVERIFY(peer.WaitForReceived(3, 10'000));
        QCOMPARE(peer.Received(), QByteArray("end"));
        char buffer[16];
        QCOMPARE(::read(reader, buffer, sizeof buffer), ssize_t(0));
        ::close(reader);
        QCOMPARE(QFileInfo(folder.filePath(QStringLiteral("to-file"))).symLinkTarget(), file);
        QCOMPARE(ReadTestFile(file), why.isEmpty() ? QByteArray("earlier\nPN1=5\r\n") : QByteArray("earlier\n"));
        QCOMPARE(ReadTestFile(running), why.isEmpty() ? QByteArray() : QByteArray("PN1=5\r\n"));
    }

    void aLogThatCannotBeWrittenSaysWhy()
    {
        SessionLog log;
        QString error;
        // Start does not create the missing folder; it returns false, fills in the error and
        // leaves the log not running.
        QVERIFY(!log.Start(QStringLiteral("/nonexistent-folder/session.log"), SessionLog::Form::Marked, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!log.IsRunning());
    }
};

QTEST_GUILESS_MAIN(TestSessionLog)
#include "tst_session_log.moc"
