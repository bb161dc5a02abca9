/*
 * Decides whether a file can be the drive's program: its bytes must be text and hold more than
 * white space.
 */
#include "core/ProgramFile.h"

#include "core/TextBytes.h"

#include <QCoreApplication>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(ProgramFile)
};

} // namespace

ProgramFileCheck CheckProgramFile(QByteArrayView file)
{
    if (const int line = FirstNonTextLine(file); line > 0)
        return {false, Words::tr("不是文字檔：第 %1 行有控制字元或 NUL 位元組").arg(line)};
    // A file of nothing but blank lines trims to nothing and is refused too.
    if (file.trimmed().isEmpty())
        return {false, Words::tr("程式檔是空的，沒有任何一行程式")};
    return {true, {}};
}
