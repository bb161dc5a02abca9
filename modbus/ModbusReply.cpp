/*
 * Puts a reply into words for display. OutcomeText chooses by outcome, and that decides which
 * other field is read: the exception code for an exception, passed on to ExceptionName, or the
 * system's error number for a failed port.
 */
#include "modbus/ModbusReply.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(ModbusReply)
};

} // namespace

QString ExceptionName(int code)
{
    switch (code) {
    case 1:
        return Words::tr("不合法的功能");
    case 2:
        return Words::tr("不合法的資料位址");
    case 3:
        return Words::tr("不合法的資料值");
    case 4:
        return Words::tr("從站裝置故障");
    case 5:
        return Words::tr("已接受，處理中");
    case 6:
        return Words::tr("從站裝置忙碌");
    case 7:
        return Words::tr("否定確認");
    case 8:
        return Words::tr("記憶體同位錯誤");
    case 10:
        return Words::tr("閘道路徑無法使用");
    case 11:
        return Words::tr("閘道後的裝置沒有回應");
    // ReadAnswer passes on whatever code the device sent, so 9 and all other unlisted codes need a
    // text too.
    default:
        return Words::tr("未定義的例外");
    }
}

QString OutcomeText(const ModbusReply& reply)
{
    switch (reply.outcome) {
    case ModbusOutcome::Answered:
        return Words::tr("已回應");
    case ModbusOutcome::Exception:
        // The code is padded to two digits: exception 2 shows as 02.
        return Words::tr("例外 %1：%2")
            .arg(reply.exception, 2, 10, QLatin1Char('0'))
            .arg(ExceptionName(reply.exception));
    case ModbusOutcome::TimedOut:
        return Words::tr("逾時，沒有回應");
    case ModbusOutcome::BadCrc:
        return Words::tr("CRC 錯誤");
    case ModbusOutcome::BadAnswer:
        return Words::tr("回應不符合要求");
    case ModbusOutcome::PortFailed:
        // strerror gives bytes in the locale's encoding, hence the local 8-bit conversion.
        return Words::tr("通訊埠無法使用：%1").arg(QString::fromLocal8Bit(std::strerror(reply.error)));
    }
    // Reached only by an outcome that has no case above.
    return {};
}
