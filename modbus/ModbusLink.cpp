/*
 * Works out how long a character lasts on the line, and turns link settings into a reason for
 * refusal or a short label. LinkProblem names only the first fault it meets, and looks only at the
 * fields the link's kind uses.
 */
#include "modbus/ModbusLink.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(ModbusLink)
};

} // namespace

double ModbusLink::CharacterMicroseconds() const
{
    // 8N1 gives 1 + 8 + 0 + 1 = 10 bits, about 1042 µs at 9600 baud; 8E1 gives 11 bits. A baud of
    // 0 or less gives 0 instead of a division by zero.
    const int bits = 1 + dataBits + (parity == 'N' ? 0 : 1) + stopBits;
    return baud > 0 ? bits * 1e6 / baud : 0;
}

QString LinkProblem(const ModbusLink& link)
{
    if (link.responseMs < 1 || link.responseMs > 60000)
        return Words::tr("回應時限必須是 1 到 60000 毫秒");
    // A TCP link returns inside this branch, so its leftover serial settings never count against
    // it.
    if (link.kind == ModbusLink::Kind::Tcp) {
        if (link.host.trimmed().isEmpty())
            return Words::tr("需要閘道的主機名稱或位址");
        if (link.tcpPort < 1 || link.tcpPort > 65535)
            return Words::tr("TCP 埠必須是 1 到 65535");
        return {};
    }
    if (link.port < 1)
        return Words::tr("沒有選擇通訊埠");
    if (std::find(std::begin(kModbusBauds), std::end(kModbusBauds), link.baud) == std::end(kModbusBauds))
        return Words::tr("不支援的速率 %1").arg(link.baud);
    if (link.parity != 'N' && link.parity != 'E' && link.parity != 'O')
        return Words::tr("同位必須是 N、E 或 O");
    if (link.dataBits != 7 && link.dataBits != 8)
        return Words::tr("資料位元必須是 7 或 8");
    if (link.stopBits != 1 && link.stopBits != 2)
        return Words::tr("停止位元必須是 1 或 2");
    return {};
}

QString LinkText(const ModbusLink& link)
{
    if (link.kind == ModbusLink::Kind::Tcp)
        return QStringLiteral("%1:%2").arg(link.host).arg(link.tcpPort);
    return QStringLiteral("COM%1 %2 %3%4%5").arg(link.port).arg(link.baud).arg(link.dataBits).arg(QChar::fromLatin1(link.parity)).arg(link.stopBits);
}
