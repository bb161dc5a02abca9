// The received-byte buffer against a plain string: a sequence of appends,
// copies, prompt searches, drops of the oldest bytes and clears, with the
// bytes brought up to the seams of its 1 MB blocks where the input asks, so
// that prompts straddle them. The buffer holds the string from `begin` on.
#include "serial/ReceivedBytes.h"

#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

constexpr qsizetype kBlock = ReceivedBytes::kBlockSize;
// Enough for one seam: the bound on all the appends of an input keeps it
// within a megabyte of them, a clear or not.
constexpr std::size_t kMostAppends = std::size_t(kBlock) + 4096;
// The prompts the program waits for are short texts.
constexpr std::size_t kLongestPrompt = 64;

void Append(ReceivedBytes& received, std::string& plain, std::size_t& appended, std::string_view bytes)
{
    bytes = bytes.substr(0, kMostAppends - appended);
    received.Append(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    plain += bytes;
    appended += bytes.size();
}

// Where the bytes cross into their last block (0 while there is one), give
// or take `offset`: where a search or a copy meets the seam.
std::size_t NearTheSeam(const std::string& plain, qsizetype offset)
{
    const auto seam = qsizetype(plain.size()) / kBlock * kBlock;
    return std::size_t(std::clamp<qsizetype>(seam + offset, 0, qsizetype(plain.size())));
}

void CheckSearch(const ReceivedBytes& received, const std::string& plain, std::size_t begin, const std::string& pattern)
{
    const bool found = plain.find(pattern, begin) != std::string::npos;
    FUZZ_CHECK(received.Contains(QByteArrayView(pattern.data(), qsizetype(pattern.size()))) == found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    ReceivedBytes received;
    std::string plain;
    std::size_t appended = 0;
    std::size_t begin = 0;
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 6)) {
        case 0:
            Append(received, plain, appended, input.ConsumeRandomLengthString(64));
            break;
        case 1: {
            // Up to `before` bytes short of the next seam, with one byte over and over.
            const auto before = qsizetype(input.ConsumeIntegralInRange(0, 64));
            const char filler = input.ConsumeIntegral<char>();
            const qsizetype seam = (qsizetype(plain.size()) + before) / kBlock * kBlock + kBlock;
            Append(received, plain, appended, std::string(std::size_t(std::max<qsizetype>(0, seam - before - qsizetype(plain.size()))), filler));
            break;
        }
        case 2:
            CheckSearch(received, plain, begin, input.ConsumeRandomLengthString(kLongestPrompt));
            break;
        case 3: {
            // A piece of what is there, perhaps changed in its last byte, so
            // that the search also meets prompts that stand across the seam.
            const std::size_t from = NearTheSeam(plain, input.ConsumeIntegralInRange(-qsizetype(kLongestPrompt), qsizetype(0)));
            std::string piece = plain.substr(from, input.ConsumeIntegralInRange<std::size_t>(0, kLongestPrompt));
            if (!piece.empty() && input.ConsumeBool())
                piece.back() = char(piece.back() + 1);
            CheckSearch(received, plain, begin, piece);
            break;
        }
        case 4: {
            const auto from = qsizetype(NearTheSeam(plain, input.ConsumeIntegralInRange(-2, 2)) +
                                        input.ConsumeIntegralInRange<std::size_t>(0, 2));
            const QByteArray copy = received.CopyFrom(from);
            const std::size_t start = std::max(std::size_t(from), begin);
            FUZZ_CHECK(copy.toStdString() == (start < plain.size() ? plain.substr(start) : std::string()));
            break;
        }
        case 5: {
            // Dropping never goes back, nor past the end.
            const auto to = qint64(NearTheSeam(plain, input.ConsumeIntegralInRange(-qsizetype(kLongestPrompt), qsizetype(2))));
            received.DropBefore(to);
            begin = std::clamp(std::size_t(to), begin, plain.size());
            break;
        }
        default:
            received.Clear();
            plain.clear();
            begin = 0;
            break;
        }
        FUZZ_CHECK(received.Begin() == qint64(begin));
        FUZZ_CHECK(received.End() == qint64(plain.size()));
        FUZZ_CHECK(received.Size() == qsizetype(plain.size() - begin));
    }
    return 0;
}
