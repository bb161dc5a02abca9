/*
 * Turns the error of a network port into a kind, and the kind into a reason and a remedy for the
 * user. DescribeNetworkFailure records the error, address and protocol problem and picks the kind;
 * WordNetworkFailure works from that record alone, so a stored failure can be worded again. Two
 * further functions cover a port that did open: how its connection was lost, and which settings
 * the server left unconfirmed. Both return an empty text when there is nothing to report.
 */
#include "core/NetworkFailure.h"

#include "serial/CSerialPortBase.h"
#include "serial/NetworkAddress.h"
#include "serial/NetworkLink.h"
#include "serial/NetworkOptions.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

#include <netdb.h>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(NetworkFailure)
};

// The sign is tested first: the resolver's EAI_* codes are negative in glibc while errno values
// are positive, so the two ranges cannot be confused. Codes of different origin can share a kind,
// as ETIMEDOUT and kNoNegotiation do; the wording looks at the error itself where the difference
// matters.
OpenFailureKind KindOf(int error)
{
    if (error < 0)
        return OpenFailureKind::HostNotFound;
    switch (error) {
    case EINVAL:
        return OpenFailureKind::BadAddress;
    case ECONNREFUSED:
        return OpenFailureKind::ConnectionRefused;
    case ETIMEDOUT:
    case NetworkLink::kNoNegotiation:
        return OpenFailureKind::NoAnswer;
    case NetworkLink::kNotRfc2217:
    case NetworkLink::kProtocolBroken:
        return OpenFailureKind::NotRfc2217;
    case NetworkLink::kClosedByServer:
    case ECONNRESET:
    case EPIPE:
        return OpenFailureKind::ConnectionDropped;
    case NetworkLink::kCancelled:
        return OpenFailureKind::Cancelled;
    default:
        return OpenFailureKind::Other;
    }
}

QString SystemMessage(int error)
{
    char buffer[256];
    // This relies on the GNU strerror_r, which returns the text and may leave the buffer
    // untouched, so the returned pointer is what must be read.
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

QString Seconds(std::chrono::milliseconds time)
{
    // Whole seconds lose the decimal: 3000 ms gives "3", 2500 ms gives "2.5".
    return time.count() % 1000 == 0 ? QString::number(time.count() / 1000) : QString::number(time.count() / 1000.0, 'f', 1);
}

// What a server did against the protocol, in a few words.
QString ProtocolBreakText(const ProtocolBreak& problem)
{
    // These two give an empty text. OutputNotRead gets a full sentence from the callers instead,
    // because its value counts bytes still waiting to go out.
    switch (problem.kind) {
    case ProtocolBreak::Kind::None:
    case ProtocolBreak::Kind::OutputNotRead:
        break;
    case ProtocolBreak::Kind::NotACommand:
        return Words::tr("IAC 之後的位元組 %1 不是命令").arg(problem.value);
    case ProtocolBreak::Kind::SubnegotiationWithoutOption:
        return Words::tr("子協商沒有選項");
    case ProtocolBreak::Kind::SubnegotiationTooLong:
        return Words::tr("子協商過了 %1 個位元組還沒結束").arg(problem.value);
    case ProtocolBreak::Kind::CommandInSubnegotiation:
        return Words::tr("子協商中有 IAC %1").arg(problem.value);
    case ProtocolBreak::Kind::ClosedInSubnegotiation:
        return Words::tr("子協商還沒結束就關閉了連線");
    case ProtocolBreak::Kind::SettingsAnswerSize:
        return Words::tr("COM-PORT-OPTION 的回答 %1 的值長度不對").arg(problem.value);
    }
    return {};
}

// Why an open ended on a broken protocol: what broke, where it is known.
QString BrokenProtocolText(const QString& where, const ProtocolBreak& problem)
{
    if (problem.kind == ProtocolBreak::Kind::OutputNotRead)
        return Words::tr("%1 不讀取送給它的資料（%2 個位元組等著送出）").arg(where).arg(problem.value);
    // With no break recorded, the sentence does without the brackets that would otherwise stand
    // empty.
    if (!problem)
        return Words::tr("%1 違反了 telnet／RFC 2217 協定").arg(where);
    return Words::tr("%1 違反了 telnet／RFC 2217 協定（%2）").arg(where, ProtocolBreakText(problem));
}

}  // namespace

OpenFailure DescribeNetworkFailure(int error, const QString& address, const ProtocolBreak& problem)
{
    OpenFailure failure;
    failure.error = error;
    failure.device = address;
    failure.problem = problem;
    // The address outranks the error: a text that does not parse is a BadAddress whatever code
    // came with it.
    failure.kind = ParseNetworkAddress(address) ? KindOf(error) : OpenFailureKind::BadAddress;
    return WordNetworkFailure(std::move(failure));
}

OpenFailure WordNetworkFailure(OpenFailure failure)
{
    // The record holds the address only as text, so it is parsed again here. If that fails, the
    // remedies that suggest a raw TCP port show a pattern to fill in instead of the user's own
    // host and port.
    const std::optional<NetworkAddress> address = ParseNetworkAddress(failure.device);
    const QString where = failure.device;
    const QString rawForm = address ? NetworkAddress{NetworkAddress::Kind::RawTcp, address->host, address->port}.Text()
                                    : Words::tr("tcp://主機:埠");
    switch (failure.kind) {
    case OpenFailureKind::BadAddress:
        failure.reason = Words::tr("%1 不是網路通訊埠的位址").arg(where);
        failure.remedy = Words::tr("請寫成 rfc2217://主機:埠 或 tcp://主機:埠（埠為 1 到 65535，IPv6 位址加方括號）。");
        break;
    case OpenFailureKind::HostNotFound:
        // KindOf gives this kind only for negative codes, which gai_strerror can word and
        // strerror_r cannot.
        failure.reason =
            Words::tr("找不到主機 %1（%2）")
                .arg(address ? address->host : where, QString::fromLocal8Bit(::gai_strerror(failure.error)));
        failure.remedy = Words::tr("請檢查主機名稱，或改用 IP 位址。");
        break;
    case OpenFailureKind::ConnectionRefused:
        failure.reason = Words::tr("%1 拒絕連線").arg(where);
        failure.remedy = Words::tr("請確認伺服器（例如 ser2net）正在執行，並在這個埠接受連線。");
        break;
    case OpenFailureKind::NoAnswer:
        // Two situations share this kind. When only the option negotiation went unanswered, the
        // port may be a raw TCP one, so the remedy offers that form of the address; otherwise the
        // network itself is the suspect.
        if (failure.error == NetworkLink::kNoNegotiation) {
            failure.reason =
                Words::tr("%1 在 %2 秒內沒有回應 RFC 2217 的選項協商").arg(where, Seconds(network::ConnectTimeout()));
            failure.remedy = Words::tr("若這是原始 TCP 埠（裝置伺服器的 TCP Server 模式），請改用 %1。").arg(rawForm);
        } else {
            failure.reason = Words::tr("%1 在 %2 秒內沒有回應").arg(where, Seconds(network::ConnectTimeout()));
            failure.remedy = Words::tr("請檢查網路、位址與防火牆；等待的時間可在「工具」的「網路通訊埠…」中設定。");
        }
        break;
    case OpenFailureKind::NotRfc2217:
        failure.reason = failure.error == NetworkLink::kProtocolBroken
                             ? BrokenProtocolText(where, failure.problem)
                             : Words::tr("%1 不是 RFC 2217 伺服器（拒絕 COM-PORT-OPTION）").arg(where);
        failure.remedy = Words::tr("若這是原始 TCP 埠（裝置伺服器的 TCP Server 模式），請改用 %1。").arg(rawForm);
        break;
    case OpenFailureKind::ConnectionDropped:
        failure.reason = Words::tr("%1 在開啟時中斷了連線").arg(where);
        failure.remedy = Words::tr("伺服器的這個埠可能正由另一個連線使用；請關閉那個連線，然後再試一次。");
        break;
    case OpenFailureKind::Cancelled:
        failure.reason = Words::tr("已取消連線到 %1").arg(where);
        failure.remedy.clear();
        break;
    // A kind without words of its own falls back to the system's message and number. No remedy
    // fits, so one already in the record is cleared.
    default:
        failure.reason = Words::tr("無法連線到 %1：%2（錯誤碼 %3）")
                             .arg(where, SystemMessage(failure.error), QString::number(failure.error));
        failure.remedy.clear();
        break;
    }
    return failure;
}

QString LostConnectionText(const CSerialPortBase& port)
{
    // Both conditions are needed: a lost local device also reports DeviceLost, but the sentences
    // below speak of a server.
    if (!port.DeviceLost() || !LooksLikeNetworkAddress(QString::fromStdString(port.LastOpenDevice())))
        return {};
    const int error = port.LostError();
    // Zero is not success here. The port is already known to be lost, so it stands for a
    // connection the server closed without an error.
    switch (error) {
    case 0:
        return Words::tr("伺服器關閉了連線");
    case EPROTO:
        if (port.LostProblem().kind == ProtocolBreak::Kind::OutputNotRead)
            return Words::tr("伺服器不讀取送給它的資料（%1 個位元組等著送出），連線已中止")
                .arg(port.LostProblem().value);
        return Words::tr("伺服器違反了 telnet／RFC 2217 協定（%1），連線已中止")
            .arg(ProtocolBreakText(port.LostProblem()));
    case ETIMEDOUT:
        return Words::tr("伺服器沒有回應，連線逾時");
    case ECONNRESET:
        return Words::tr("伺服器重設了連線");
    default:
        return Words::tr("連線中斷：%1（錯誤碼 %2）").arg(SystemMessage(error)).arg(error);
    }
}

QString UnconfirmedSettingsText(const PortSettings& settings, unsigned unconfirmed)
{
    if (unconfirmed == 0)
        return {};
    // The same function words the settings a local device refuses, so both messages name a setting
    // alike.
    return Words::tr("伺服器沒有確認：%1").arg(LineSettingWords(settings, unconfirmed).join(Words::tr("、")));
}
