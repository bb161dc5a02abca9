#include "core/ProgramFile.h"

#include "core/TextBytes.h"

ProgramFileCheck CheckProgramFile(QByteArrayView file)
{
    if (const int line = FirstNonTextLine(file); line > 0)
        return {false, QStringLiteral("不是文字檔：第 %1 行有控制字元或 NUL 位元組").arg(line)};
    if (file.trimmed().isEmpty())
        return {false, QStringLiteral("程式檔是空的，沒有任何一行程式")};
    return {true, {}};
}
