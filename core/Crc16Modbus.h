#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

// CRC-16/MODBUS: register from 0xFFFF, polynomial 0xA001 reflected, no final
// XOR. It goes on the wire low byte first.
std::uint16_t Crc16Modbus(const std::uint8_t* data, std::size_t length);

// The hex text with the CRC of its bytes added as two more pairs, low byte
// first ("01-03-00-00-00-01" gives "01-03-00-00-00-01-84-0A").
QString AddCrcText(QStringView hexText);

// The hex text without the CRC that AddCrcText added, and the hyphen in front
// of it.
QString RemoveCrcText(QStringView hexText);
