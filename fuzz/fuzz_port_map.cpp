// The port map's readers against plain readings of their stated forms: the
// environment text and the options ("COM<n>=<path>" entries), the names of
// /dev, and the terminal drivers table of /proc; and a map of paths, which
// keeps each path exactly.
#include "serial/PortMap.h"

#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QMap>

#include <algorithm>
#include <cstdint>

namespace {

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool IsDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

// "COM", a number from 1 without a leading zero and of at most nine digits,
// "=", a path of at least one character on the same line; blanks around.
bool ExpectedEntry(const QString& entry, int* number, QString* path)
{
    const QString text = entry.trimmed();
    const qsizetype equals = text.indexOf(u'=');
    if (!text.startsWith(QStringLiteral("COM")) || equals < 0)
        return false;
    const QStringView digits = QStringView(text).sliced(3, equals - 3);
    const QString rest = text.sliced(equals + 1);
    if (!IsDigits(digits) || digits.size() > 9 || digits[0] == u'0' || rest.isEmpty() || rest.contains(u'\n'))
        return false;
    *number = digits.toInt();
    *path = rest;
    return true;
}

void CheckSettings(const QString& environment, const QStringList& options)
{
    QStringList entries;
    for (const QString& entry : environment.split(u';')) {
        if (!entry.isEmpty())
            entries << entry;
    }
    entries << options;
    QStringList rejected;
    const PortMap map = PortMap::FromSettings(environment, options, &rejected);
    FUZZ_CHECK(map.IsExact() == !entries.isEmpty());
    if (entries.isEmpty())
        return;

    QMap<int, QString> paths;
    QStringList expectedRejected;
    for (const QString& entry : entries) {
        int number = 0;
        QString path;
        int parsedNumber = 0;
        QString parsedPath;
        const bool valid = ExpectedEntry(entry, &number, &path);
        FUZZ_CHECK(ParsePortEntry(entry, &parsedNumber, &parsedPath) == valid);
        if (valid) {
            FUZZ_CHECK(parsedNumber == number && parsedPath == path);
            paths[number] = path;  // a later entry wins
        } else {
            expectedRejected << entry;
        }
    }
    FUZZ_CHECK(rejected == expectedRejected);
    for (int number = 0; number <= PortMap::kHighestPort + 1; ++number)
        FUZZ_CHECK(map.DevicePath(number) == paths.value(number));
    for (auto it = paths.cbegin(); it != paths.cend(); ++it)
        FUZZ_CHECK(map.DevicePath(it.key()) == it.value());
}

// The digits of a device name compared as numbers of any length.
bool NumberBefore(QStringView a, QStringView b)
{
    while (a.size() > 1 && a[0] == u'0')
        a = a.sliced(1);
    while (b.size() > 1 && b[0] == u'0')
        b = b.sliced(1);
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

void CheckDeviceOrder(const QStringList& names)
{
    // Whether a ttyS has a UART behind it: any fixed answer will do.
    const auto hasUart = [](const QString& name) { return name.size() % 2 == 0; };
    QStringList expected;
    for (const QString& prefix : {QStringLiteral("ttyUSB"), QStringLiteral("ttyACM"), QStringLiteral("ttyS")}) {
        QStringList group;
        for (const QString& name : names) {
            if (name.startsWith(prefix) && IsDigits(QStringView(name).sliced(prefix.size())) &&
                (prefix != QLatin1String("ttyS") || hasUart(name)))
                group << name;
        }
        std::sort(group.begin(), group.end(), [&](const QString& a, const QString& b) {
            const QStringView x = QStringView(a).sliced(prefix.size());
            const QStringView y = QStringView(b).sliced(prefix.size());
            if (NumberBefore(x, y) || NumberBefore(y, x))
                return NumberBefore(x, y);
            return a < b;
        });
        expected << group;
    }
    FUZZ_CHECK(OrderSerialDevices(names, hasUart) == expected);
}

// Qt reads a number too large for its type as 0.
unsigned Field(QStringView digits)
{
    bool fits = false;
    const unsigned value = digits.toUInt(&fits);
    return fits ? value : 0;
}

// A line of the table is its fields apart by blanks, the first at the line's
// start: a name, and after at least one more field the major number, the
// minor number or range "first-last", and the type.
bool ExpectedTerminal(unsigned major, unsigned minor, const QString& table)
{
    const auto blank = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    };
    for (const QString& line : table.split(u'\n')) {
        if (line.isEmpty() || blank(line[0]))
            continue;
        QList<QStringView> fields;
        for (qsizetype i = 0; i < line.size();) {
            while (i < line.size() && blank(line[i]))
                ++i;
            const qsizetype start = i;
            while (i < line.size() && !blank(line[i]))
                ++i;
            if (i > start)
                fields << QStringView(line).sliced(start, i - start);
        }
        if (fields.size() < 4 || !IsDigits(fields[fields.size() - 3]))
            continue;
        const QStringView range = fields[fields.size() - 2];
        const qsizetype dash = range.indexOf(u'-');
        const QStringView first = dash < 0 ? range : range.first(dash);
        const QStringView last = dash < 0 ? range : range.sliced(dash + 1);
        if (!IsDigits(first) || !IsDigits(last))
            continue;
        if (Field(fields[fields.size() - 3]) == major && minor >= Field(first) && minor <= Field(last))
            return true;
    }
    return false;
}

void CheckPaths(const QStringList& paths)
{
    const PortMap map = PortMap::FromPaths(paths);
    FUZZ_CHECK(map.IsExact());
    for (qsizetype i = 0; i < paths.size(); ++i)
        FUZZ_CHECK(map.DevicePath(int(i + 1)) == paths[i]);
    FUZZ_CHECK(map.DevicePath(0).isEmpty() && map.DevicePath(int(paths.size() + 1)).isEmpty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const int reader = input.ConsumeIntegralInRange(0, 2);
    const unsigned major = input.ConsumeIntegralInRange(0u, 300u);
    const unsigned minor = input.ConsumeIntegralInRange(0u, 1100u);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    // The environment and the command line come as UTF-8, split at NUL as
    // they cannot hold one; the device names likewise; the table as Latin-1.
    const QStringList parts = QString::fromUtf8(rest.data(), qsizetype(rest.size())).split(QChar(0));
    switch (reader) {
    case 0:
        CheckSettings(parts.first(), parts.mid(1));
        CheckPaths(parts);
        break;
    case 1:
        CheckDeviceOrder(parts);
        break;
    default: {
        const QString table = QString::fromLatin1(rest.data(), qsizetype(rest.size()));
        FUZZ_CHECK(IsTerminalDevice(major, minor, table) == ExpectedTerminal(major, minor, table));
        break;
    }
    }
    return 0;
}
