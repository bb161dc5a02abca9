#pragma once

#include <QByteArray>

// Files a test hands to the drive's dialogues.

// A program of `count` lines, each `form` with its number for "%d", CR LF
// after each: Lines("MA %d00", 3) is "MA 000\r\nMA 100\r\nMA 200\r\n".
inline QByteArray Lines(const char* form, int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += QByteArray(form).replace("%d", QByteArray::number(i)) + "\r\n";
    return lines;
}

// An Intel-HEX file of `records` data records of four bytes and its end
// record, CR LF after each: what the firmware check takes.
inline QByteArray HexFile(int records)
{
    QByteArray hex;
    for (int record = 0; record < records; ++record) {
        QByteArray bytes = QByteArray::fromHex("04" + QByteArray::number(record * 4, 16).rightJustified(4, '0') + "0001020304");
        quint8 sum = 0;
        for (char byte : bytes)
            sum += quint8(byte);
        hex += ":" + (bytes + char(-sum)).toHex().toUpper() + "\r\n";
    }
    return hex + ":00000001FF\r\n";
}
