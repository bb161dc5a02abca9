// The firmware file's check against a reading of its stated rules: the check
// accepts exactly the files the rules accept, counts their records, and names
// the first line the rules find bad.
#include "core/IntelHex.h"

#include "FuzzCheck.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace {

int Digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The record type of a sound record: ':', hex digit pairs making the byte
// count, two address bytes, the type, the data and the checksum, all of them
// adding up to 0; the count is the data's length, the type 00 to 05 with the
// length it demands.
std::optional<int> RecordType(std::string_view line)
{
    if (line.empty() || line[0] != ':' || line.size() % 2 == 0)
        return std::nullopt;
    std::vector<int> bytes;
    for (std::size_t i = 1; i < line.size(); i += 2) {
        const int high = Digit(line[i]);
        const int low = Digit(line[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(high * 16 + low);
    }
    if (bytes.size() < 5)
        return std::nullopt;
    int sum = 0;
    for (int byte : bytes)
        sum += byte;
    const int data = int(bytes.size()) - 5;
    const int type = bytes[3];
    constexpr int kLength[] = {-1, 0, 2, 4, 2, 4};  // -1: any
    if (sum % 256 != 0 || bytes[0] != data || type > 5 || (kLength[type] >= 0 && kLength[type] != data))
        return std::nullopt;
    return type;
}

// Lines end with LF or CR LF; a last line without LF keeps a CR it ends with.
std::vector<std::string_view> Lines(std::string_view file)
{
    std::vector<std::string_view> lines;
    while (!file.empty()) {
        const std::size_t lineFeed = file.find('\n');
        if (lineFeed == std::string_view::npos) {
            lines.push_back(file);
            break;
        }
        std::string_view line = file.substr(0, lineFeed);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        file.remove_prefix(lineFeed + 1);
    }
    return lines;
}

struct Verdict {
    bool ok;
    int line;  // the first bad line; 0 for a fault of the file as a whole
    int records;
};

// A line is bad when it is empty before the end record, is no sound record,
// or is anything but empty after the end record. A bad line is named unless
// only empty lines follow it: the file then lacks its end record (or any
// record), which is a fault of the file as a whole.
Verdict Expected(std::string_view file)
{
    const std::vector<std::string_view> lines = Lines(file);
    int records = 0;
    bool ended = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::optional<int> type;
        if (!ended && !lines[i].empty())
            type = RecordType(lines[i]);
        const bool bad = ended ? !lines[i].empty() : !type;
        if (bad) {
            for (std::size_t j = i; j < lines.size(); ++j) {
                if (!lines[j].empty())
                    return {false, int(i + 1), 0};
            }
            return {false, 0, 0};
        }
        if (type) {
            ++records;
            ended = *type == 1;
        }
    }
    return {ended, 0, ended ? records : 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const IntelHexCheck check = CheckIntelHex(QByteArrayView(file.data(), qsizetype(file.size())));
    const Verdict expected = Expected(file);
    FUZZ_CHECK(check.ok == expected.ok);
    FUZZ_CHECK(check.line == expected.line);
    FUZZ_CHECK(check.records == expected.records);
    FUZZ_CHECK(check.ok == check.problem.isEmpty());
    if (check.line > 0)
        FUZZ_CHECK(check.problem.startsWith(QStringLiteral("第 %1 行：").arg(check.line)));
    return 0;
}
