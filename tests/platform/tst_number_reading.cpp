/*
 * Checks how ReadNumber and ReadNumberIfAny turn text into an int, using one table for both. Each
 * row gives text and base, the value expected and whether the text holds a number at all. The two
 * functions differ only where it does not: one gives 0, the other no value.
 */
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
        // Tells a missing number from a real 0, which the value column alone cannot do.
        QTest::addColumn<bool>("hasDigits");

        QTest::newRow("empty") << "" << 10 << 0 << false;
        QTest::newRow("no digits") << "abc" << 10 << 0 << false;
        QTest::newRow("blanks skipped") << " \t 42" << 10 << 42 << true;
        QTest::newRow("stops at the first non-digit") << "1500\r\nPN11=3" << 10 << 1500 << true;
        QTest::newRow("minus") << "-1200" << 10 << -1200 << true;
        QTest::newRow("plus") << "+7" << 10 << 7 << true;
        QTest::newRow("sign alone") << "-" << 10 << 0 << false;
        QTest::newRow("two signs") << "--5" << 10 << 0 << false;
        QTest::newRow("blank after the sign") << "- 5" << 10 << 0 << false;
        QTest::newRow("leading zeros") << "00120" << 10 << 120 << true;
        QTest::newRow("largest") << "2147483647" << 10 << 2147483647 << true;
        // Values out of range stop at the nearest int limit instead of wrapping: 2147483648 gives
        // 2147483647.
        QTest::newRow("above the range") << "2147483648" << 10 << 2147483647 << true;
        QTest::newRow("far above") << "99999999999999999999999" << 10 << 2147483647 << true;
        // The cast keeps the cell an int, as the column demands; 2147483648 itself does not fit an
        // int.
        QTest::newRow("smallest") << "-2147483648" << 10 << int(-2147483648LL) << true;
        QTest::newRow("below the range") << "-2147483649" << 10 << int(-2147483648LL) << true;
        QTest::newRow("hex pair") << "1A" << 16 << 26 << true;
        QTest::newRow("hex lower case") << "ff" << 16 << 255 << true;
        QTest::newRow("hex digit G is no digit") << "G" << 16 << 0 << false;
        QTest::newRow("hex negative") << "-F" << 16 << -15 << true;
        QTest::newRow("hex letter in base 10") << "B" << 10 << 0 << false;
        QTest::newRow("full-width digit is no digit") << QString::fromUtf8("１２") << 10 << 0 << false;
    }
    void readsLikeTheProgramReadsEveryText()
    {
        QFETCH(QString, text);
        QFETCH(int, base);
        QFETCH(int, value);
        QFETCH(bool, hasDigits);
        QCOMPARE(ReadNumber(text, base), value);
        // Where a missing number must not pass for 0 (a move's target).
        QCOMPARE(ReadNumberIfAny(text, base), hasDigits ? std::optional<int>(value) : std::nullopt);
    }
};

// Needs no application object, since only plain functions are called.
QTEST_APPLESS_MAIN(TestNumberReading)
#include "tst_number_reading.moc"
