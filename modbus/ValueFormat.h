#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// How the registers of a polled block read as values: one register each as
// a 16-bit number, or two each as a 32-bit integer or float in one of the
// four orders devices keep their bytes in. A, B, C, D are the value's bytes
// from the most significant; "cdab" holds C D in the first register and A B
// in the second, "badc" swaps the bytes of each register, "dcba" both.
enum class ValueFormat {
    Unsigned,
    Signed,
    Hex,
    Binary,
    Int32Abcd,
    Int32Cdab,
    Int32Badc,
    Int32Dcba,
    FloatAbcd,
    FloatCdab,
    FloatBadc,
    FloatDcba,
};

inline constexpr ValueFormat kValueFormats[] = {
    ValueFormat::Unsigned,  ValueFormat::Signed,    ValueFormat::Hex,       ValueFormat::Binary,
    ValueFormat::Int32Abcd, ValueFormat::Int32Cdab, ValueFormat::Int32Badc, ValueFormat::Int32Dcba,
    ValueFormat::FloatAbcd, ValueFormat::FloatCdab, ValueFormat::FloatBadc, ValueFormat::FloatDcba,
};

// 1, or 2 for the 32-bit formats.
int RegistersPerValue(ValueFormat format);

// The name scripts and saved setups use ("unsigned", "int32-cdab", "float-abcd", ...).
QString FormatName(ValueFormat format);
std::optional<ValueFormat> FormatNamed(const QString& name);
// The names, for a message that lists them.
QString FormatNames();
// The name the window shows.
QString FormatLabel(ValueFormat format);

// One value from its registers (RegistersPerValue of them, as they came).
QString ValueText(ValueFormat format, std::span<const std::uint16_t> registers);
// Every value of a block of registers; a last register short of a whole
// value is left out.
QStringList ValueTexts(ValueFormat format, std::span<const std::uint16_t> registers);

// The registers that hold the value `text` stands for; nothing, and in `why`
// the reason, for a text that is no value of the format or does not fit it.
std::optional<std::vector<std::uint16_t>> ValueRegisters(ValueFormat format, const QString& text, QString* why);

// A coil or discrete input: "0" or "1", and back.
QString BitText(bool on);
std::optional<bool> BitValue(const QString& text, QString* why);
