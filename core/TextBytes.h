#pragma once

#include <QByteArrayView>

// The bytes a text file of the drive's (a program, a parameter list) may
// hold: printable characters, 8-bit ones included, tabs and line ends. A NUL
// or another control byte means the file is not text: sent to the drive, it
// would be taken for commands.
inline bool IsTextByte(char byte)
{
    const auto code = static_cast<unsigned char>(byte);
    return code >= 0x20 || byte == '\t' || byte == '\r' || byte == '\n';
}

// The line (1-based) of the first byte that is not text; 0 when all are.
inline int FirstNonTextLine(QByteArrayView text)
{
    int line = 1;
    for (char byte : text) {
        if (!IsTextByte(byte))
            return line;
        if (byte == '\n')
            ++line;
    }
    return 0;
}
