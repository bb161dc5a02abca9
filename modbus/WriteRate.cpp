#include "modbus/WriteRate.h"

#include "modbus/CModBus.h"

#include <QCoreApplication>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(WriteRate)
};

} // namespace

WriteRate::WriteRate(CModBus& master, int function, int address, int value, SecondNow secondNow)
    : m_master(master),
      m_function(function),
      m_address(address),
      m_value(value),
      m_secondNow(std::move(secondNow)),
      m_second(m_secondNow())
{
}

std::optional<WriteRate::Second> WriteRate::Step()
{
    if (m_function == 6 && m_master.m_F_n_WriteRegister(m_address, m_value) == 1)
        ++m_confirmed;
    const long long now = m_secondNow();
    if (now == m_second)
        return std::nullopt;
    const Second ended{m_confirmed, now - m_second};
    m_second = now;
    m_confirmed = 0;
    return ended;
}

QString WriteRate::RateText(int confirmed)
{
    return Words::tr("每秒次數 : %1").arg(confirmed);
}

QString WriteRate::SecondText(int second, int confirmed)
{
    return Words::tr("第 %1 秒：%2 次").arg(second).arg(confirmed);
}

QString WriteRate::MeanText(double mean)
{
    return Words::tr("平均每秒 %1 次").arg(mean, 0, 'f', 1);
}
