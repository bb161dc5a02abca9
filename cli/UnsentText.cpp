/*
 * Words the report on bytes that did not go out: those never written, with the first of them made
 * readable, and those left in the device. Either part is left out when its count is zero.
 */
#include "cli/UnsentText.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(UnsentText)
};

} // namespace

QString VisibleBytes(QByteArrayView bytes)
{
    QString text;
    for (const char c : bytes) {
        // Where char is signed, a byte such as 0xE4 would be negative and come out of the hex
        // conversion wrong.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\')
            text += QStringLiteral("\\\\");
        else if (byte == '\r')
            text += QStringLiteral("\\r");
        else if (byte == '\n')
            text += QStringLiteral("\\n");
        else if (byte == '\t')
            text += QStringLiteral("\\t");
        else if (byte >= 0x20 && byte < 0x7F)
            text += QChar(byte);
        else
            text += QStringLiteral("\\x") + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
    }
    return text;
}

QString UnsentText(const CSerialPortBase::Unsent& unsent)
{
    QStringList parts;
    if (unsent.notWritten > 0) {
        const QByteArrayView first(unsent.first.data(), qsizetype(unsent.first.size()));
        const QString more = unsent.notWritten > unsent.first.size() ? QStringLiteral("…") : QString();
        // Bytes and ellipsis go into one arg call, so a %3 among the bytes is shown and not
        // replaced.
        parts << Words::tr("%1 個位元組沒有送出：「%2%3」").arg(unsent.notWritten).arg(VisibleBytes(first), more);
    }
    if (unsent.leftInDevice > 0)
        parts << Words::tr("最後送到裝置的 %1 個位元組沒有離開裝置").arg(unsent.leftInDevice);
    return parts.join(Words::tr("；"));
}
