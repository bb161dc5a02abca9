#pragma once

#include <QByteArray>
#include <QStringView>

// Text in the 8-bit encoding of the user's locale, as capture files hold it.
QByteArray ToLocale8Bit(QStringView text);

// Text in the named encoding (an iconv name such as "UTF-8" or "BIG5"). A
// character the encoding lacks becomes "?"; an encoding iconv does not know
// gives UTF-8.
QByteArray EncodeText(QStringView text, const char* encoding);
