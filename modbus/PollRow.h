#pragma once

#include "modbus/ValueFormat.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The read functions a row polls.
inline constexpr int kReadCoils = 1;
inline constexpr int kReadDiscreteInputs = 2;
inline constexpr int kReadHoldingRegisters = 3;
inline constexpr int kReadInputRegisters = 4;

// Device ids 1 to 247 are single devices; 0 is every device on the bus at
// once (none answers), and above 247 are reserved.
inline constexpr int kHighestDeviceId = 247;

// A block of one device that the master reads: a row of the master's table.
struct PollRow {
    int id = 1;
    int function = kReadHoldingRegisters;
    int address = 0;  // the first register or bit, as on the wire: from 0
    int count = 1;    // registers or bits
    ValueFormat format = ValueFormat::Unsigned;
    // A single register (coil) written from this row goes out as function 16
    // (15), for devices that take no 06 (05).
    bool singleAsMultiple = false;

    bool operator==(const PollRow&) const = default;
};

bool IsBitFunction(int function);
// The most a read of the function may ask for: 2000 bits, 125 registers.
int ReadLimit(int function);
// The function's name: "01 線圈", "03 保持暫存器", ...
QString FunctionLabel(int function);

// Why the row cannot be polled as it is; empty when it can.
QString RowProblem(const PollRow& row);

// How many values the row shows, and where each one starts.
int ValueCount(const PollRow& row);
int ValueAddress(const PollRow& row, int index);
// The values of an answer to the row's read, as text.
QStringList RowValueTexts(const PollRow& row, const std::vector<std::uint16_t>& values);

// A write of one register or coil or of a run of them.
struct ModbusWrite {
    int id = 1;
    bool coils = false;
    int address = 0;
    std::vector<std::uint16_t> values;  // registers, or coils as 0 and 1
    bool multiple = false;              // as 16 (15) even for a single one

    // 05, 06, 15 or 16.
    int Function() const;
};

// A write of `texts`, each one value of `format` (a coil: 0 or 1), to
// consecutive addresses from `address`; nothing, and in `why` the reason,
// when a value does not fit or the write would reach past the last address
// or beyond what one request carries.
std::optional<ModbusWrite> BuildWrite(int id, int address, bool coils, const QStringList& texts, ValueFormat format,
                                      bool multiple, QString* why);

// The write an edit of the row's value `index` stands for: its text holds
// one value, or several (apart by blanks or commas) for the values from
// there on. Only coils and holding registers are written.
std::optional<ModbusWrite> EditWrite(const PollRow& row, int index, const QString& text, QString* why);
