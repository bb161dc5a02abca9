/*
 * Reads text into a list of parameters, writes such a list back as block text and compares two
 * lists. Reading is all or nothing: the first bad line ends it with a line number and a reason,
 * and the parameters gathered so far are dropped. Comparing works out which characters of a value
 * differ and has SettingNames turn them into page captions.
 */
#include "core/ParameterList.h"

#include "core/PageSettings.h"
#include "core/TextBytes.h"

#include <QCoreApplication>
#include <QMap>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(ParameterList)
};

constexpr int kHighestParameter = 999;

std::optional<DriveParameter> ParameterLine(QByteArrayView line)
{
    if (!line.startsWith("PN"))
        return std::nullopt;
    const qsizetype equals = line.indexOf('=');
    // One to three digits put the "=" at index 3 to 5: "PN7=" has it at 3 and "PN999=" at 5. A
    // missing "=" gives -1 and fails here too, as does an empty value.
    if (equals < 3 || equals > 5 || equals + 1 >= line.size())
        return std::nullopt;
    int number = 0;
    for (char digit : line.sliced(2, equals - 2)) {
        if (digit < '0' || digit > '9')
            return std::nullopt;
        // Leading zeros are accepted, so "PN007=5" reads as number 7 and counts as a repeat of
        // PN7; ParameterBlockText writes it back as "PN7=5".
        number = number * 10 + (digit - '0');
    }
    const QByteArrayView value = line.sliced(equals + 1);
    for (char byte : value) {
        // Space is refused along with the control characters, so a value with a trailing blank
        // makes the whole line bad.
        if (static_cast<unsigned char>(byte) <= 0x20 || static_cast<unsigned char>(byte) >= 0x7F)
            return std::nullopt;
    }
    // Three digits cannot exceed 999, so what this turns away is zero, as in "PN0" or "PN000".
    if (number < 1 || number > kHighestParameter)
        return std::nullopt;
    return DriveParameter{number, value.toByteArray()};
}

ParameterListReading Refused(int line, QString problem)
{
    ParameterListReading reading;
    reading.line = line;
    reading.problem = std::move(problem);
    return reading;
}

// The characters (1 to 5 from the left, one bit each) in which two values
// differ; every one when their lengths differ.
unsigned DifferingPlaces(const QByteArray& a, const QByteArray& b)
{
    // With different lengths the characters no longer line up, so bits 1 to 5 are all set.
    if (a.size() != b.size())
        return 0x3E;
    unsigned places = 0;
    for (qsizetype i = 0; i < a.size() && i < 5; ++i) {
        // For "10000" and "10050" only index 3 differs, which sets bit 4 and gives 0x10.
        if (a[i] != b[i])
            places |= 1u << (i + 1);
    }
    return places;
}

}  // namespace

ParameterListReading ReadParameterList(QByteArrayView text)
{
    // The check covers the whole text, also what lies outside the block.
    if (const int line = FirstNonTextLine(text); line > 0)
        return Refused(line, Words::tr("不是文字檔（第 %1 行含有控制字元或 NUL 位元組）").arg(line));
    ParameterListReading reading;
    bool inBlock = false;
    QMap<int, int> seenOnLine;
    int lineNumber = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = text.indexOf('\n', start);
        // A last line without a line end is still read; `start` then passes the size and ends the
        // loop.
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (line.endsWith('\r'))
            line.chop(1);
        if (!inBlock) {
            inBlock = line == "{";
            continue;
        }
        if (line == "}") {
            reading.ok = true;
            return reading;
        }
        if (line.trimmed().isEmpty())
            continue;
        const std::optional<DriveParameter> parameter = ParameterLine(line);
        if (!parameter) {
            return Refused(lineNumber, Words::tr("第 %1 行不是 PN<編號>=<值>：%2")
                                           .arg(lineNumber)
                                           .arg(QString::fromLatin1(
                                               line.first(std::min<qsizetype>(line.size(), 40)).toByteArray())));
        }
        if (seenOnLine.contains(parameter->number)) {
            return Refused(lineNumber, Words::tr("第 %1 行：PN%2 已在第 %3 行出現過")
                                           .arg(lineNumber)
                                           .arg(parameter->number)
                                           .arg(seenOnLine[parameter->number]));
        }
        seenOnLine[parameter->number] = lineNumber;
        reading.parameters.append(*parameter);
    }
    // Running out of text is a failure even when every parameter line was good, since a block cut
    // short may lack some.
    return Refused(0, inBlock ? Words::tr("參數區塊沒有結束（沒有 } 行）") : Words::tr("沒有參數區塊（沒有 { 行）"));
}

ParameterListReading ReadDriveParameters(QByteArrayView block)
{
    ParameterListReading reading = ReadParameterList(block);
    if (reading.ok && reading.parameters.isEmpty())
        return Refused(0, Words::tr("參數區塊是空的，沒有任何參數"));
    return reading;
}

QByteArray ParameterBlockText(const QList<DriveParameter>& parameters)
{
    QByteArray block = "{\r\n";
    for (const DriveParameter& parameter : parameters)
        block += "PN" + QByteArray::number(parameter.number) + '=' + parameter.value + "\r\n";
    return block + "}\r\n";
}

QList<ParameterDifference> CompareParameters(const QList<DriveParameter>& drive, const QList<DriveParameter>& file)
{
    QMap<int, QByteArray> onDrive;
    for (const DriveParameter& parameter : drive)
        onDrive.insert(parameter.number, parameter.value);
    QList<ParameterDifference> differences;
    for (const DriveParameter& parameter : file) {
        const QByteArray value = onDrive.value(parameter.number);
        // A parameter the drive lacks has an empty value here; its length differs from the file's
        // value, so the names cover all the settings of that parameter.
        if (onDrive.contains(parameter.number) && value == parameter.value)
            continue;
        differences.append({parameter.number, SettingNames(parameter.number, DifferingPlaces(value, parameter.value)),
                            value, parameter.value});
    }
    return differences;
}
