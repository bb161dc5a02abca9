#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Reading and rewriting the drive's parameter block ("{", PN lines, "}") as
// the pages keep it. A key is "PN<n>="; a key counts when found after the
// block's first character.

// The whole value of parameter n: the text after its key read as a number
// (base 10 or 16); nothing when the key is not in the block.
std::optional<int> ParameterNumber(QStringView block, int n, int base = 10);

// `count` characters of parameter n's value from character `place` on
// (1 is the first after "="); an empty text where the block ends before
// them; nothing when the key is not in the block.
std::optional<QString> ParameterCharacters(QStringView block, int n, int place, int count = 1);

// One write of a parameter, or of one character of a five-character value.
struct ParameterWrite {
    QString command;  // the line to send; empty when nothing is sent
    QString block;    // the stored block after the write
};

// Position 0 to 3 replaces character 5, 4, 3 or 2 of the five-character value
// with the first character of the value in upper-case hexadecimal, the other
// four coming from the block; any other position writes the whole value in
// decimal. The block keeps the written line in place of the old one. An empty
// block writes nothing. A character write needs the key in the block followed
// by five characters on its line, else nothing is written; a whole write whose
// key is missing adds its line before the closing "}".
ParameterWrite RewriteParameter(const QString& block, int n, int position, int value);
