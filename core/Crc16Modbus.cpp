/*
 * Computes the checksum bit by bit, and puts it on or takes it off hyphenated hex text.
 */
#include "core/Crc16Modbus.h"

#include "core/HexText.h"

std::uint16_t Crc16Modbus(const std::uint8_t* data, std::size_t length)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

QString AddCrcText(QStringView hexText)
{
    const QByteArray bytes = ParseHexText(hexText);
    const std::uint16_t crc = Crc16Modbus(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
    QString text = hexText.toString();
    // No hyphen goes in front when the text is empty; the result is then the CRC alone, "FF-FF".
    if (!text.isEmpty() && !text.endsWith(u'-'))
        text += u'-';
    return text + QString::asprintf("%02X-%02X", crc & 0xFF, crc >> 8);
}

QString RemoveCrcText(QStringView hexText)
{
    // Six characters cover "-84-0A", seven a closing hyphen too. A text no longer than that gives
    // an empty one.
    const qsizetype cut = hexText.endsWith(u'-') ? 7 : 6;
    return hexText.size() <= cut ? QString() : hexText.left(hexText.size() - cut).toString();
}
