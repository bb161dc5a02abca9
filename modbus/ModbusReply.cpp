#include "modbus/ModbusReply.h"

#include <cstring>

QString ExceptionName(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("不合法的功能");
    case 2:
        return QStringLiteral("不合法的資料位址");
    case 3:
        return QStringLiteral("不合法的資料值");
    case 4:
        return QStringLiteral("從站裝置故障");
    case 5:
        return QStringLiteral("已接受，處理中");
    case 6:
        return QStringLiteral("從站裝置忙碌");
    case 7:
        return QStringLiteral("否定確認");
    case 8:
        return QStringLiteral("記憶體同位錯誤");
    case 10:
        return QStringLiteral("閘道路徑無法使用");
    case 11:
        return QStringLiteral("閘道後的裝置沒有回應");
    default:
        return QStringLiteral("未定義的例外");
    }
}

QString OutcomeText(const ModbusReply& reply)
{
    switch (reply.outcome) {
    case ModbusOutcome::Answered:
        return QStringLiteral("已回應");
    case ModbusOutcome::Exception:
        return QStringLiteral("例外 %1：%2").arg(reply.exception, 2, 10, QLatin1Char('0')).arg(ExceptionName(reply.exception));
    case ModbusOutcome::TimedOut:
        return QStringLiteral("逾時，沒有回應");
    case ModbusOutcome::BadCrc:
        return QStringLiteral("CRC 錯誤");
    case ModbusOutcome::BadAnswer:
        return QStringLiteral("回應不符合要求");
    case ModbusOutcome::PortFailed:
        return QStringLiteral("通訊埠無法使用：%1").arg(QString::fromLocal8Bit(std::strerror(reply.error)));
    }
    return {};
}
