#include "modbus/RowCounters.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(RowCounters)
};

} // namespace

void RowCounters::Count(const ModbusReply& reply)
{
    ++requests;
    switch (reply.outcome) {
    case ModbusOutcome::Answered:
        ++answers;
        break;
    case ModbusOutcome::Exception:
        ++exceptions[reply.exception];
        break;
    case ModbusOutcome::TimedOut:
    case ModbusOutcome::PortFailed:
        ++timeouts;
        break;
    case ModbusOutcome::BadCrc:
        ++crcErrors;
        break;
    case ModbusOutcome::BadAnswer:
        ++badAnswers;
        break;
    }
}

long long RowCounters::Exceptions() const
{
    long long count = 0;
    for (const auto& [code, times] : exceptions)
        count += times;
    return count;
}

QString RowCounters::ExceptionsText() const
{
    QStringList parts;
    for (const auto& [code, times] : exceptions)
        parts << QStringLiteral("%1 %2 ×%3").arg(code, 2, 10, QLatin1Char('0')).arg(ExceptionName(code)).arg(times);
    return parts.join(Words::tr("，"));
}
