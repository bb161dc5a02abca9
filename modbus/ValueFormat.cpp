#include "modbus/ValueFormat.h"

#include <QCoreApplication>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(ValueFormat)
};

struct FormatInfo {
    ValueFormat format;
    const char* name;
    const char* label;
};

constexpr FormatInfo kInfo[] = {
    {ValueFormat::Unsigned, "unsigned", QT_TRANSLATE_NOOP("ValueFormat", "無號 16 位元")},
    {ValueFormat::Signed, "signed", QT_TRANSLATE_NOOP("ValueFormat", "有號 16 位元")},
    {ValueFormat::Hex, "hex", QT_TRANSLATE_NOOP("ValueFormat", "十六進位")},
    {ValueFormat::Binary, "binary", QT_TRANSLATE_NOOP("ValueFormat", "二進位")},
    {ValueFormat::Int32Abcd, "int32-abcd", QT_TRANSLATE_NOOP("ValueFormat", "32 位元整數 ABCD")},
    {ValueFormat::Int32Cdab, "int32-cdab", QT_TRANSLATE_NOOP("ValueFormat", "32 位元整數 CDAB")},
    {ValueFormat::Int32Badc, "int32-badc", QT_TRANSLATE_NOOP("ValueFormat", "32 位元整數 BADC")},
    {ValueFormat::Int32Dcba, "int32-dcba", QT_TRANSLATE_NOOP("ValueFormat", "32 位元整數 DCBA")},
    {ValueFormat::FloatAbcd, "float-abcd", QT_TRANSLATE_NOOP("ValueFormat", "浮點數 ABCD")},
    {ValueFormat::FloatCdab, "float-cdab", QT_TRANSLATE_NOOP("ValueFormat", "浮點數 CDAB")},
    {ValueFormat::FloatBadc, "float-badc", QT_TRANSLATE_NOOP("ValueFormat", "浮點數 BADC")},
    {ValueFormat::FloatDcba, "float-dcba", QT_TRANSLATE_NOOP("ValueFormat", "浮點數 DCBA")},
};

const FormatInfo& Info(ValueFormat format)
{
    for (const FormatInfo& info : kInfo) {
        if (info.format == format)
            return info;
    }
    return kInfo[0];
}

bool IsFloat(ValueFormat format)
{
    return format >= ValueFormat::FloatAbcd;
}

std::uint16_t Swapped(std::uint16_t word)
{
    return std::uint16_t(word << 8 | word >> 8);
}

// The 32 bits of a value from its two registers, and back.
std::uint32_t Joined(ValueFormat format, std::uint16_t first, std::uint16_t second)
{
    switch (format) {
    case ValueFormat::Int32Cdab:
    case ValueFormat::FloatCdab:
        return std::uint32_t(second) << 16 | first;
    case ValueFormat::Int32Badc:
    case ValueFormat::FloatBadc:
        return std::uint32_t(Swapped(first)) << 16 | Swapped(second);
    case ValueFormat::Int32Dcba:
    case ValueFormat::FloatDcba:
        return std::uint32_t(Swapped(second)) << 16 | Swapped(first);
    default:
        return std::uint32_t(first) << 16 | second;
    }
}

std::vector<std::uint16_t> Split(ValueFormat format, std::uint32_t bits)
{
    const auto high = std::uint16_t(bits >> 16);
    const auto low = std::uint16_t(bits);
    switch (format) {
    case ValueFormat::Int32Cdab:
    case ValueFormat::FloatCdab:
        return {low, high};
    case ValueFormat::Int32Badc:
    case ValueFormat::FloatBadc:
        return {Swapped(high), Swapped(low)};
    case ValueFormat::Int32Dcba:
    case ValueFormat::FloatDcba:
        return {Swapped(low), Swapped(high)};
    default:
        return {high, low};
    }
}

// A whole decimal number: digits, a minus sign before them or not, and nothing else.
std::optional<long long> Whole(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty() || text.size() != bytes.size())
        return std::nullopt;
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    long long value = 0;
    const auto [end, error] = std::from_chars(first, last, value, 10);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

// Digits of `base` alone, after an optional prefix, at most `digits` of them.
std::optional<std::uint16_t> Digits(QString text, int base, const char* prefix, int digits)
{
    if (text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
        text = text.mid(2);
    if (text.isEmpty() || text.size() > digits)
        return std::nullopt;
    unsigned value = 0;
    for (const QChar c : text) {
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                          : c.toLower() >= u'a' && c.toLower() <= u'f' ? c.toLower().unicode() - 'a' + 10
                                                                      : base;
        if (digit >= base)
            return std::nullopt;
        value = value * unsigned(base) + unsigned(digit);
    }
    return std::uint16_t(value);
}

}  // namespace

int RegistersPerValue(ValueFormat format)
{
    return format >= ValueFormat::Int32Abcd ? 2 : 1;
}

QString FormatName(ValueFormat format)
{
    return QString::fromLatin1(Info(format).name);
}

std::optional<ValueFormat> FormatNamed(const QString& name)
{
    for (const FormatInfo& info : kInfo) {
        if (name == QLatin1String(info.name))
            return info.format;
    }
    return std::nullopt;
}

QString FormatNames()
{
    QStringList names;
    for (const FormatInfo& info : kInfo)
        names << QString::fromLatin1(info.name);
    return names.join(QStringLiteral(", "));
}

QString FormatLabel(ValueFormat format)
{
    return Words::tr(Info(format).label);
}

QString ValueText(ValueFormat format, std::span<const std::uint16_t> registers)
{
    if (registers.size() < std::size_t(RegistersPerValue(format)))
        return {};
    const std::uint16_t word = registers[0];
    switch (format) {
    case ValueFormat::Unsigned:
        return QString::number(word);
    case ValueFormat::Signed:
        return QString::number(std::int16_t(word));
    case ValueFormat::Hex:
        return QStringLiteral("0x") + QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
    case ValueFormat::Binary:
        return QStringLiteral("%1").arg(word, 16, 2, QLatin1Char('0'));
    default:
        break;
    }
    const std::uint32_t bits = Joined(format, registers[0], registers[1]);
    if (!IsFloat(format))
        return QString::number(std::int32_t(bits));
    // The shortest text that reads back as the same float.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, std::bit_cast<float>(bits));
    return QString::fromLatin1(text, result.ptr - text);
}

QStringList ValueTexts(ValueFormat format, std::span<const std::uint16_t> registers)
{
    const std::size_t step = std::size_t(RegistersPerValue(format));
    QStringList texts;
    for (std::size_t at = 0; at + step <= registers.size(); at += step)
        texts << ValueText(format, registers.subspan(at, step));
    return texts;
}

std::optional<std::vector<std::uint16_t>> ValueRegisters(ValueFormat format, const QString& text, QString* why)
{
    const auto refuse = [&](const QString& reason) -> std::optional<std::vector<std::uint16_t>> {
        *why = Words::tr("「%1」%2").arg(text, reason);
        return std::nullopt;
    };
    switch (format) {
    case ValueFormat::Unsigned: {
        const std::optional<long long> value = Whole(text);
        if (!value || *value < 0 || *value > 65535)
            return refuse(Words::tr("不是 0 到 65535 的整數"));
        return std::vector<std::uint16_t>{std::uint16_t(*value)};
    }
    case ValueFormat::Signed: {
        const std::optional<long long> value = Whole(text);
        if (!value || *value < -32768 || *value > 32767)
            return refuse(Words::tr("不是 -32768 到 32767 的整數"));
        return std::vector<std::uint16_t>{std::uint16_t(std::int16_t(*value))};
    }
    case ValueFormat::Hex: {
        const std::optional<std::uint16_t> value = Digits(text, 16, "0x", 4);
        if (!value)
            return refuse(Words::tr("不是 1 到 4 位的十六進位數（0x0000 到 0xFFFF）"));
        return std::vector<std::uint16_t>{*value};
    }
    case ValueFormat::Binary: {
        const std::optional<std::uint16_t> value = Digits(text, 2, "0b", 16);
        if (!value)
            return refuse(Words::tr("不是 1 到 16 位的二進位數"));
        return std::vector<std::uint16_t>{*value};
    }
    default:
        break;
    }
    if (!IsFloat(format)) {
        const std::optional<long long> value = Whole(text);
        if (!value || *value < std::numeric_limits<std::int32_t>::min() || *value > std::numeric_limits<std::int32_t>::max())
            return refuse(Words::tr("不是 -2147483648 到 2147483647 的整數"));
        return Split(format, std::uint32_t(std::int32_t(*value)));
    }
    const QByteArray bytes = text.toLatin1();
    float value = 0;
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (bytes.isEmpty() || text.size() != bytes.size() || error != std::errc() || end != last || !std::isfinite(value))
        return refuse(Words::tr("不是 32 位元浮點數能存的數"));
    return Split(format, std::bit_cast<std::uint32_t>(value));
}

QString BitText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

std::optional<bool> BitValue(const QString& text, QString* why)
{
    if (text == QLatin1String("0") || text == QLatin1String("1"))
        return text == QLatin1String("1");
    *why = Words::tr("「%1」不是 0 或 1").arg(text);
    return std::nullopt;
}
