/*
 * Pins the built-in table of drive models, the motor types and control modes each model offers,
 * and the small parsers that turn a chosen text into the command for the drive. The expected lists
 * are written out in full and in order, so a changed, added or moved entry in the table fails
 * here. A lookup goes from model name to motor type, from there to a set of mode numbers, and from
 * the set to the mode labels. Only plain functions are called, so no application object is needed.
 */
#include "pages/DriveCatalogue.h"
#include "pages/ServiceNumber.h"

#include <QtTest>

class TestDriveCatalogue : public QObject {
    Q_OBJECT

private slots:
    void modelsInListOrder()
    {
        QStringList names;
        for (const DriveModel& drive : DriveCatalogue())
            names << QString::fromUtf8(drive.name);
        QCOMPARE(names, (QStringList{"NDR-1", "NDR-2", "NDR-3", "NDR-4", "NDR-5", "NDR-8"}));
    }

    void everyMotorTypeWithItsModes_data()
    {
        QTest::addColumn<QString>("drive");
        QTest::addColumn<QStringList>("motorTypes");
        QTest::addColumn<QStringList>("sets");
        // A set is a text of mode numbers with a comma after each, the last included.
        // ControlModesOf turns it into the labels, checked in modesOfASet.
        const QString all = QStringLiteral("0,1,2,3,");
        const QString twelve = QStringLiteral("1,2,");
        QTest::newRow("NDR-1") << "NDR-1"
                               << QStringList{"MT=H8610 兩相步進馬達4線式", "MT=H5610 兩相步進馬達4線式", "MT=H350A 三相步進馬達",
                                              "MT=H561A 兩相步進馬達"}
                               << QStringList{all, all, all, all};
        // The two lists run in parallel: the set at a position belongs to the motor type at the
        // same position. Here the third and fourth, H5610 and H350A, get all four modes and the
        // others only modes 1 and 2.
        QTest::newRow("NDR-2") << "NDR-2"
                               << QStringList{"MT=H4280 兩相步進馬達4線式", "MT=H3428 4POL 150W伺服馬達",
                                              "MT=H5610 兩相步進馬達4線式", "MT=H350A 三相步進馬達", "MT=H3420 2POL空芯杯馬達"}
                               << QStringList{twelve, twelve, all, all, twelve};
        QTest::newRow("NDR-3") << "NDR-3"
                               << QStringList{"MT=H1410 東元80W無刷伺服馬達", "MT=H1510 東元110W無刷伺服馬達",
                                              "MT=H3250 150W伺服馬達解析2000", "MT=H3280 150W伺服馬達解析10000",
                                              "MT=H350A 三相步進馬達", "MT=H6160 二相步進馬達"}
                               << QStringList{twelve, twelve, twelve, twelve, all, all};
        // Only the sixth entry, H861A, has all four modes. The last three are bare commands
        // without a description.
        QTest::newRow("NDR-4") << "NDR-4"
                               << QStringList{"MT=H2180 KELD 400W伺服馬達解析10000", "MT=H2250 KELD 550W伺服馬達解析2000",
                                              "MT=H2280 KELD 550W伺服馬達解析10000", "MT=H2380 KELD 750W伺服馬達解析10000",
                                              "MT=H1630 TAMAGAWA 400W伺服馬達解析10000", "MT=H861A 兩相步進馬達", "MT=H2190",
                                              "MT=H2290", "MT=H2390"}
                               << QStringList{twelve, twelve, twelve, twelve, twelve, all, twelve, twelve, twelve};
        QTest::newRow("NDR-5") << "NDR-5"
                               << QStringList{"MT=H2280 KELD 550W伺服馬達解析10000", "MT=H2380 KELD 750W伺服馬達解析10000",
                                              "MT=H1930 碩陽1000W~20000W伺服馬達解析10000"}
                               << QStringList{twelve, twelve, twelve};
        QTest::newRow("NDR-8") << "NDR-8" << QStringList{"MT=H2390"} << QStringList{twelve};
    }
    void everyMotorTypeWithItsModes()
    {
        QFETCH(QString, drive);
        QFETCH(QStringList, motorTypes);
        QFETCH(QStringList, sets);
        const DriveModel* model = FindDriveModel(drive);
        // FindDriveModel answers with a null pointer for an unknown name. QVERIFY leaves the test
        // at that point, so the loops below do not follow a null pointer.
        QVERIFY(model);
        QStringList foundTypes;
        QStringList foundSets;
        // The table holds UTF-8 bytes, and many of the descriptions are Chinese, so they must be
        // decoded as UTF-8 to match.
        for (const char* type : model->motorTypes)
            foundTypes << QString::fromUtf8(type);
        for (const char* set : model->controlModeSets)
            foundSets << QString::fromUtf8(set);
        QCOMPARE(foundTypes, motorTypes);
        QCOMPARE(foundSets, sets);
    }

    // Names must match exactly. Neither case nor a blank at the end is forgiven, and the empty
    // name is no model either.
    void unknownNamesFindNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("other model") << "NDR-6";
        QTest::newRow("lower case") << "ndr-1";
        QTest::newRow("trailing blank") << "NDR-1 ";
        QTest::newRow("empty") << "";
    }
    void unknownNamesFindNothing()
    {
        QFETCH(QString, name);
        QVERIFY(!FindDriveModel(name));
    }

    void modesOfASet()
    {
        QCOMPARE(ControlModesOf(QStringLiteral("1,2,")), (QStringList{"速度環模式(IMD=1)", "電流環模式(IMD=2)"}));
        QCOMPARE(ControlModesOf(QStringLiteral("0,1,2,3,")),
                 (QStringList{"開迴路模式(IMD=0)", "速度環模式(IMD=1)", "電流環模式(IMD=2)", "速度加電流限制模式(IMD=3)"}));
    }

    void derivedCommands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("command");
        QTest::newRow("with description") << "MT=H8610 兩相步進馬達4線式" << "MT=H8610";
        // The command ends at the first blank, not the last: "MT=H3428 4POL 150W..." gives
        // "MT=H3428". Without a blank the whole text is the command.
        QTest::newRow("two blanks") << "MT=H3428 4POL 150W伺服馬達" << "MT=H3428";
        QTest::newRow("no blank") << "MT=H2390" << "MT=H2390";
    }
    void derivedCommands()
    {
        QFETCH(QString, text);
        QFETCH(QString, command);
        QCOMPARE(MotorTypeCommand(text), command);
        // For a control mode the command is what stands between the parentheses, not the beginning
        // of the text. This check does not depend on the row.
        QCOMPARE(ControlModeCommand(QStringLiteral("速度加電流限制模式(IMD=3)")), QStringLiteral("IMD=3"));
    }

    void serviceNumberIsThreeDigits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");  // -1: refused
        QTest::newRow("000") << "000" << 0;
        // A leading zero does not make the number octal: "042" is 42.
        QTest::newRow("042") << "042" << 42;
        QTest::newRow("999") << "999" << 999;
        QTest::newRow("two digits") << "42" << -1;
        QTest::newRow("four digits") << "1234" << -1;
        // Three characters long, yet refused, so the length alone is not enough: each character
        // has to be a digit.
        QTest::newRow("sign") << "-12" << -1;
        QTest::newRow("letters") << "12a" << -1;
    }
    void serviceNumberIsThreeDigits()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(ParseServiceNumber(text).value_or(-1), number);
    }
};

QTEST_APPLESS_MAIN(TestDriveCatalogue)
#include "tst_drive_catalogue.moc"
