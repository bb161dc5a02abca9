/*
 * Feeds whole files to CheckIntelHex() and checks its verdict: accepted or not, the exact message
 * and the number of the line at fault. Sound files are put together from a set of valid records
 * with different line ends; most faulty ones change one detail of a valid record. Lines count from
 * 1, and 0 means that no single line is to blame. Several faulty files break more than one rule,
 * so their messages also fix the order in which the rules are checked.
 */
#include "core/IntelHex.h"

#include <QtTest>

namespace {

// One record of every type.
const QByteArray kRecords[] = {
    ":020000040800F2",                              // extended linear address
    ":10000000000102030405060708090A0B0C0D0E0F78",  // data
    ":020000021000EC",                              // extended segment address
    ":08001000DEADBEEF123456789C",                  // data
    ":0400000300003800C1",                          // start segment address
    ":0400000508000125C9",                          // start linear address
    ":00000001FF",                                  // end of file
};

// The line end follows the last record too, so a caller who wants a file without a final one has
// to cut it off.
QByteArray Joined(const char* lineEnd)
{
    QByteArray file;
    for (const QByteArray& record : kRecords)
        file += record + lineEnd;
    return file;
}

// The checksum brings the sum of all bytes to 0 modulo 256: length 10 and data 00 to 0F add up to
// 88 in hex, and 88 + 78 = 100. Both constants end in LF, which rows that need another line end
// chop off.
const QByteArray kData = ":10000000000102030405060708090A0B0C0D0E0F78\n";
const QByteArray kEnd = ":00000001FF\n";

}  // namespace

class TestIntelHex : public QObject {
    Q_OBJECT

private slots:
    void acceptsSoundFiles_data()
    {
        QTest::addColumn<QByteArray>("file");

        QTest::newRow("LF") << Joined("\n");
        QTest::newRow("CR LF") << Joined("\r\n");
        QTest::newRow("lower case") << Joined("\n").toLower();
        QTest::newRow("no final line end") << Joined("\n").chopped(1);
        QTest::newRow("empty lines after the end") << Joined("\r\n") + "\n\r\n";
        // The first record ends in CR LF and the others in LF; the line end is judged line by
        // line.
        QTest::newRow("line ends mixed") << QByteArray(kRecords[0] + "\r\n" + kData + kEnd);
    }
    void acceptsSoundFiles()
    {
        QFETCH(QByteArray, file);
        const IntelHexCheck check = CheckIntelHex(file);
        // Compared before `ok`, so that a wrongly refused file shows its message in the test log
        // and not just a false.
        QCOMPARE(check.problem, QString());
        QVERIFY(check.ok);
        QCOMPARE(check.line, 0);
    }

    void countsTheRecordsForProgress()
    {
        // All seven records count, the end record included; the empty lines after it do not.
        QCOMPARE(CheckIntelHex(Joined("\r\n") + "\n\n").records, int(std::size(kRecords)));
    }

    void refusesFaults_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("problem");

        QTest::newRow("empty file") << QByteArray() << 0 << "檔案是空的";
        QTest::newRow("only empty lines") << QByteArray("\n\r\n\n") << 0 << "檔案中沒有任何記錄，只有空行";
        // The length is given because the data contains NUL bytes. The line does not start with a
        // colon either, but the message about a binary file comes first, as it is the more useful
        // one.
        QTest::newRow("binary") << QByteArray("\177ELF\2\1\1\0\0\n", 10) << 1
                                << "第 1 行：含有 NUL 位元組，這是二進位檔而不是 Intel HEX 文字檔";
        QTest::newRow("other format") << kData + "S1130000285F245F2212226A000424290008237C2A\n" + kEnd << 2
                                      << "第 2 行：不是以 ':' 開頭";
        QTest::newRow("blank before the colon") << " " + kEnd << 1 << "第 1 行：不是以 ':' 開頭";
        // Replaces the character at index 9, the tenth when counted from 1 as in the message. The
        // length of the line stays the same.
        QTest::newRow("not a hex digit") << kData + kData.left(9) + "G" + kData.mid(10) + kEnd << 2
                                         << "第 2 行：第 10 個字元 'G' 不是十六進位數字";
        // The blank is spelled out as a word because it could not be seen between quotes. It also
        // makes the line one character too long, but the bad character is reported first.
        QTest::newRow("trailing blank") << QByteArray(":00000001FF \n") << 1
                                        << "第 1 行：第 12 個字元 空白 不是十六進位數字";
        // In UTF-8 this letter is the two bytes C3 A9. The check works on bytes, so it names the
        // first of them, at position 6.
        QTest::newRow("non-ASCII byte") << QByteArray(":0000é0001FF\n") << 1
                                        << "第 1 行：第 6 個字元 位元組 0xC3 不是十六進位數字";
        QTest::newRow("second colon") << QByteArray("::00000001FF\n") << 1
                                      << "第 1 行：第 2 個字元 ':' 不是十六進位數字";
        QTest::newRow("odd digit count") << QByteArray(":00000001F\n") << 1
                                         << "第 1 行：十六進位數字的個數是奇數（9 個），記錄不完整";
        QTest::newRow("colon alone") << QByteArray(":\n") + kEnd << 1
                                     << "第 1 行：記錄太短（只有 0 個位元組，至少要 5 個）";
        // Five bytes are the least a record can have: length, two for the address, type and
        // checksum. Here the 8 digits make only 4.
        QTest::newRow("no checksum") << QByteArray(":00000001\n") << 1
                                     << "第 1 行：記錄太短（只有 4 個位元組，至少要 5 個）";
        // Seven bytes less the five fixed ones leave 2 of data, while the length says 1. The
        // checksum does not fit either (FC would), so the length is checked before it.
        QTest::newRow("byte count below the data")
            << QByteArray(":010000000102FA\n") + kEnd << 1
            << "第 1 行：長度欄位為 01（1 個資料位元組），但記錄中有 2 個資料位元組";
        // 31 characters are the colon and 30 digits, so 15 bytes, of which 10 count as data.
        QTest::newRow("truncated data record")
            << kData.left(31) + "\n" + kEnd << 1
            << "第 1 行：長度欄位為 10（16 個資料位元組），但記錄中有 10 個資料位元組";
        // 01 + 01 + DF is E1, and E1 + 1F is 100, so 1F would be right. The two good records
        // before it show that the line number is counted.
        QTest::newRow("checksum") << kData + kData + ":01010000DF20\n" + kEnd << 3
                                  << "第 3 行：檢查碼錯誤（應為 1F，檔案中為 20）";
        QTest::newRow("checksum, lower case")
            << QByteArray(":00000001fe\n") << 1 << "第 1 行：檢查碼錯誤（應為 FF，檔案中為 FE）";
        // The checksum is correct here and in the next three rows, so only the type or its data
        // length can be the reason for the refusal.
        QTest::newRow("unknown type") << QByteArray(":00000006FA\n") + kEnd << 1
                                      << "第 1 行：記錄類型 06 不存在（只能是 00 到 05）";
        QTest::newRow("address type with 3 bytes")
            << QByteArray(":03000004080000F1\n") + kEnd << 1 << "第 1 行：類型 04 的記錄應有 2 個資料位元組，但有 3 個";
        QTest::newRow("start type with 2 bytes")
            << QByteArray(":020000050800F1\n") + kEnd << 1 << "第 1 行：類型 05 的記錄應有 4 個資料位元組，但有 2 個";
        QTest::newRow("end record with data")
            << QByteArray(":01000001AA54\n") << 1 << "第 1 行：類型 01 的記錄應有 0 個資料位元組，但有 1 個";
        // Empty lines are allowed only after the end record; before or between records they are a
        // fault.
        QTest::newRow("blank line between records")
            << kData + "\r\n" + kEnd << 2 << "第 2 行：空白行（記錄之間不可有空行）";
        QTest::newRow("blank line first") << "\n" + kData + kEnd << 1 << "第 1 行：空白行（記錄之間不可有空行）";
        // The fault is something absent, so no line can be named and the number is 0.
        QTest::newRow("no end record") << kData + kData << 0 << "檔案沒有結束記錄 (:00000001FF)，檔案可能不完整";
        QTest::newRow("no end record, empty lines after") << kData + "\n\n"
                                                          << 0 << "檔案沒有結束記錄 (:00000001FF)，檔案可能不完整";
        QTest::newRow("record after the end") << kEnd + kData << 2 << "第 2 行：結束記錄之後還有資料";
        QTest::newRow("second end record") << kEnd + "\n" + kEnd << 3 << "第 3 行：結束記錄之後還有資料";
        // A line of blanks is not an empty line, so it counts as data after the end.
        QTest::newRow("blanks after the end") << kEnd + " \n" << 2 << "第 2 行：結束記錄之後還有資料";
        // The CR is no hex digit either, but it gets the message about line ends.
        QTest::newRow("lone CR inside a line")
            << QByteArray(":0000\r0001FF\n") << 1 << "第 1 行：行中有單獨的 CR 字元（行尾只能是 LF 或 CR LF）";
        QTest::newRow("CR line ends only") << kData.chopped(1) + "\r" + kEnd.chopped(1) + "\r" << 1
                                           << "第 1 行：行中有單獨的 CR 字元（行尾只能是 LF 或 CR LF）";
        QTest::newRow("CR without LF at the end")
            << kData + kEnd.chopped(1) + "\r" << 2 << "第 2 行：行中有單獨的 CR 字元（行尾只能是 LF 或 CR LF）";
    }
    void refusesFaults()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        QFETCH(QString, problem);
        const IntelHexCheck check = CheckIntelHex(file);
        QVERIFY(!check.ok);
        QCOMPARE(check.problem, problem);
        // The number is also part of most messages; the field gives it to callers without parsing
        // the text.
        QCOMPARE(check.line, line);
    }
};

QTEST_GUILESS_MAIN(TestIntelHex)
#include "tst_intel_hex.moc"
