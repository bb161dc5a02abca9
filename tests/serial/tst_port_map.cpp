/*
 * Checks how COM numbers are tied to serial devices: an entry is parsed, entries or plain paths
 * become a PortMap, and device names found on a system are put in order. A map made from settings
 * or paths is exact; one made from nothing finds its devices itself, and SetNetworkPorts can lay
 * network ports into either kind. Local paths are tried against a pseudo-terminal and files in a
 * temporary folder, so no serial hardware is needed.
 */
#include "serial/PortMap.h"

#include "PtyPeer.h"

#include <QTemporaryDir>
#include <QtTest>

class TestPortMap : public QObject {
    Q_OBJECT

private slots:
    void parsesEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("path");

        QTest::newRow("usb") << "COM3=/dev/ttyUSB0" << true << 3 << "/dev/ttyUSB0";
        // Blanks around the whole entry go, so the path ends at the 5; the next row keeps the
        // blank inside its path.
        QTest::newRow("blanks around") << "  COM12=/dev/pts/5 " << true << 12 << "/dev/pts/5";
        QTest::newRow("path with blanks") << "COM1=/tmp/my ports/a" << true << 1 << "/tmp/my ports/a";
        QTest::newRow("above twenty") << "COM21=/dev/ttyS0" << true << 21 << "/dev/ttyS0";
        QTest::newRow("zero") << "COM0=/dev/ttyS0" << false << 0 << "";
        QTest::newRow("leading zero") << "COM03=/dev/ttyS0" << false << 0 << "";
        QTest::newRow("no number") << "COM=/dev/ttyS0" << false << 0 << "";
        QTest::newRow("no path") << "COM3=" << false << 0 << "";
        QTest::newRow("lower case") << "com3=/dev/ttyS0" << false << 0 << "";
        QTest::newRow("no equals sign") << "COM3/dev/ttyS0" << false << 0 << "";
    }
    void parsesEntries()
    {
        QFETCH(QString, entry);
        QFETCH(bool, valid);
        QFETCH(int, number);
        QFETCH(QString, path);
        int parsedNumber = 0;
        QString parsedPath;
        QCOMPARE(ParsePortEntry(entry, &parsedNumber, &parsedPath), valid);
        if (valid) {
            QCOMPARE(parsedNumber, number);
            QCOMPARE(parsedPath, path);
        }
    }

    void settingsNameThePortsExactly()
    {
        QStringList rejected;
        // Entries apply in order, the settings text first and then the options, so COM3 goes from
        // /dev/ttyUSB0 to /dev/ttyS1. The empty piece between the two semicolons is skipped and
        // must not turn up among the rejected.
        const PortMap map = PortMap::FromSettings(QStringLiteral("COM3=/dev/ttyUSB0;;COM12=/dev/pts/5;bad"),
                                                  {QStringLiteral("COM4=/dev/ttyACM1"), QStringLiteral("COM3=/dev/ttyS1")},
                                                  &rejected);
        QVERIFY(map.IsExact());
        QCOMPARE(map.DevicePath(3), QStringLiteral("/dev/ttyS1"));  // the option comes last and wins
        QCOMPARE(map.DevicePath(12), QStringLiteral("/dev/pts/5"));
        QCOMPARE(map.DevicePath(4), QStringLiteral("/dev/ttyACM1"));
        QCOMPARE(map.DevicePath(1), QString());
        QCOMPARE(rejected, QStringList{QStringLiteral("bad")});
    }

    // Paths are devices as they stand: a ";" separates nothing, blanks are
    // part of the name.
    void pathsNameThePortsAsGiven()
    {
        const QStringList paths{QStringLiteral("/tmp/a;COM2=/dev/ttyS0"), QStringLiteral(" /dev/pts/5 "),
                                QStringLiteral("/dev/ttyUSB0")};
        // Numbers follow the place in the list, from 1: paths[0] is COM1, and a number past the
        // last path gives an empty string.
        const PortMap map = PortMap::FromPaths(paths);
        QVERIFY(map.IsExact());
        for (int number = 1; number <= 3; ++number)
            QCOMPARE(map.DevicePath(number), paths[number - 1]);
        QCOMPARE(map.DevicePath(4), QString());
    }

    void withoutSettingsThePortsAreFound()
    {
        QVERIFY(!PortMap::FromSettings(QString(), {}, nullptr).IsExact());
    }

    void ordersTheSerialDevices()
    {
        // Among the names that must fall out is "ttyUSB3\n": a regular expression ending in $
        // would let it through, since $ also matches before a final newline.
        const QStringList names{"ttyS1", "ttyUSB10", "ttyS0", "ttyACM0", "ttyUSB2", "tty1", "null",
                                "ttyS12", "ttyUSB0", "ttyACM", "pts", "ttyUSBx", "ttyUSB3\n",
                                "ttyUSB18446744073709551616", "ttyUSB007"};
        const auto hasUart = [](const QString& name) { return name != QLatin1String("ttyS1"); };
        // Kinds come in the order ttyUSB, ttyACM, ttyS, and within a kind numbers compare by
        // value: 2, 007, 10. The longest number is 2 to the 64th, one more than 64 bits hold;
        // wrapped to 0 it would land at the front instead of last.
        QCOMPARE(OrderSerialDevices(names, hasUart),
                 (QStringList{"ttyUSB0", "ttyUSB2", "ttyUSB007", "ttyUSB10", "ttyUSB18446744073709551616", "ttyACM0",
                              "ttyS0", "ttyS12"}));
    }

    void recognisesTerminalDrivers_data()
    {
        QTest::addColumn<unsigned>("major");
        QTest::addColumn<unsigned>("minor");
        QTest::addColumn<bool>("terminal");
        QTest::newRow("pts") << 136u << 5u << true;
        QTest::newRow("usb serial") << 188u << 0u << true;
        QTest::newRow("ttyS") << 4u << 64u << true;
        // The table gives ttyS the minors 64-111, so 64 in the row above is the first inside and
        // 112 the first outside.
        QTest::newRow("ttyS beyond the range") << 4u << 112u << false;
        QTest::newRow("null") << 1u << 3u << false;
    }
    void recognisesTerminalDrivers()
    {
        QFETCH(unsigned, major);
        QFETCH(unsigned, minor);
        QFETCH(bool, terminal);
        const QString drivers = QStringLiteral(
            "/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
            "usbserial            /dev/ttyUSB   188 0-511 serial\n"
            "serial               /dev/ttyS       4 64-111 serial\n"
            "pty_slave            /dev/pts      136 0-1048575 pty:slave\n");
        QCOMPARE(IsTerminalDevice(major, minor, drivers), terminal);
    }

    void existsOnlyForTerminals()
    {
        PtyPeer peer;
        QTemporaryDir folder;
        const QString link = folder.filePath(QStringLiteral("line"));
        QVERIFY(QFile::link(peer.SlavePath(), link));
        QFile plain(folder.filePath(QStringLiteral("plain")));
        // Opening for writing creates the file; without it COM4 would be one more missing path,
        // like COM3, and not a regular file that exists.
        QVERIFY(plain.open(QIODevice::WriteOnly));

        // The arg() with four arguments fills the places in one pass, so a percent sign in a
        // temporary path is not taken for a place.
        const PortMap map = PortMap::FromSettings(
            QStringLiteral("COM1=%1;COM2=/dev/null;COM3=%2;COM4=%3;COM5=%4")
                .arg(peer.SlavePath(), folder.filePath(QStringLiteral("missing")), plain.fileName(), link),
            {}, nullptr);
        QVERIFY(map.Exists(1));
        QVERIFY(!map.Exists(2));
        QVERIFY(!map.Exists(3));
        QVERIFY(!map.Exists(4));
        QVERIFY(map.Exists(5));
        QVERIFY(!map.Exists(6));
    }

    // An address counts as there (its server answers or not at the open); a
    // text written as an address that is none is never taken for a path.
    void networkAddressesExist()
    {
        // COM3 fails for its port 0 and COM4 for its scheme, yet both still count as network
        // ports. The brackets keep the colons of ::1 apart from the one before the port.
        const PortMap map = PortMap::FromSettings(
            QStringLiteral("COM1=rfc2217://10.0.0.7:4001;COM2=tcp://[::1]:7000;COM3=rfc2217://host:0;COM4=ftp://host:21"), {},
            nullptr);
        QVERIFY(map.Exists(1) && map.IsNetworkPort(1));
        QVERIFY(map.Exists(2) && map.IsNetworkPort(2));
        QVERIFY(!map.Exists(3) && map.IsNetworkPort(3));
        QVERIFY(!map.Exists(4) && map.IsNetworkPort(4));
    }

    // Kept network ports hold their numbers: the devices found are numbered
    // around them, and an exact map's own entries win over them.
    void keptNetworkPortsTakeTheirNumbers()
    {
        PtyPeer peer;
        PortMap exact = PortMap::FromSettings(QStringLiteral("COM1=%1;COM2=rfc2217://a:1").arg(peer.SlavePath()), {}, nullptr);
        exact.SetNetworkPorts({{2, QStringLiteral("tcp://b:2")}, {3, QStringLiteral("tcp://c:3")}});
        QCOMPARE(exact.DevicePath(1), peer.SlavePath());
        QCOMPARE(exact.DevicePath(2), QStringLiteral("rfc2217://a:1"));
        QCOMPARE(exact.DevicePath(3), QStringLiteral("tcp://c:3"));
        QVERIFY(exact.Exists(3));

        PortMap found;
        // Depends on the machine: empty where no serial device is found, hence the condition
        // further down. Otherwise this device must move on to 2 once the address takes 1.
        const QString first = found.DevicePath(1);
        found.SetNetworkPorts({{1, QStringLiteral("tcp://c:3")}});
        QCOMPARE(found.DevicePath(1), QStringLiteral("tcp://c:3"));
        if (!first.isEmpty())
            QCOMPARE(found.DevicePath(2), first);
        found.Refresh();
        QCOMPARE(found.DevicePath(1), QStringLiteral("tcp://c:3"));
    }
};

QTEST_GUILESS_MAIN(TestPortMap)
#include "tst_port_map.moc"
