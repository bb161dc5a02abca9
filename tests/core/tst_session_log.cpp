#include "core/Session.h"
#include "core/SessionLog.h"
#include "serial/PortMap.h"

#include "FileSizeLimit.h"
#include "PtyPeer.h"
#include "TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
        QTest::newRow("quotes and backslashes") << true << QByteArray("a\"b\\c\t") << QByteArray(" RX 6 \"a\\\"b\\\\c\\t\"\n");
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

    // A disk that stalls (here a pipe nobody reads) never holds the port's
    // reader up: the bytes go on arriving, those the log cannot take are
    // counted, and once the disk moves again a note says how many.
    void aStalledDiskNeverHoldsTheReaderUp()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("stalled.log"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        PtyPeer peer;
        Session session;
        QVERIFY(OpenOn(session, peer, 115200, 0));
        SessionLog log;
        QString error;
        QVERIFY(log.Start(path, SessionLog::Form::Marked, &error));
        session.SetTap(&log);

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
        QByteArray logged;
        {
            const std::jthread drain([&](std::stop_token stop) {
                char buffer[65536];
                while (!stop.stop_requested()) {
                    const ssize_t got = ::read(reader, buffer, sizeof buffer);
                    if (got > 0)
                        logged.append(buffer, got);
                    else
                        QThread::msleep(1);
                }
            });
            log.Flush();
            QVERIFY(peer.Send("after"));
            QTRY_VERIFY_WITH_TIMEOUT(log.Failure().isEmpty(), 20000);
            session.SetTap(nullptr);
            log.Stop();
        }
        // What the log wrote as it stopped may still be in the pipe when the
        // drain was told to end.
        char rest[65536];
        for (ssize_t got; (got = ::read(reader, rest, sizeof rest)) > 0;)
            logged.append(rest, got);
        ::close(reader);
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

    void aLogThatCannotBeWrittenSaysWhy()
    {
        SessionLog log;
        QString error;
        QVERIFY(!log.Start(QStringLiteral("/nonexistent-folder/session.log"), SessionLog::Form::Marked, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!log.IsRunning());
    }
};

QTEST_GUILESS_MAIN(TestSessionLog)
#include "tst_session_log.moc"
