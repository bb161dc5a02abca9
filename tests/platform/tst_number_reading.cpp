#include "platform/NumberReading.h"

#include <QtTest>

class TestNumberReading : public QObject {
    Q_OBJECT

private slots:
    void readsLikeTheProgramReadsEveryText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("value");

        QTest::newRow("empty") << "" << 10 << 0;
        QTest::newRow("no digits") << "abc" << 10 << 0;
        QTest::newRow("blanks skipped") << " \t 42" << 10 << 42;
        QTest::newRow("stops at the first non-digit") << "1500\r\nPN11=3" << 10 << 1500;
        QTest::newRow("minus") << "-1200" << 10 << -1200;
        QTest::newRow("plus") << "+7" << 10 << 7;
        QTest::newRow("sign alone") << "-" << 10 << 0;
        QTest::newRow("two signs") << "--5" << 10 << 0;
        QTest::newRow("blank after the sign") << "- 5" << 10 << 0;
        QTest::newRow("leading zeros") << "00120" << 10 << 120;
        QTest::newRow("largest") << "2147483647" << 10 << 2147483647;
        QTest::newRow("above the range") << "2147483648" << 10 << 2147483647;
        QTest::newRow("far above") << "99999999999999999999999" << 10 << 2147483647;
        QTest::newRow("smallest") << "-2147483648" << 10 << int(-2147483648LL);
        QTest::newRow("below the range") << "-2147483649" << 10 << int(-2147483648LL);
        QTest::newRow("hex pair") << "1A" << 16 << 26;
        QTest::newRow("hex lower case") << "ff" << 16 << 255;
        QTest::newRow("hex digit G is no digit") << "G" << 16 << 0;
        QTest::newRow("hex negative") << "-F" << 16 << -15;
        QTest::newRow("hex letter in base 10") << "B" << 10 << 0;
        QTest::newRow("full-width digit is no digit") << QString::fromUtf8("１２") << 10 << 0;
    }
    void readsLikeTheProgramReadsEveryText()
    {
        QFETCH(QString, text);
        QFETCH(int, base);
        QFETCH(int, value);
        QCOMPARE(ReadNumber(text, base), value);
    }
};

QTEST_APPLESS_MAIN(TestNumberReading)
#include "tst_number_reading.moc"
