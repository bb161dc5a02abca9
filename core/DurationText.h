#pragma once

#include <QString>

// A length of time for people, in the largest unit it is a whole number of:
// "20 分鐘", "3 秒", "250 ms".
QString DurationText(qint64 milliseconds);
