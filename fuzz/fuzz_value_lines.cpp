// The reading of the stream's lines: the same stream cut into reads where
// the input says gives the same samples as read whole and as its lines read
// one by one, and each sample keeps
// the rules of a line: a value for each name at most once, every name and
// value one a line could hold, no name with a control character or a
// character cut in two.
#include "core/ValueLine.h"
#include "core/ValueStreamReader.h"

#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void CheckSample(const ValueStreamReader::Sample& sample)
{
    FUZZ_CHECK(!sample.values.isEmpty());
    for (qsizetype i = 0; i < sample.values.size(); ++i) {
        const LineValue& value = sample.values[i];
        FUZZ_CHECK(std::isfinite(value.value));
        FUZZ_CHECK(!value.name.isEmpty() && value.name.size() <= kLongestSeriesName);
        for (const QChar c : value.name)
            FUZZ_CHECK(c != u',' && c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' &&
                       c.category() != QChar::Other_Control);
        FUZZ_CHECK(!value.name.back().isHighSurrogate());  // a name cut between a character's halves
        for (qsizetype j = i + 1; j < sample.values.size(); ++j)
            FUZZ_CHECK(sample.values[j].name != value.name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    std::vector<std::size_t> cuts;
    const std::size_t cutCount = provider.ConsumeIntegralInRange<std::size_t>(0, 16);
    for (std::size_t i = 0; i < cutCount; ++i)
        cuts.push_back(provider.ConsumeIntegral<std::uint16_t>());
    const std::string stream = provider.ConsumeRemainingBytesAsString();
    const QByteArrayView bytes(stream.data(), qsizetype(stream.size()));

    ValueStreamReader whole;
    std::vector<ValueStreamReader::Sample> wholeSamples;
    whole.Take(bytes, 0, &wholeSamples);

    ValueStreamReader pieces;
    std::vector<ValueStreamReader::Sample> pieceSamples;
    qsizetype from = 0;
    for (const std::size_t cut : cuts) {
        const qsizetype to = std::max(from, std::min(qsizetype(cut), bytes.size()));
        pieces.Take(bytes.sliced(from, to - from), 0, &pieceSamples);
        from = to;
    }
    pieces.Take(bytes.sliced(from), 0, &pieceSamples);

    FUZZ_CHECK(wholeSamples == pieceSamples);
    FUZZ_CHECK(whole.Lines() == pieces.Lines());
    FUZZ_CHECK(whole.Lines() == qint64(std::count(stream.begin(), stream.end(), '\n')));
    for (const ValueStreamReader::Sample& sample : wholeSamples)
        CheckSample(sample);

    // Against a plain splitting of the stream: each line within the limit
    // that holds a value, read alone, is the next sample.
    std::vector<ValueStreamReader::Sample> expected;
    for (std::size_t start = 0, end; (end = stream.find('\n', start)) != std::string::npos; start = end + 1) {
        if (end - start > std::size_t(ValueStreamReader::kLongestLine))
            continue;
        QList<LineValue> values = ReadValueLine(QByteArrayView(stream.data() + start, qsizetype(end - start)));
        if (!values.isEmpty())
            expected.push_back({0, std::move(values)});
    }
    FUZZ_CHECK(expected == wholeSamples);
    return 0;
}
