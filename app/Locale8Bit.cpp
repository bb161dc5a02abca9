/*
 * Converts text to an 8-bit encoding by turning it into UTF-8 and passing that through iconv.
 * ToLocale8Bit names the codeset of the current C locale, and EncodeText does the work in rounds
 * through a fixed buffer, with one last round to flush the converter.
 */
#include "app/Locale8Bit.h"

#include <QString>

#include <cerrno>

#include <iconv.h>
#include <langinfo.h>

QByteArray ToLocale8Bit(QStringView text)
{
    return EncodeText(text, nl_langinfo(CODESET));
}

namespace {

// The length of the UTF-8 sequence that starts with `lead`.
std::size_t SequenceLength(unsigned char lead)
{
    // The lead byte alone decides: 0xE4 is below 0xF0 but not below 0xE0, so it gives 3.
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

}  // namespace

QByteArray EncodeText(QStringView text, const char* encoding)
{
    QByteArray utf8 = text.toUtf8();
    iconv_t converter = iconv_open(encoding, "UTF-8");
    if (converter == iconv_t(-1))
        return utf8;

    QByteArray encoded;
    char buffer[4096];
    char* input = utf8.data();
    std::size_t inputLeft = utf8.size();
    bool flushed = false;
    while (!flushed) {
        char* output = buffer;
        std::size_t outputLeft = sizeof buffer;
        std::size_t result;
        if (inputLeft > 0) {
            // A full buffer also returns -1, with E2BIG: neither branch below takes it, and the
            // next round goes on with an emptied buffer.
            result = iconv(converter, &input, &inputLeft, &output, &outputLeft);
        } else {
            result = iconv(converter, nullptr, nullptr, &output, &outputLeft);  // back to the initial shift state
            flushed = true;
        }
        encoded.append(buffer, output - buffer);
        if (result == std::size_t(-1) && errno == EILSEQ) {
            // iconv stops at the start of the character it refuses, so the whole sequence is
            // stepped over and gives one "?", not one for each byte.
            const std::size_t skip = std::min(SequenceLength(static_cast<unsigned char>(*input)), inputLeft);
            input += skip;
            inputLeft -= skip;
            encoded += '?';
        } else if (result == std::size_t(-1) && errno == EINVAL) {
            inputLeft = 0;  // an incomplete sequence at the end: a lone surrogate
            encoded += '?';
        }
    }
    iconv_close(converter);
    return encoded;
}
