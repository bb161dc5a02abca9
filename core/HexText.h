#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The terminal's hexadecimal byte text: two hexadecimal digits per byte, each
// pair followed by one separator, normally "-" ("01-03-0A-").

// The bytes of a hex text: pair p is made of the characters at 3p and 3p + 1,
// the character at 3p + 2 is skipped whatever it is, and an incomplete last
// pair is dropped. No text is refused: a character that is no hexadecimal
// digit still gives a value by the same arithmetic.
QByteArray ParseHexText(QStringView text);

// Each character's code as "%02X-" (codes above 0xFF with as many digits as
// they need).
QString HexTextFromText(QStringView text);

// One character per byte of ParseHexText, its code the byte's value.
QString TextFromHexText(QStringView text);

// Whether the hex-input key filter lets a typed character through, given the
// length of the whole text it would go into: digits where a digit belongs,
// "-" where a separator belongs, Backspace and "." always.
bool HexKeyAccepted(QChar typed, qsizetype textLength);

// The bytes a text goes out as: each UTF-16 character's low 8 bits.
QByteArray LowBytes(QStringView text);

// A text sent as a line: its low bytes with CR LF added when it does not end
// with them; an empty text stays empty.
QByteArray LineBytes(QStringView text);
