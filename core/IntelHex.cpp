#include "core/IntelHex.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(IntelHex)
};

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QString HexByte(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// A character as the technician would recognise it in an editor; bytes that
// show as nothing there (control and non-ASCII bytes) are given by value.
QString DescribeCharacter(char c)
{
    if (c == ' ')
        return Words::tr("空白");
    if (c > ' ' && c < 0x7F)
        return QStringLiteral("'%1'").arg(QLatin1Char(c));
    return Words::tr("位元組 0x%1").arg(HexByte(static_cast<unsigned char>(c)));
}

// The data length a record type demands; -1 for data records (00), which may carry any.
int DataLengthOfType(int type)
{
    switch (type) {
    case 1:
        return 0;
    case 2:
    case 4:
        return 2;
    case 3:
    case 5:
        return 4;
    }
    return -1;
}

// What is wrong with one line that is not empty, or an empty text when it is
// a sound record; `type` receives the record type of a sound one.
QString RecordFault(QByteArrayView line, int* type)
{
    if (line.contains('\0'))
        return Words::tr("含有 NUL 位元組，這是二進位檔而不是 Intel HEX 文字檔");
    if (line.contains('\r'))
        return Words::tr("行中有單獨的 CR 字元（行尾只能是 LF 或 CR LF）");
    if (line.front() != ':')
        return Words::tr("不是以 ':' 開頭");
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (HexValue(line[i]) < 0)
            return Words::tr("第 %1 個字元 %2 不是十六進位數字")
                .arg(QString::number(i + 1), DescribeCharacter(line[i]));
    }
    const qsizetype digits = line.size() - 1;
    if (digits % 2 != 0)
        return Words::tr("十六進位數字的個數是奇數（%1 個），記錄不完整").arg(digits);

    // Byte count, two address bytes, type, data, checksum. The count is
    // checked before the bytes are added up, so an endless line of hex
    // digits costs no more than reading it.
    constexpr qsizetype kFrameBytes = 5;
    const auto byteAt = [line](qsizetype index) {
        return HexValue(line[1 + 2 * index]) * 16 + HexValue(line[2 + 2 * index]);
    };
    const qsizetype length = digits / 2;
    if (length < kFrameBytes)
        return Words::tr("記錄太短（只有 %n 個位元組，至少要 %1 個）", nullptr, int(length)).arg(kFrameBytes);
    const qsizetype dataLength = length - kFrameBytes;
    if (byteAt(0) != dataLength)
        return Words::tr("長度欄位為 %1（%2 個資料位元組），但記錄中有 %3 個資料位元組")
            .arg(HexByte(byteAt(0)))
            .arg(byteAt(0))
            .arg(dataLength);

    int sum = 0;
    for (qsizetype i = 0; i + 1 < length; ++i)
        sum += byteAt(i);
    const int expected = -sum & 0xFF;
    const int checksum = byteAt(length - 1);
    if (checksum != expected)
        return Words::tr("檢查碼錯誤（應為 %1，檔案中為 %2）").arg(HexByte(expected), HexByte(checksum));

    *type = byteAt(3);
    if (*type > 5)
        return Words::tr("記錄類型 %1 不存在（只能是 00 到 05）").arg(HexByte(*type));
    const int required = DataLengthOfType(*type);
    if (required >= 0 && dataLength != required)
        return Words::tr("類型 %1 的記錄應有 %2 個資料位元組，但有 %3 個")
            .arg(HexByte(*type))
            .arg(required)
            .arg(dataLength);
    return {};
}

// Lines are counted in qsizetype, so that no file can overflow the count;
// the text names the line exactly even where the field has to stop at INT_MAX.
IntelHexCheck LineFault(qsizetype line, const QString& what)
{
    const int field = int(std::min<qsizetype>(line, std::numeric_limits<int>::max()));
    return {false, field, Words::tr("第 %1 行：%2").arg(QString::number(line), what), 0};
}

IntelHexCheck FileFault(const QString& what)
{
    return {false, 0, what, 0};
}

}  // namespace

IntelHexCheck CheckIntelHex(QByteArrayView file)
{
    if (file.isEmpty())
        return FileFault(Words::tr("檔案是空的"));

    IntelHexCheck check;
    qsizetype number = 0;
    qsizetype firstBlank = 0;
    bool ended = false;
    for (qsizetype start = 0; start < file.size();) {
        const qsizetype lineFeed = file.indexOf('\n', start);
        const qsizetype stop = lineFeed < 0 ? file.size() : lineFeed;
        QByteArrayView line = file.sliced(start, stop - start);
        if (lineFeed >= 0 && line.endsWith('\r'))
            line.chop(1);
        start = stop + 1;
        ++number;

        if (line.isEmpty()) {
            if (!ended && firstBlank == 0)
                firstBlank = number;
            continue;
        }
        if (firstBlank != 0)
            return LineFault(firstBlank, Words::tr("空白行（記錄之間不可有空行）"));
        if (ended)
            return LineFault(number, Words::tr("結束記錄之後還有資料"));
        int type = 0;
        const QString fault = RecordFault(line, &type);
        if (!fault.isEmpty())
            return LineFault(number, fault);
        ++check.records;
        ended = type == 1;
    }
    if (check.records == 0)
        return FileFault(Words::tr("檔案中沒有任何記錄，只有空行"));
    if (!ended)
        return FileFault(Words::tr("檔案沒有結束記錄 (:00000001FF)，檔案可能不完整"));
    check.ok = true;
    return check;
}
