/*
 * Drives a serial port object against a pseudo-terminal, whose other end, a PtyPeer, plays the
 * attached device. Each test gets a new peer and a new port, with COM1 mapped to the peer's
 * terminal, opens the port and then starts its reader thread. Bytes from the peer land in one
 * shared buffer, which the tests poll while the reader runs; bytes written by the port are checked
 * at the peer and, in some tests, through a tap. A replacement for tcsetattr records the settings
 * on their way to the device. The COM map and that record outlive a test, so they are set or
 * emptied again before use.
 */
#include "serial/ByteTap.h"
#include "serial/CSerialPort.h"
#include "serial/LineSettings.h"
#include "serial/PortMap.h"
#include "serial/ReceivedBytes.h"

#include "DebugCapture.h"
#include "PtyPeer.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// A pseudo-terminal keeps only part of the line settings it is given (it
// always keeps 8 data bits and no parity), so the settings handed to the
// device are recorded on their way to it as well.
namespace {

std::mutex g_settingsLock;
std::vector<termios> g_settingsGiven;

// Returns the first settings, as an open that fails hands the old ones back afterwards. With
// nothing recorded the result is all zero, whose speed is B0, so a comparison with any speed in
// the table fails.
termios FirstSettingsGiven()
{
    const std::lock_guard guard(g_settingsLock);
    return g_settingsGiven.empty() ? termios{} : g_settingsGiven.front();
}

// The list lasts as long as the program, so without this the settings of an earlier test or row
// would still stand at its front.
void ForgetSettingsGiven()
{
    const std::lock_guard guard(g_settingsLock);
    g_settingsGiven.clear();
}

}  // namespace

// Defined in the test program, this function is found ahead of the C library's at dynamic linking,
// so calls to tcsetattr pass through here. The copy is taken before the real call and shows what
// was asked for, whatever the terminal keeps of it.
extern "C" int tcsetattr(int fd, int action, const termios* settings)
{
    using Real = int (*)(int, int, const termios*);
    // RTLD_NEXT looks for the name behind this program in the search order; a plain call to
    // tcsetattr would come back here without end. Being static, the pointer is looked up once.
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "tcsetattr"));
    {
        // The inner block frees the lock before the real call, so a slow device does not hold up
        // the functions that read the list.
        const std::lock_guard guard(g_settingsLock);
        g_settingsGiven.push_back(*settings);
    }
    return real(fd, action, settings);
}

namespace {

// The condition is tested before the clock, so one that already holds passes at once and one that
// holds after the last sleep still counts. It runs on the calling thread about every 2 ms, so what
// it reads must bear being changed by the reader thread meanwhile.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// The bytes the port says it wrote, as a session log gets them.
class SentBytes : public ByteTap {
public:
    void Received(const std::uint8_t*, std::size_t) override {}
    // The lock lets a test poll All() while another thread is appending.
    void Sent(const std::uint8_t* bytes, std::size_t count) override
    {
        const std::lock_guard guard(m_lock);
        m_sent.append(reinterpret_cast<const char*>(bytes), qsizetype(count));
    }
    // Copies the bytes out while the lock is held, so the result shares no storage with the array
    // that goes on growing.
    QByteArray All() const
    {
        const std::lock_guard guard(m_lock);
        return QByteArray(m_sent.constData(), m_sent.size());
    }

private:
    mutable std::mutex m_lock;
    QByteArray m_sent;
};

// The same seed gives the same bytes in every run, so a failure can be repeated. Values run from 0
// to 255, so control characters such as 0x11 and 0x13 occur too and have to pass unchanged.
QByteArray RandomBytes(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

}  // namespace

class TestSerialPort : public QObject {
    Q_OBJECT

private:
    PtyPeer* m_peer = nullptr;
    // A member, not made anew for each test, so contents and limit carry over until init() resets
    // them. The port gets its address and has to be gone before it.
    ReceivedBytes m_received;
    CSerialPort* m_port = nullptr;

    // Replaces the map of the whole process, leaving COM1 as its one entry. An open that follows
    // uses the new path, which lets a test point the same port elsewhere.
    void MapCom1(const QString& path)
    {
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + path, {}, nullptr);
    }
    // Opens COM1 with 9600,N,8,1 and no flow control, and starts the reader only if that worked.
    // Tests that need XON/XOFF call Open() themselves with 1 as the last argument.
    bool OpenAndStart()
    {
        if (!m_port->Open(1, 9600, 'N', 8, 1, 0))
            return false;
        m_port->StartReaderThread();
        return true;
    }

private slots:
    // Runs before each test and each data row. The limit goes back to 0 because one test sets 64
    // KiB, which would stall the tests that let megabytes pile up. The peer has to exist before
    // its path can be mapped.
    void init()
    {
        m_peer = new PtyPeer;
        m_received.Clear();
        m_received.SetLimit(0);
        m_port = new CSerialPort(&m_received);
        MapCom1(m_peer->SlavePath());
    }
    // Also runs after a failed check, which leaves the test early, so a test need not close the
    // port itself. The port goes before the peer whose terminal it uses.
    void cleanup()
    {
        delete m_port;
        delete m_peer;
    }

    // Flow control is 0 for none, 1 for XON/XOFF and 2 for RTS/CTS. The last column holds the
    // settings Open() must report as refused: 4800,E,7,1 loses both its 7 data bits and its
    // parity, while 19200,O,8,2 loses the parity alone, as two stop bits are kept.
    void lineSettingsReachTheDevice_data()
    {
        QTest::addColumn<int>("baud");
        QTest::addColumn<char>("parity");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("flowControl");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("parityFlags");
        QTest::addColumn<unsigned>("refused");  // by a pseudo-terminal

        const unsigned bits = kLineDataBits;
        const unsigned parity = kLineParity;
        QTest::newRow("9600,N,8,1") << 9600 << 'N' << 8 << 1 << 0 << int(B9600) << 0 << 0u;
        QTest::newRow("9600,N,8,1,x") << 9600 << 'N' << 8 << 1 << 1 << int(B9600) << 0 << 0u;
        QTest::newRow("9600,N,8,1,p") << 9600 << 'N' << 8 << 1 << 2 << int(B9600) << 0 << 0u;
        QTest::newRow("4800,E,7,1") << 4800 << 'E' << 7 << 1 << 0 << int(B4800) << int(PARENB) << (bits | parity);
        QTest::newRow("19200,O,8,2") << 19200 << 'O' << 8 << 2 << 0 << int(B19200) << int(PARENB | PARODD) << parity;
        // Mark and space parity both need CMSPAR; PARODD on top of it makes the fixed bit 1, and
        // without it the bit is 0.
        QTest::newRow("38400,M,7,2,x") << 38400 << 'M' << 7 << 2 << 1 << int(B38400) << int(PARENB | CMSPAR | PARODD)
                                       << (bits | parity);
        QTest::newRow("57600,S,8,1,p") << 57600 << 'S' << 8 << 1 << 2 << int(B57600) << int(PARENB | CMSPAR) << parity;
        QTest::newRow("115200,N,7,2") << 115200 << 'N' << 7 << 2 << 0 << int(B115200) << 0 << bits;
    }
    // Every setting reaches the device; one it does not keep fails the open,
    // and the device gets back the settings it had.
    void lineSettingsReachTheDevice()
    {
        QFETCH(int, baud);
        QFETCH(char, parity);
        QFETCH(int, dataBits);
        QFETCH(int, stopBits);
        QFETCH(int, flowControl);
        QFETCH(int, speed);
        QFETCH(int, parityFlags);
        QFETCH(unsigned, refused);

        const termios before = m_peer->DeviceSettings();
        // Emptied just before the open, so that the first entry is the one this open hands over.
        ForgetSettingsGiven();
        QCOMPARE(m_port->Open(1, baud, parity, dataBits, stopBits, flowControl), refused == 0);
        QCOMPARE(m_port->LastRefusedSettings(), refused);
        QCOMPARE(m_port->IsOpen(), refused == 0);
        const termios given = FirstSettingsGiven();
        const termios device = m_peer->DeviceSettings();
        // After a refusal the control, input and local flags must equal those read before the
        // open, so a failed open leaves no half-applied settings.
        if (refused != 0) {
            QCOMPARE(m_port->LastOpenError(), EINVAL);
            QCOMPARE(device.c_cflag, before.c_cflag);
            QCOMPARE(device.c_iflag, before.c_iflag);
            QCOMPARE(device.c_lflag, before.c_lflag);
        }

        // After an open that worked, both the settings handed over and those read back are
        // checked. After a refusal the device has its old settings again, so only the ones handed
        // over can be compared.
        for (const termios& settings : refused == 0 ? QList<termios>{given, device} : QList<termios>{given}) {
            QCOMPARE(int(cfgetospeed(&settings)), speed);
            QCOMPARE(bool(settings.c_cflag & CSTOPB), stopBits == 2);
            QCOMPARE(bool(settings.c_iflag & IXON), flowControl == 1);
            QCOMPARE(bool(settings.c_iflag & IXOFF), flowControl == 1);
            QCOMPARE(bool(settings.c_cflag & CRTSCTS), flowControl == 2);
            QCOMPARE(int(settings.c_cflag & (PARODD | CMSPAR)), parityFlags & (PARODD | CMSPAR));
            QCOMPARE(int(settings.c_lflag & (ICANON | ECHO)), 0);
            // With VMIN and VTIME both 0, a read returns at once with what is there, even if that
            // is nothing.
            QCOMPARE(int(settings.c_cc[VMIN]), 0);
            QCOMPARE(int(settings.c_cc[VTIME]), 0);
        }
        // Data bits and the parity switch are what a pseudo-terminal overrides, so these two
        // checks look at the settings handed over and not at the device.
        QCOMPARE(int(given.c_cflag & CSIZE), dataBits == 7 ? int(CS7) : int(CS8));
        QCOMPARE(int(given.c_cflag & (PARENB | PARODD | CMSPAR)), parityFlags);
    }

    // Writes of 1 to 300 bytes, about 150 on average, follow each other without a pause: 10,000
    // calls carry some 1.5 MB, slightly less than the stream holds. The peer is therefore compared
    // with the part up to offset, not with the whole stream.
    void burstOfWritesArrivesWholeAndInOrder()
    {
        QVERIFY(OpenAndStart());
        const QByteArray stream = RandomBytes(1'600'000, 7);
        QRandomGenerator sizes(11);
        qsizetype offset = 0;
        for (int call = 0; call < 10'000 && offset < stream.size(); ++call) {
            const qsizetype size = std::min<qsizetype>(1 + sizes.bounded(300), stream.size() - offset);
            m_port->Write(stream.constData() + offset, size);
            offset += size;
        }
        QVERIFY(m_peer->WaitForReceived(offset, 30'000));
        QCOMPARE(m_peer->Received(), stream.left(offset));
    }

    // A second short write follows at once, so a tail of the long one that was lost or sent late
    // would show up before or behind "after". The peer waits for 1500 + 5 bytes.
    void longWriteGoesOutWhole()
    {
        QVERIFY(OpenAndStart());
        const QByteArray block = RandomBytes(1500, 3);
        m_port->Write(block.constData(), block.size());
        m_port->Write("after", 5);
        QVERIFY(m_peer->WaitForReceived(1505, 5000));
        QCOMPARE(m_peer->Received(), block + "after");
    }

    void everyReceivedByteArrivesInOrderAlsoWhileWriting()
    {
        QVERIFY(OpenAndStart());
        const QByteArray incoming = RandomBytes(10 * 1024 * 1024, 5);
        // Sending needs its own thread, since the terminal holds far less than 10 MiB and the peer
        // gets on only as the reader empties it, while this thread writes the other way.
        std::thread sender([&] { m_peer->Send(incoming); });

        const QByteArray outgoing = RandomBytes(1024 * 1024, 9);
        // 1 MiB is exactly 2048 blocks of 512 bytes, so the last write does not run past the end.
        for (qsizetype offset = 0; offset < outgoing.size(); offset += 512)
            m_port->Write(outgoing.constData() + offset, 512);

        // The result is kept and checked after the join: a failed QVERIFY returns at once, and
        // destroying a std::thread that has not been joined ends the program.
        const bool complete = WaitUntil([&] { return m_received.Size() >= incoming.size(); }, 60'000);
        sender.join();
        QVERIFY(complete);
        QVERIFY(m_received.CopyFrom() == incoming);
        QVERIFY(m_peer->WaitForReceived(outgoing.size(), 30'000));
        QVERIFY(m_peer->Received() == outgoing);
    }

    // A buffer at its limit stops the reading: the peer's writes wait in the
    // terminal, nothing is lost, and the reader goes on as room is made.
    void aFullBufferHoldsThePeerBack()
    {
        constexpr qsizetype kLimit = 64 * 1024;
        m_received.SetLimit(kLimit);
        QVERIFY(OpenAndStart());
        const QByteArray incoming = RandomBytes(4 * 1024 * 1024, 3);
        std::atomic<bool> sent = false;
        std::thread sender([&] { sent = m_peer->Send(incoming); });
        // Waits until the buffer has reached its limit, so that the next check finds the peer
        // really held up, with most of the 4 MiB still to be sent.
        QVERIFY(WaitUntil([&] { return m_received.Size() >= kLimit; }, 10'000));
        QVERIFY(!sent);  // the terminal holds far less than the rest
        QByteArray taken;
        qsizetype most = 0;
        while (taken.size() < incoming.size() && WaitUntil([&] { return m_received.Size() > 0; }, 10'000)) {
            // The size is sampled before each removal, when the buffer is at its fullest.
            most = std::max(most, m_received.Size());
            const qint64 from = m_received.Begin();
            taken += m_received.Copy(from, from + 16 * 1024);
            m_received.DropBefore(m_received.Begin() + 16 * 1024);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a consumer slower than the line
        }
        sender.join();
        QVERIFY(sent);
        // The first sample is already at the limit or above it, so equality means that no sample
        // found the reader going past 64 KiB.
        QCOMPARE(most, kLimit);
        QVERIFY(taken == incoming);
    }

    void hangUpEndsTheReaderThread()
    {
        std::atomic<int> reports = 0;
        // Set before the open, so it is in place before the reader can notice a loss. The counter
        // is atomic so that the handler may run on another thread.
        m_port->SetDeviceLostHandler([&] { ++reports; });
        QVERIFY(OpenAndStart());
        m_peer->Send("last words");
        // All 10 bytes have to be in the buffer before the hang-up, because what still lies in the
        // terminal then may be lost.
        QVERIFY(WaitUntil([&] { return m_received.Size() == 10; }, 5000));
        m_peer->HangUp();

        QVERIFY(WaitUntil([&] { return !m_port->IsAlive(); }, 5000));
        QVERIFY(m_port->DeviceLost());
        // Exactly one report: the loss must be neither missed nor announced twice.
        QCOMPARE(reports.load(), 1);
        QCOMPARE(m_received.CopyFrom(), QByteArray("last words"));
        m_port->Write("nowhere", 7);  // nothing to write to and nothing to block
        m_port->Close();
        QVERIFY(!m_port->IsOpen());
    }

    // The link plays a device name that stays the same while the device behind it changes. After
    // the hang-up it is pointed at a second terminal, and the same port must open that one, clear
    // its lost state and write to it.
    void reopensOnceTheDeviceIsBack()
    {
        QTemporaryDir folder;
        const QString link = folder.filePath(QStringLiteral("ttyV0"));
        QVERIFY(QFile::link(m_peer->SlavePath(), link));
        MapCom1(link);
        QVERIFY(OpenAndStart());
        m_peer->HangUp();
        QVERIFY(WaitUntil([&] { return m_port->DeviceLost(); }, 5000));
        m_port->Close();

        PtyPeer replugged;
        QVERIFY(QFile::remove(link));
        QVERIFY(QFile::link(replugged.SlavePath(), link));
        QVERIFY(OpenAndStart());
        QVERIFY(!m_port->DeviceLost());
        m_port->Write("hello", 5);
        QVERIFY(replugged.WaitForReceived(5, 5000));
        QCOMPARE(replugged.Received(), QByteArray("hello"));
        // Closed here because the second peer is gone at the end of this function, while the port
        // lives on until cleanup().
        m_port->Close();
    }

    void closeWhileThePeerStreamsReturns()
    {
        QVERIFY(OpenAndStart());
        std::atomic<bool> stop = false;
        std::thread streamer([&] {
            const QByteArray chunk = RandomBytes(4096, 1);
            while (!stop)
                m_peer->Send(chunk, 50);
        });
        // More than 100,000 bytes in the buffer show that the reader is in the thick of it when
        // the close comes.
        QVERIFY(WaitUntil([&] { return m_received.Size() > 100'000; }, 10'000));
        QElapsedTimer clock;
        clock.start();
        m_port->Close();
        // Timed before the streamer is stopped and joined, so its last send does not count as part
        // of closing.
        const qint64 closing = clock.elapsed();
        stop = true;
        streamer.join();
        QVERIFY(!m_port->IsAlive());
        QVERIFY2(closing < 2000, qPrintable(QString::number(closing)));
    }

    // Opening a port that is in use stops its reader and leaves it stopped, so StartReaderThread()
    // has to be called again. Nothing arrived before that, so a size of 5 means "again" and
    // nothing else.
    void openStopsTheRunningReaderFirst()
    {
        QVERIFY(OpenAndStart());
        QVERIFY(m_port->IsAlive());
        QVERIFY(m_port->Open(1, 19200, 'N', 8, 1, 0));
        QVERIFY(!m_port->IsAlive());
        m_port->StartReaderThread();
        m_peer->Send("again");
        QVERIFY(WaitUntil([&] { return m_received.Size() == 5; }, 5000));
        m_port->Write("ok", 2);
        QVERIFY(m_peer->WaitForReceived(2, 5000));
        QCOMPARE(m_peer->Received(), QByteArray("ok"));
    }

    // Bytes written while the port is closed are dropped, not queued for the next open, both
    // before the first open and after a close.
    void writesWhileClosedNeverReachTheLine()
    {
        m_port->Write("before the first open", 21);
        QVERIFY(OpenAndStart());
        m_port->Close();
        m_port->Write("while closed", 12);
        QVERIFY(OpenAndStart());
        m_port->Write("kept", 4);
        QVERIFY(m_peer->WaitForReceived(4, 5000));
        // Four bytes have arrived by now; the extra 100 ms gives stray ones from the closed times
        // a chance to show up behind them.
        QTest::qWait(100);
        QCOMPARE(m_peer->Received(), QByteArray("kept"));
    }

    void openFailsForAMissingDevice()
    {
        DebugCapture debug;
        MapCom1(QStringLiteral("/dev/ttyKorvantMissing"));
        QVERIFY(!m_port->Open(1, 9600, 'N', 8, 1, 0));
        QVERIFY(!m_port->IsOpen());
        // Error 2 is ENOENT. Exactly one line is expected, so a failed open must report itself
        // once.
        QCOMPARE(debug.Lines(), QStringList{QStringLiteral("open /dev/ttyKorvantMissing err 2")});

        // The same port object must still be usable after the failed open.
        MapCom1(m_peer->SlavePath());
        QVERIFY(OpenAndStart());
    }

    void openFailsForANameWithoutDevice()
    {
        DebugCapture debug;
        // The map holds COM1 alone, so COM7 has no path. The message then shows the port name in
        // its place, with the same error 2.
        QVERIFY(!m_port->Open(7, 9600, 'N', 8, 1, 0));
        QCOMPARE(debug.Lines(), QStringList{QStringLiteral("open COM7 err 2")});
    }

    void openFailsWhileAnotherProgramHoldsTheDevice_data()
    {
        QTest::addColumn<bool>("exclusiveMode");
        QTest::newRow("advisory lock") << false;
        QTest::newRow("exclusive mode") << true;
    }
    // A second descriptor in this process can play the other program: a flock belongs to the open
    // file and not to the process, and exclusive mode turns away later opens of the terminal.
    void openFailsWhileAnotherProgramHoldsTheDevice()
    {
        QFETCH(bool, exclusiveMode);
        DebugCapture debug;
        const QByteArray path = m_peer->SlavePath().toLocal8Bit();
        const int holder = ::open(path.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(exclusiveMode ? ::ioctl(holder, TIOCEXCL) : ::flock(holder, LOCK_EX), 0);

        QVERIFY(!m_port->Open(1, 9600, 'N', 8, 1, 0));
        // Both rows expect 16, EBUSY, although a flock held elsewhere reports EWOULDBLOCK by
        // itself.
        QCOMPARE(debug.Lines(), QStringList{QStringLiteral("open %1 err 16").arg(m_peer->SlavePath())});

        // Exclusive mode belongs to the terminal, which the peer keeps alive, so closing the
        // holder alone could leave it set. The advisory lock goes with the descriptor.
        if (exclusiveMode)
            ::ioctl(holder, TIOCNXCL);
        ::close(holder);
        QVERIFY(OpenAndStart());
    }

    // Only a terminal opens: nothing else is opened, let alone written to.
    void opensNothingButTerminals_data()
    {
        QTest::addColumn<QString>("device");
        QTest::newRow("regular file") << "FOLDER/plain";
        QTest::newRow("FIFO") << "FOLDER/fifo";
        QTest::newRow("folder") << "FOLDER";
        QTest::newRow("/dev/null") << "/dev/null";
        QTest::newRow("/dev/zero") << "/dev/zero";
    }
    // The folder exists only once the test runs, so the rows carry FOLDER as a placeholder. All
    // rows must give ENOTTY, even the folder, for which a plain open for writing reports EISDIR.
    void opensNothingButTerminals()
    {
        QFETCH(QString, device);
        QTemporaryDir folder;
        QFile plain(folder.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        QCOMPARE(plain.write("kept"), 4);
        plain.close();
        QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
        device.replace(QStringLiteral("FOLDER"), folder.path());
        MapCom1(device);

        QVERIFY(!m_port->Open(1, 9600, 'N', 8, 1, 0));
        QVERIFY(!m_port->IsOpen());
        QCOMPARE(m_port->LastOpenError(), ENOTTY);
        // The port did not open, so this write must go nowhere; the file is read again to show
        // that it still holds its four bytes.
        m_port->Write("HON\r\n", 5);
        QVERIFY(plain.open(QIODevice::ReadOnly));
        QCOMPARE(plain.readAll(), QByteArray("kept"));
    }

    // Drained, every byte handed over is on the line, also when the port
    // closes right after.
    void drainedBytesAreOnTheLineBeforeClosing()
    {
        SentBytes log;
        m_port->SetTap(&log);
        QVERIFY(OpenAndStart());
        const QByteArray block = RandomBytes(200'000, 13);
        for (qsizetype offset = 0; offset < block.size(); offset += 5000)
            m_port->Write(block.constData() + offset, 5000);
        m_port->Write("SAVE P\r\n", 8);
        const CSerialPortBase::Unsent unsent = m_port->Drain(std::chrono::milliseconds(500));
        m_port->Close();
        // Checked only after Close(), so that nothing between the drain and the close gives late
        // bytes more time.
        QVERIFY(unsent.None());
        QVERIFY(m_peer->WaitForReceived(block.size() + 8, 10'000));
        QVERIFY(m_peer->Received() == block + "SAVE P\r\n");
        QVERIFY(log.All() == block + "SAVE P\r\n");
        // The port outlives the log, which is gone when this function returns, so the tap has to
        // be taken off first.
        m_port->SetTap(nullptr);
    }

    // A drive that holds XOFF does not hold the drain for ever: out of
    // patience, the bytes it kept back are named, and the session log never
    // had them.
    void aDrainHeldUpByXoffNamesWhatDidNotGoOut()
    {
        SentBytes log;
        m_port->SetTap(&log);
        QVERIFY(m_port->Open(1, 9600, 'N', 8, 1, 1));
        m_port->StartReaderThread();
        QVERIFY(m_peer->Send("\x13" "held"));  // the line discipline takes the XOFF before what follows it
        // The line discipline swallows the XOFF, so 4 bytes arrive and not 5. Once they are here,
        // the XOFF is in force and the next write is sure to be held.
        QVERIFY(WaitUntil([&] { return m_received.Size() == 4; }, 5000));
        m_port->Write("SAVE P\r\n", 8);
        QElapsedTimer clock;
        clock.start();
        const CSerialPortBase::Unsent unsent = m_port->Drain(std::chrono::milliseconds(500));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        m_port->Close();
        // The drain gives both the count and the bytes themselves, so a caller can tell which
        // command stayed behind.
        QCOMPARE(unsent.notWritten, std::size_t(8));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(unsent.first.data()), qsizetype(unsent.first.size())),
                 QByteArray("SAVE P\r\n"));
        QCOMPARE(log.All(), QByteArray());
        QCOMPARE(m_peer->Received(), QByteArray());
        m_port->SetTap(nullptr);
    }

    // A drive may hold the line with XOFF while it works (storing a program,
    // say): a write waits for XON up to 100 ms for each of its bytes and then
    // goes out whole. Held longer, it is given up: nothing of it reaches the
    // line or the session log, the port says why, and what follows still goes.
    void aWriteWaitsForXonWithinItsLimit_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::newRow("held within the limit") << 200;
        QTest::newRow("held past the limit") << 1500;
    }
    void aWriteWaitsForXonWithinItsLimit()
    {
        QFETCH(int, holdMs);
        // The limit grows with the length of the write: 8 bytes at 100 ms each give 800 ms, so 200
        // ms lies within it and 1500 ms past it.
        const bool within = holdMs < 8 * CSerialPortBase::kWaitPerByte.count();
        SentBytes log;
        m_port->SetTap(&log);
        QVERIFY(m_port->Open(1, 9600, 'N', 8, 1, 1));
        m_port->StartReaderThread();
        const std::uint64_t cutBefore = m_port->WritesCut();
        QVERIFY(m_peer->Send("\x13" "held"));  // the line discipline takes the XOFF before what follows it
        QVERIFY(WaitUntil([&] { return m_received.Size() == 4; }, 5000));
        m_port->Write("SAVE P\r\n", 8, true);
        // Can be read after the write without missing anything, as the line is still held and none
        // of the 8 bytes can have gone out.
        const std::uint32_t countedBefore = m_port->CountedWritten();
        QTest::qWait(holdMs);
        QCOMPARE(m_peer->Received(), QByteArray());
        QVERIFY(m_peer->Send("\x11"));
        m_port->Write("after", 5);
        QVERIFY(m_peer->WaitForReceived(within ? 13 : 5, 5000));
        QCOMPARE(m_peer->Received(), within ? QByteArray("SAVE P\r\nafter") : QByteArray("after"));
        // The log may learn of the bytes a little after the peer has them, so it is polled before
        // the comparison.
        QVERIFY(WaitUntil([&] { return log.All().endsWith("after"); }, 5000));
        QCOMPARE(log.All(), m_peer->Received());
        // Only the first write was made with true as its last argument, so the count grows by 8
        // and not by 13; given up, it does not grow at all.
        QCOMPARE(m_port->CountedWritten() - countedBefore, within ? 8u : 0u);
        QCOMPARE(m_port->WritesCut() - cutBefore, within ? 0u : 1u);
        if (!within) {
            const CSerialPortBase::WriteStop stop = m_port->LastWriteStop();
            QCOMPARE(int(stop.cut), int(CSerialPortBase::WriteCut::FlowControl));
            QCOMPARE(stop.written, std::size_t(0));
            QCOMPARE(stop.requested, std::size_t(8));
        }
        m_port->SetTap(nullptr);
    }

    // A file's line that cannot go out whole takes the lines after it along:
    // the drive never gets a file with a hole in it.
    void aPacedLineCutShortDropsTheLinesAfterIt()
    {
        QVERIFY(m_port->Open(1, 9600, 'N', 8, 1, 1));
        m_port->StartReaderThread();
        QVERIFY(m_peer->Send("\x13" "held"));
        QVERIFY(WaitUntil([&] { return m_received.Size() == 4; }, 5000));
        std::vector<std::vector<std::uint8_t>> pieces;
        for (const char* line : {"A\r\n", "B\r\n", "C\r\n"})
            pieces.emplace_back(line, line + 3);
        const std::uint64_t cutBefore = m_port->WritesCut();
        m_port->WritePaced(pieces, std::chrono::milliseconds(20));
        // XON may follow only once a write has been cut, otherwise the first line would still go
        // out. Its 3 bytes are worth about 300 ms of waiting, well inside the 5 seconds.
        QVERIFY(WaitUntil([&] { return m_port->WritesCut() > cutBefore; }, 5000));
        QVERIFY(m_peer->Send("\x11"));
        m_port->Write("END", 3);
        QVERIFY(m_peer->WaitForReceived(3, 5000));
        QCOMPARE(m_peer->Received(), QByteArray("END"));  // the queue is in order: nothing paced follows
        QCOMPARE(m_port->PacedWritten(), std::size_t(0));
        // Three lines of 3 bytes: the lines dropped along with the first count as not written too.
        QCOMPARE(m_port->Drain(std::chrono::milliseconds(500)).notWritten, std::size_t(9));
    }

    // A file's lines go out one every 20 ms on a schedule the reader thread
    // keeps; dropped, the lines not begun never go out, and the line stops
    // after a whole one.
    void pacedPiecesKeepTheirScheduleAndStopAtALine()
    {
        QVERIFY(OpenAndStart());
        std::vector<std::vector<std::uint8_t>> pieces;
        QByteArray all;
        for (int i = 0; i < 30; ++i) {
            const QByteArray line = "LINE " + QByteArray::number(i) + "\r\n";
            pieces.emplace_back(line.begin(), line.end());
            all += line;
        }
        QElapsedTimer clock;
        clock.start();
        m_port->WritePaced(pieces, std::chrono::milliseconds(20));
        QVERIFY(WaitUntil([&] { return m_port->PacedWritten() >= 10; }, 5000));
        // Ten lines have nine gaps between them, so the tenth cannot be out before 180 ms.
        QVERIFY2(clock.elapsed() >= 9 * 20, qPrintable(QString::number(clock.elapsed())));
        m_port->DropPaced();
        const std::size_t written = m_port->PacedWritten();
        m_port->Write("END", 3);  // the queue is in order: once END is here, nothing paced follows
        QVERIFY(m_peer->WaitForReceived(3, 5000));
        // The wait for 3 bytes is already met by the paced lines, so the arrival of END is awaited
        // separately.
        QVERIFY(WaitUntil([&] { return m_peer->Received().endsWith("END"); }, 5000));
        const QByteArray received = m_peer->Received().chopped(3);
        // What arrived must be an unbroken start of the file that ends with a whole line.
        QVERIFY2(all.startsWith(received) && received.endsWith("\r\n"), received.constData());
        QCOMPARE(std::size_t(received.count('\n')), m_port->PacedWritten());
        // One line may have been under way when the rest was dropped, and it is still finished.
        QVERIFY(m_port->PacedWritten() <= written + 1);
        // All 30 lines would take 29 x 20 = 580 ms, and the drop came soon after the tenth.
        QVERIFY(m_port->PacedWritten() < 30);
    }

    // The bytes a UART would still be sending at the line's speed count as
    // waiting, also on a pseudo-terminal, which has no buffer to ask.
    void outputWaitsWhileTheWireCarriesIt()
    {
        QVERIFY(OpenAndStart());  // 9600 baud, 10 bits a byte: 960 bytes a second
        QVERIFY(!m_port->OutputPending());
        QElapsedTimer clock;
        clock.start();
        m_port->Write(QByteArray(480, 'x').constData(), 480);
        QVERIFY(m_port->OutputPending());
        QVERIFY(m_peer->WaitForReceived(480, 5000));
        // The peer has all 480 bytes long before a wire could have carried them, so the port must
        // go by its own reckoning: 480 / 960 is half a second.
        const bool pendingWhileOnTheWire = m_port->OutputPending();
        const qint64 at = clock.elapsed();
        QVERIFY(WaitUntil([&] { return !m_port->OutputPending(); }, 5000));
        // On a busy machine the half second may be nearly over by now, so the sample counts only
        // when it was taken early enough.
        if (at < 400)  // the half second the wire needs is not over yet
            QVERIFY(pendingWhileOnTheWire);
        // 50 ms less than the reckoned 500, as a margin for timing.
        QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serial_port.moc"
