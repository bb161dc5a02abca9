// The transfers' readings of a file. The parameter download's: the block a
// simple reading of the stated rules expects, and the same block from the
// file's CR LF form. The program download's check: a file passes exactly
// when it is text with something besides blanks in it, and a refused binary
// file names the line of its first control byte.
#include "core/ParameterFile.h"
#include "core/ProgramFile.h"
#include "platform/NumberReading.h"

#include "FuzzCheck.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace {

// The file's lines without their line ends; a final line end starts no line.
QList<QByteArray> Lines(const QByteArray& file)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < file.size()) {
        qsizetype end = file.indexOf('\n', start);
        if (end < 0)
            end = file.size();
        QByteArray line = file.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = end + 1;
    }
    return lines;
}

// From the first "{" line up to the first "}" line after it, every "{" line
// and every line whose number from the third character on is a downloaded
// parameter, each ended by CR LF. A "}" line before any "{" line is a block
// of its own, closed before it began.
QByteArray Expected(const QByteArray& file)
{
    const QList<QByteArray> lines = Lines(file);
    const qsizetype open = lines.indexOf("{");
    const qsizetype close = lines.indexOf("}");
    if (close >= 0 && (open < 0 || close < open))
        return "}\r\n";
    if (open < 0)
        return {};
    QByteArray block;
    for (qsizetype i = open; i < lines.size(); ++i) {
        if (i == close)
            return block + "}\r\n";
        const QByteArray& line = lines[i];
        if (line == "{")
            block += "{\r\n";
        else if (IsDownloadedParameter(ReadNumber(QString::fromLatin1(line.mid(2)))))
            block += line + "\r\n";
    }
    return block;
}

// LF line ends made CR LF; those that are CR LF already stay.
QByteArray CrLf(const QByteArray& file)
{
    QByteArray converted;
    for (qsizetype i = 0; i < file.size(); ++i) {
        if (file[i] == '\n' && (i == 0 || file[i - 1] != '\r'))
            converted += '\r';
        converted += file[i];
    }
    return converted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray block = ParameterBlockFromFile(file);
    FUZZ_CHECK(block == Expected(file));
    FUZZ_CHECK(ParameterBlockFromFile(CrLf(file)) == block);

    qsizetype control = -1;
    bool blank = true;
    for (qsizetype i = 0; i < file.size(); ++i) {
        const auto byte = static_cast<unsigned char>(file[i]);
        if (control < 0 && byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n')
            control = i;
        if (byte != ' ' && byte != '\t' && byte != '\r' && byte != '\n' && byte != '\v' && byte != '\f')
            blank = false;
    }
    const ProgramFileCheck program = CheckProgramFile(file);
    FUZZ_CHECK(program.ok == (control < 0 && !blank));
    FUZZ_CHECK(program.ok == program.problem.isEmpty());
    if (control >= 0)
        FUZZ_CHECK(program.problem.contains(QStringLiteral("第 %1 行").arg(file.first(control).count('\n') + 1)));
    return 0;
}
