/*
 * Checks what a poll row asks for, maps its values to addresses and texts, and turns typed text
 * into a Modbus write. A row's count is in registers or bits, while an index counts values, which
 * may take two registers each; ValueCount and ValueAddress convert between them. EditWrite finds
 * the address from the row and leaves the checks of values and range to BuildWrite, so an edit
 * keeps the same limits as a write built directly.
 */
#include "modbus/PollRow.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(PollRow)
};

constexpr int kLastAddress = 65535;
// What one request carries (the frame's 256 bytes).
constexpr int kMostWrittenRegisters = 123;
// Id, function, address, count, byte count and CRC take 9 of the 256 bytes. The 247 left have room
// for 123 registers of two bytes, or for 1968 coils in 246 bytes.
constexpr int kMostWrittenCoils = 1968;

}  // namespace

bool IsBitFunction(int function)
{
    return function == kReadCoils || function == kReadDiscreteInputs;
}

// A function other than 01 and 02 gets the register limit, so RowProblem checks the function
// before it asks for the limit.
int ReadLimit(int function)
{
    return IsBitFunction(function) ? 2000 : 125;
}

QString FunctionLabel(int function)
{
    switch (function) {
    case kReadCoils:
        return Words::tr("01 線圈");
    case kReadDiscreteInputs:
        return Words::tr("02 離散輸入");
    case kReadHoldingRegisters:
        return Words::tr("03 保持暫存器");
    case kReadInputRegisters:
        return Words::tr("04 輸入暫存器");
    default:
        return QStringLiteral("%1").arg(function, 2, 10, QLatin1Char('0'));
    }
}

QString RowProblem(const PollRow& row)
{
    if (row.id < 1 || row.id > kHighestDeviceId)
        return Words::tr("裝置 ID 必須是 1 到 247（0 是匯流排上的每一台，不會回應）");
    if (row.function < kReadCoils || row.function > kReadInputRegisters)
        return Words::tr("功能必須是 01、02、03 或 04");
    if (row.address < 0 || row.address > kLastAddress)
        return Words::tr("位址必須是 0 到 65535");
    const int limit = ReadLimit(row.function);
    if (row.count < 1 || row.count > limit)
        return Words::tr("功能 %1 的數量必須是 1 到 %2").arg(row.function, 2, 10, QLatin1Char('0')).arg(limit);
    // The last address read is address + count - 1: from 65535 a count of 1 passes, and 2 would
    // reach 65536. Both numbers are already bounded here, so the sum cannot overflow.
    if (row.address + row.count - 1 > kLastAddress)
        return Words::tr("位址 %1 起的 %2 個超過最後的位址 65535").arg(row.address).arg(row.count);
    const int perValue = RegistersPerValue(row.format);
    if (perValue > 1 && IsBitFunction(row.function))
        return Words::tr("32 位元格式只用於暫存器");
    if (row.count % perValue != 0)
        return Words::tr("32 位元格式的數量必須是偶數（每個值兩個暫存器）");
    return {};
}

int ValueCount(const PollRow& row)
{
    return IsBitFunction(row.function) ? row.count : row.count / RegistersPerValue(row.format);
}

// The index counts values, not registers: with two registers per value and address 100, index 3
// starts at 106.
int ValueAddress(const PollRow& row, int index)
{
    return row.address + index * (IsBitFunction(row.function) ? 1 : RegistersPerValue(row.format));
}

QStringList RowValueTexts(const PollRow& row, const std::vector<std::uint16_t>& values)
{
    if (!IsBitFunction(row.function))
        return ValueTexts(row.format, values);
    QStringList texts;
    for (const std::uint16_t bit : values)
        texts << BitText(bit != 0);
    return texts;
}

int ModbusWrite::Function() const
{
    if (coils)
        return multiple || values.size() > 1 ? 15 : 5;
    return multiple || values.size() > 1 ? 16 : 6;
}

std::optional<ModbusWrite> BuildWrite(int id, int address, bool coils, const QStringList& texts, ValueFormat format,
                                      bool multiple, QString* why)
{
    if (id < 1 || id > kHighestDeviceId) {
        *why = Words::tr("裝置 ID 必須是 1 到 247（寫到 0 的，匯流排上的每一台都會執行，沒有一台確認）");
        return std::nullopt;
    }
    if (address < 0 || address > kLastAddress) {
        *why = Words::tr("位址必須是 0 到 65535");
        return std::nullopt;
    }
    if (texts.isEmpty()) {
        *why = Words::tr("沒有要寫入的值");
        return std::nullopt;
    }
    if (coils && RegistersPerValue(format) > 1) {
        *why = Words::tr("32 位元格式只用於暫存器");
        return std::nullopt;
    }
    ModbusWrite write{id, coils, address, {}, multiple};
    for (const QString& text : texts) {
        if (coils) {
            const std::optional<bool> bit = BitValue(text, why);
            if (!bit)
                return std::nullopt;
            write.values.push_back(*bit ? 1 : 0);
        } else {
            const std::optional<std::vector<std::uint16_t>> registers = ValueRegisters(format, text, why);
            if (!registers)
                return std::nullopt;
            write.values.insert(write.values.end(), registers->begin(), registers->end());
        }
    }
    // Counted after the conversion, in registers and not in texts: 61 values of two registers make
    // 122 and pass, 62 make 124 and are refused.
    const int count = int(write.values.size());
    const int most = coils ? kMostWrittenCoils : kMostWrittenRegisters;
    if (count > most) {
        *why = Words::tr("一次最多寫入 %1 個%2，這是 %3 個")
                   .arg(most)
                   .arg(coils ? Words::tr("線圈") : Words::tr("暫存器"))
                   .arg(count);
        return std::nullopt;
    }
    if (address + count - 1 > kLastAddress) {
        *why = Words::tr("位址 %1 起的 %2 個超過最後的位址 65535").arg(address).arg(count);
        return std::nullopt;
    }
    return write;
}

// The index must lie in the row, but further values in the text may go past the row's end;
// BuildWrite bounds them. On a holding register row of 32-bit values from address 100, the text
// "5, 6" at index 2 writes four registers from 104, as function 16.
std::optional<ModbusWrite> EditWrite(const PollRow& row, int index, const QString& text, QString* why)
{
    if (row.function != kReadCoils && row.function != kReadHoldingRegisters) {
        *why = Words::tr("只有線圈（01）與保持暫存器（03）可以寫入");
        return std::nullopt;
    }
    if (index < 0 || index >= ValueCount(row)) {
        *why = Words::tr("這一列沒有第 %1 個值").arg(index + 1);
        return std::nullopt;
    }
    static const QRegularExpression apart(QStringLiteral("[\\s,]+"));
    // Blank text gives an empty list, which BuildWrite refuses.
    const QStringList texts = text.split(apart, Qt::SkipEmptyParts);
    return BuildWrite(row.id, ValueAddress(row, index), row.function == kReadCoils, texts, row.format,
                      row.singleAsMultiple, why);
}
