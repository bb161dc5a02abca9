/*
 * Cuts the block to download out of a parameter file and words what the user is told about it. The
 * filter for the block and the note in a comparison ask the same IsDownloadedParameter, so they
 * cannot disagree about which parameters are written.
 */
#include "core/ParameterFile.h"

#include "platform/NumberReading.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(ParameterFile)
};

} // namespace

bool IsDownloadedParameter(int number)
{
    return (number >= 1 && number <= 51) || number == 66 || number == 76;
}

QByteArray ParameterBlockFromFile(const QByteArray& file)
{
    QList<QByteArray> lines = file.split('\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();  // the file's final line end starts no line
    QByteArray block;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line == "{")
            block += "{\r\n";
        // A non-empty block means the "{" line has been met, so parameter lines ahead of it are
        // ignored.
        if (!block.isEmpty() && IsDownloadedParameter(ReadNumber(QString::fromLatin1(line.mid(2)))))
            block += line + "\r\n";
        if (line == "}") {
            block += "}\r\n";
            break;
        }
    }
    // A file with neither brace line gives an empty block, which ParameterDownload answers with
    // NothingToSend.
    return block;
}

QString DownloadNote(int number)
{
    return IsDownloadedParameter(number) ? QString() : Words::tr("（參數下載不寫入此參數）");
}

QString SavedParametersText(qsizetype count, const QString& path)
{
    return Words::tr("%n 個參數已存入 %1", nullptr, int(count)).arg(path);
}
