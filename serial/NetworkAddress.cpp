/*
 * Reads and writes the network form of a port address. LooksLikeNetworkAddress only tells an
 * address from a device path; ParseNetworkAddress then splits the text, checks host and port, and
 * gives a value or nothing. Text and Endpoint write the value back in a form the parser accepts.
 */
#include "serial/NetworkAddress.h"

#include <QRegularExpression>

namespace {

// A host name's letters (RFC 1123) and the dots between its labels; how long
// a label may be is the resolver's to say.
bool IsHostName(const QString& host)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_]([A-Za-z0-9_-]*[A-Za-z0-9_])?"
                                                           "(\\.[A-Za-z0-9_]([A-Za-z0-9_-]*[A-Za-z0-9_])?)*\\.?")));
    return host.size() <= 253 && form.match(host).hasMatch();
}

bool IsIpv6(const QString& host)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f:.]+")));
    // The colon is required, so a bracketed IPv4 address is refused.
    return host.contains(u':') && host.size() <= 45 && form.match(host).hasMatch();
}

}  // namespace

QString NetworkAddress::Text() const
{
    return QStringLiteral("%1://%2").arg(kind == Kind::Rfc2217 ? QStringLiteral("rfc2217") : QStringLiteral("tcp"),
                                         Endpoint());
}

QString NetworkAddress::Endpoint() const
{
    // Without brackets the port could not be told from the last group of an IPv6 host.
    const QString shownHost = host.contains(u':') ? QStringLiteral("[%1]").arg(host) : host;
    return QStringLiteral("%1:%2").arg(shownHost).arg(port);
}

bool LooksLikeNetworkAddress(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*[A-Za-z][A-Za-z0-9+.-]*://"));
    return form.match(text).hasMatch();
}

std::optional<NetworkAddress> ParseNetworkAddress(const QString& text)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("(rfc2217|tcp)://(\\[([^\\]]*)\\]|([^:/\\[\\]]*)):([0-9]{1,5})")),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    NetworkAddress address;
    address.kind = match.captured(1).compare(QLatin1String("tcp"), Qt::CaseInsensitive) == 0
                       ? NetworkAddress::Kind::RawTcp
                       : NetworkAddress::Kind::Rfc2217;
    // Group 3 starts at -1 when the plain form matched. Testing its position rather than its text
    // keeps "[]" on the IPv6 side, where it is refused.
    const bool bracketed = match.capturedStart(3) >= 0;
    address.host = bracketed ? match.captured(3) : match.captured(4);
    if (bracketed ? !IsIpv6(address.host) : !IsHostName(address.host))
        return std::nullopt;
    const int port = match.captured(5).toInt();
    // Checked before the narrowing: 70000 would wrap to 4464.
    if (port < 1 || port > 65535)
        return std::nullopt;
    address.port = std::uint16_t(port);
    return address;
}
