/*
 * Checks the text form of serial line settings and its way into a termios structure, all in
 * memory, with no device opened. LineSettingsText builds the text from numbers,
 * ApplyLineSettingsText puts a text into a termios or refuses it, and PrepareRawTermios switches
 * the terminal's own processing off. Qt Test runs a test once for each row that the _data function
 * of the same name adds, so a new case is a new row there.
 */
#include "serial/LineSettings.h"

#include <QtTest>

#include <cstring>

class TestLineSettings : public QObject {
    Q_OBJECT

private slots:
    // Flow control is the part that changes the shape of the text: 0 adds nothing, 1 adds ",x" and
    // 2 adds ",p".
    void settingsText_data()
    {
        QTest::addColumn<int>("baud");
        QTest::addColumn<char>("parity");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("flowControl");
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("none") << 9600 << 'N' << 8 << 1 << 0 << QByteArray("9600,N,8,1");
        QTest::newRow("xon/xoff") << 9600 << 'N' << 8 << 1 << 1 << QByteArray("9600,N,8,1,x");
        QTest::newRow("hardware") << 9600 << 'N' << 8 << 1 << 2 << QByteArray("9600,N,8,1,p");
        QTest::newRow("other values") << 115200 << 'M' << 7 << 2 << 0 << QByteArray("115200,M,7,2");
    }
    void settingsText()
    {
        QFETCH(int, baud);
        QFETCH(char, parity);
        QFETCH(int, dataBits);
        QFETCH(int, stopBits);
        QFETCH(int, flowControl);
        QFETCH(QByteArray, text);
        QCOMPARE(QByteArray::fromStdString(LineSettingsText(baud, parity, dataBits, stopBits, flowControl)), text);
    }

    // Each row lists the complete expected outcome, so flags that must end up cleared are checked
    // as well as those that must be set.
    void appliesTheText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("parityFlags");
        QTest::addColumn<bool>("twoStopBits");
        QTest::addColumn<bool>("xonXoff");
        QTest::addColumn<bool>("hardware");

        QTest::newRow("9600,N,8,1") << QByteArray("9600,N,8,1") << int(B9600) << int(CS8) << 0 << false << false << false;
        QTest::newRow("even") << QByteArray("4800,E,7,1") << int(B4800) << int(CS7) << int(PARENB) << false << false << false;
        QTest::newRow("odd") << QByteArray("19200,O,8,2") << int(B19200) << int(CS8) << int(PARENB | PARODD) << true << false << false;
        // Mark and space both need CMSPAR with PARENB; PARODD tells them apart, set for mark and
        // clear for space.
        QTest::newRow("mark") << QByteArray("38400,M,7,2") << int(B38400) << int(CS7) << int(PARENB | CMSPAR | PARODD) << true << false << false;
        QTest::newRow("space") << QByteArray("57600,S,8,1") << int(B57600) << int(CS8) << int(PARENB | CMSPAR) << false << false << false;
        QTest::newRow("xon/xoff") << QByteArray("9600,N,8,1,x") << int(B9600) << int(CS8) << 0 << false << true << false;
        QTest::newRow("hardware") << QByteArray("115200,N,8,1,p") << int(B115200) << int(CS8) << 0 << false << false << true;
    }
    void appliesTheText()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, speed);
        QFETCH(int, size);
        QFETCH(int, parityFlags);
        QFETCH(bool, twoStopBits);
        QFETCH(bool, xonXoff);
        QFETCH(bool, hardware);

        // Start from the opposite of everything, so each flag is shown to be set or cleared.
        termios settings{};
        // CS5 is a size that no row expects, so the size has to come from the text.
        settings.c_cflag = CS5 | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CLOCAL | CREAD;
        settings.c_iflag = IXON | IXOFF | IXANY;
        QVERIFY(ApplyLineSettingsText(settings, text.toStdString()));
        QCOMPARE(int(cfgetospeed(&settings)), speed);
        QCOMPARE(int(cfgetispeed(&settings)), speed);
        QCOMPARE(int(settings.c_cflag & CSIZE), size);
        // All three parity bits are compared together. For "4800,E,7,1" the result must be PARENB
        // alone, so PARODD or CMSPAR left from the start value fails the row.
        QCOMPARE(int(settings.c_cflag & (PARENB | PARODD | CMSPAR)), parityFlags);
        QCOMPARE(bool(settings.c_cflag & CSTOPB), twoStopBits);
        QCOMPARE(bool(settings.c_iflag & IXON), xonXoff);
        QCOMPARE(bool(settings.c_iflag & IXOFF), xonXoff);
        // IXANY has to go even in the xon/xoff row, where IXON and IXOFF stay.
        QCOMPARE(bool(settings.c_iflag & IXANY), false);
        QCOMPARE(bool(settings.c_cflag & CRTSCTS), hardware);
        QVERIFY(settings.c_cflag & CLOCAL);  // untouched options keep their value
    }

    // Each row breaks one part of an otherwise plausible text: a value out of range, a missing or
    // extra field, or a field that is no number.
    void refusesWhatIsNoSettingsText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("unknown parity letter") << QByteArray("9600,Q,8,1");
        QTest::newRow("no parity letter") << QByteArray("9600,,8,1");
        QTest::newRow("no such baud rate") << QByteArray("1234,N,8,1");
        QTest::newRow("nine data bits") << QByteArray("9600,N,9,1");
        QTest::newRow("three stop bits") << QByteArray("9600,N,8,3");
        QTest::newRow("unknown suffix") << QByteArray("9600,N,8,1,z");
        QTest::newRow("field missing") << QByteArray("9600,N,8");
        QTest::newRow("field too many") << QByteArray("9600,N,8,1,x,x");
        // These are two letters O after 96; a number reader that stops at the first non-digit
        // would take this for 96.
        QTest::newRow("baud with letters") << QByteArray("96OO,N,8,1");
    }
    void refusesWhatIsNoSettingsText()
    {
        QFETCH(QByteArray, text);
        termios settings{};
        // The start values differ from what the texts ask for, so a change made before the refusal
        // shows.
        settings.c_cflag = CS7 | PARENB;
        cfsetospeed(&settings, B1200);
        const termios before = settings;
        QVERIFY(!ApplyLineSettingsText(settings, text.toStdString()));
        // A refusal must leave the whole structure as it was. "9600,N,8,3" goes wrong at its last
        // field, and by then the speed must not have moved from B1200.
        QVERIFY(std::memcmp(&settings, &before, sizeof settings) == 0);
    }

    void rawModeReturnsReadsAtOnce()
    {
        termios settings{};
        settings.c_lflag = ICANON | ECHO | ISIG;
        settings.c_iflag = ICRNL | IXON;
        // CLOCAL and CREAD are left out here, so finding them afterwards shows that the call adds
        // them.
        settings.c_cflag = CRTSCTS;
        settings.c_oflag = OPOST | ONLCR;
        PrepareRawTermios(settings);
        QCOMPARE(int(settings.c_lflag & (ICANON | ECHO | ISIG)), 0);
        QCOMPARE(int(settings.c_iflag & (ICRNL | IXON)), 0);
        // ONLCR needs no check of its own, because it has no effect once OPOST is off.
        QCOMPARE(int(settings.c_oflag & OPOST), 0);
        QCOMPARE(int(settings.c_cflag & CRTSCTS), 0);
        QCOMPARE(int(settings.c_cflag & (CLOCAL | CREAD)), int(CLOCAL | CREAD));
        // With VMIN and VTIME both 0, a read returns at once with whatever bytes are there, or
        // with none.
        QCOMPARE(int(settings.c_cc[VMIN]), 0);
        QCOMPARE(int(settings.c_cc[VTIME]), 0);
    }
};

QTEST_APPLESS_MAIN(TestLineSettings)
#include "tst_line_settings.moc"
