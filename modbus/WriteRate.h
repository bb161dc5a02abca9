#pragma once

#include <QString>

#include <functional>
#include <optional>

class CModBus;

// One holding register written over and over and the writes the device
// confirmed counted per second: the loop of the Modbus page's test and of
// `korvant-cli modbus-rate`, and the words both show for it. The caller says
// which second it is: the page counts by the clock's seconds, the tool by the
// seconds since it began.
class WriteRate {
public:
    using SecondNow = std::function<long long()>;

    struct Second {
        int confirmed;     // the writes confirmed in the second that ended
        long long passed;  // the seconds that ended since the last count: 1, more after a write that took longer
    };

    // Only function 06 writes; with any other each step only looks at the clock.
    WriteRate(CModBus& master, int function, int address, int value, SecondNow secondNow);

    // One write; once the second has changed, the count of the one that ended.
    std::optional<Second> Step();

    static QString RateText(int confirmed);
    static QString SecondText(int second, int confirmed);
    static QString MeanText(double mean);

private:
    CModBus& m_master;
    int m_function;
    int m_address;
    int m_value;
    SecondNow m_secondNow;
    long long m_second;
    int m_confirmed = 0;
};
