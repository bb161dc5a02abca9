// The positioned byte store against plain models (the bytes held as a
// string, the position of its first, and each byte's arrival time), twice:
// as the received bytes, in blocks of a few bytes that the input chooses, so
// that appends, copies and searches meet seams all the time, with a limit
// now and then whose room and wake-ups follow from what is held; and as the
// receive view's text, which follows the received bytes as the window's
// refresh does, drops and empties on its own, and takes text set as a whole
// with characters no byte stands for.
#include "app/ViewText.h"
#include "serial/ReceivedBytes.h"

#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using Arrival = PositionedBytes::Arrival;
using Time = std::optional<qint64>;

constexpr std::size_t kMostAppended = 1 << 14;
constexpr std::size_t kLongestPattern = 24;

// What a store holds, as plainly as it can be said. `last` is the time of
// the last byte appended since the last emptying, which bytes that come with
// none take.
template <typename Char>
struct Model {
    qint64 begin = 0;
    std::basic_string<Char> held;
    std::vector<Time> times;
    Time last;
    qint64 emptiedAt = 0;

    qint64 End() const { return begin + qint64(held.size()); }
    void Append(const std::basic_string<Char>& chars, const std::vector<Time>& of)
    {
        held += chars;
        times.insert(times.end(), of.begin(), of.end());
        if (!of.empty())
            last = of.back();
    }
    void DropBefore(qint64 position)
    {
        const qint64 to = std::clamp(position, begin, End());
        held.erase(0, std::size_t(to - begin));
        times.erase(times.begin(), times.begin() + (to - begin));
        begin = to;
    }
    void EmptyAt(qint64 position)
    {
        held.clear();
        times.clear();
        last.reset();
        begin = emptiedAt = position;
    }
};

// Each byte's time, as the arrivals of a copy tell it.
std::vector<Time> TimesOf(const std::vector<Arrival>& arrivals, qsizetype size)
{
    // They stand in order within the copy, and two in a row never share a millisecond.
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        FUZZ_CHECK(arrivals[i].at >= 0 && arrivals[i].at < size);
        FUZZ_CHECK(i == 0 || (arrivals[i].at > arrivals[i - 1].at && arrivals[i].msecs != arrivals[i - 1].msecs));
    }
    std::vector<Time> times(static_cast<std::size_t>(size));
    for (const Arrival& arrival : arrivals)
        std::fill(times.begin() + arrival.at, times.end(), Time(arrival.msecs));
    return times;
}

qint64 PositionNear(FuzzedDataProvider& input, qint64 begin, qint64 end)
{
    return input.ConsumeIntegralInRange<qint64>(begin - 2, end + 2);
}

// The received bytes and the view that shows them, each beside its model.
struct Fuzz {
    explicit Fuzz(FuzzedDataProvider& input) : input(input), received(input.ConsumeIntegralInRange<qsizetype>(1, 16))
    {
        received.SetRoomWaker([this] { ++wakes; });
    }

    FuzzedDataProvider& input;
    ReceivedBytes received;
    Model<char> bytes;
    ViewText view;
    Model<char16_t> shown;
    // No text was set in the view since it last followed an emptying: its
    // positions are those of the received bytes.
    bool viewOnReceived = true;
    std::size_t appended = 0;
    qint64 clock = 1000;
    // The buffer's limit (0: none), the wake-ups it made and those it owes.
    qsizetype limit = 0;
    int wakes = 0;
    int owed = 0;

    qsizetype Room() const
    {
        return limit == 0 ? std::numeric_limits<qsizetype>::max()
                          : std::max<qsizetype>(0, limit - qsizetype(bytes.held.size()));
    }

    // Does `change` to both; a reader waiting for room is owed a wake-up
    // when there was none before and is some after.
    template <typename Change>
    void MakingRoom(Change&& change)
    {
        const qsizetype before = Room();
        change();
        if (before == 0 && Room() > 0)
            ++owed;
    }

    std::string Bytes(std::size_t most)
    {
        std::string text = input.ConsumeRandomLengthString(most);
        text.resize(std::min(text.size(), kMostAppended - appended));
        appended += text.size();
        return text;
    }

    void Append()
    {
        const std::string run = Bytes(32);
        clock += input.ConsumeIntegralInRange(-1, 2);  // the same millisecond now and then, or one gone back
        received.Append(QByteArrayView(run.data(), qsizetype(run.size())), clock);
        bytes.Append(run, std::vector<Time>(run.size(), Time(clock)));
    }

    void Find(const std::string& pattern, qint64 from)
    {
        const std::size_t start = std::size_t(std::clamp(from, bytes.begin, bytes.End()) - bytes.begin);
        const std::size_t at = bytes.held.find(pattern, start);
        // An empty pattern begins at every byte held, none past the last.
        const qint64 expected = at == std::string::npos || at >= bytes.held.size() ? -1 : bytes.begin + qint64(at);
        FUZZ_CHECK(received.Find(QByteArrayView(pattern.data(), qsizetype(pattern.size())), from) == expected);
    }

    void FindAPieceOfWhatIsHeld()
    {
        const qint64 from = PositionNear(input, bytes.begin, bytes.End());
        const std::size_t at = std::size_t(std::clamp(from, bytes.begin, bytes.End()) - bytes.begin);
        std::string piece = bytes.held.substr(at, input.ConsumeIntegralInRange<std::size_t>(0, kLongestPattern));
        if (!piece.empty() && input.ConsumeBool())
            piece.back() = char(piece.back() + 1);
        Find(piece, PositionNear(input, bytes.begin, bytes.End()));
    }

    void Copy()
    {
        const qint64 from = PositionNear(input, bytes.begin, bytes.End());
        const qint64 to = PositionNear(input, bytes.begin, bytes.End());
        const ReceivedBytes::Fresh fresh = received.FreshFrom(from);
        FUZZ_CHECK(fresh.at == std::max(from, bytes.begin));
        FUZZ_CHECK(fresh.emptiedAt == bytes.emptiedAt);
        const std::size_t start = std::size_t(std::min(fresh.at, bytes.End()) - bytes.begin);
        FUZZ_CHECK(fresh.bytes.toStdString() == bytes.held.substr(start));
        const std::vector<Time> times(bytes.times.begin() + start, bytes.times.end());
        FUZZ_CHECK(TimesOf(fresh.arrivals, fresh.bytes.size()) == times);
        const qint64 first = std::clamp(from, bytes.begin, bytes.End());
        const qint64 last = std::clamp(to, first, bytes.End());
        const std::string range = bytes.held.substr(std::size_t(first - bytes.begin), std::size_t(last - first));
        FUZZ_CHECK(received.Copy(from, to).toStdString() == range);
    }

    // What the window's refresh does: the received bytes trimmed to what the
    // view keeps while no wait runs, the view emptied where the received
    // bytes were, and what came since appended.
    void Refresh()
    {
        if (input.ConsumeBool()) {
            MakingRoom([&] {
                received.DropBefore(view.Begin());
                bytes.DropBefore(view.Begin());
            });
        }
        const ReceivedBytes::Fresh fresh = received.FreshFrom(view.End(), view.EmptiedAt());
        const bool emptied = bytes.emptiedAt > shown.emptiedAt;
        FUZZ_CHECK(fresh.at == std::max(emptied ? bytes.emptiedAt : shown.End(), bytes.begin));
        if (fresh.emptiedAt > view.EmptiedAt() || fresh.at > view.End()) {
            view.EmptyAt(fresh.at);
            shown.EmptyAt(fresh.at);
            viewOnReceived = true;
        }
        view.Append(fresh.bytes, fresh.arrivals);
        const std::vector<Time> times = TimesOf(fresh.arrivals, fresh.bytes.size());
        std::u16string chars;
        for (char byte : fresh.bytes)
            chars += ViewText::CharOfByte(uchar(byte));
        // With no arrival at its first byte, a piece takes the time of the last one before it.
        std::vector<Time> of = times;
        for (Time& time : of) {
            if (time)
                break;
            time = shown.last;
        }
        shown.Append(chars, of);
        if (!viewOnReceived)
            return;
        FUZZ_CHECK(view.End() == bytes.End());
        for (qint64 at = std::max(view.Begin(), bytes.begin); at < std::min(view.End(), bytes.End()); ++at)
            FUZZ_CHECK(view.ByteAt(at) == uchar(bytes.held[std::size_t(at - bytes.begin)]));
    }

    void SetText()
    {
        static constexpr char16_t kOthers[] = {0, 0x2400, 0x4E2D, 0xFFFF, 0x0100, 0x7F};
        std::u16string text;
        const std::size_t length = std::min(input.ConsumeIntegralInRange<std::size_t>(0, 32), kMostAppended - appended);
        for (; text.size() < length; ++appended)
            text += input.ConsumeBool() ? kOthers[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kOthers) - 1)]
                                        : char16_t(input.ConsumeIntegral<uchar>());
        view.SetText(QStringView(text.data(), qsizetype(text.size())));
        shown.EmptyAt(0);
        shown.Append(text, std::vector<Time>(text.size()));
        viewOnReceived = false;
    }

    // What the view says of what it holds, against its model.
    void ReadView()
    {
        const qint64 from = std::clamp(PositionNear(input, shown.begin, shown.End()), shown.begin, shown.End());
        const qint64 to = std::clamp(PositionNear(input, shown.begin, shown.End()), from, shown.End());
        const QString text = view.Text(from, to);
        FUZZ_CHECK(std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()), std::size_t(text.size())) ==
                   std::u16string_view(shown.held).substr(std::size_t(from - shown.begin), std::size_t(to - from)));
        const qint64 stop = input.ConsumeIntegralInRange<qint64>(0, to - from);
        qint64 visited = 0;
        view.ForEachChar(from, to, [&](qint64 at, char16_t c) {
            FUZZ_CHECK(at == from + visited && c == shown.held[std::size_t(at - shown.begin)]);
            return ++visited < stop;
        });
        FUZZ_CHECK(visited == std::min(std::max<qint64>(stop, 1), to - from));
        for (qint64 at = from; at < to; ++at) {
            const char16_t c = shown.held[std::size_t(at - shown.begin)];
            FUZZ_CHECK(view.CharAt(at) == c);
            FUZZ_CHECK(view.ByteAt(at) == uchar(c & 0xFF));
            FUZZ_CHECK(view.ArrivalAt(at) == shown.times[std::size_t(at - shown.begin)]);
        }
        const bool others = std::any_of(shown.held.begin(), shown.held.end(),
                                        [](char16_t c) { return ViewText::CharOfByte(uchar(c & 0xFF)) != c; });
        FUZZ_CHECK(view.HasOtherCharacters() == others);
    }

    void Step()
    {
        switch (input.ConsumeIntegralInRange(0, 11)) {
        case 0:
            Append();
            break;
        case 1:
            Find(input.ConsumeRandomLengthString(kLongestPattern), PositionNear(input, bytes.begin, bytes.End()));
            break;
        case 2:
            FindAPieceOfWhatIsHeld();
            break;
        case 3:
            Copy();
            break;
        case 4: {
            const qint64 to = PositionNear(input, bytes.begin, bytes.End());
            MakingRoom([&] {
                received.DropBefore(to);
                bytes.DropBefore(to);
            });
            break;
        }
        case 5:  // a dialogue empties the received bytes, the view left to follow
            MakingRoom([&] {
                received.Clear();
                bytes.EmptyAt(bytes.End());
            });
            break;
        case 6:  // the window empties both at once
            MakingRoom([&] {
                received.Clear();
                bytes.EmptyAt(bytes.End());
            });
            view.EmptyAt(received.EmptiedAt());
            shown.EmptyAt(bytes.emptiedAt);
            viewOnReceived = true;
            break;
        case 7:
            Refresh();
            break;
        case 8: {  // the view drops its oldest, or all it shows
            const qint64 to = input.ConsumeBool() ? shown.End() : PositionNear(input, shown.begin, shown.End());
            view.DropBefore(to);
            shown.DropBefore(to);
            break;
        }
        case 9:
            SetText();
            break;
        case 10: {  // a consumer bounds the buffer, or lifts the bound
            const qsizetype to = input.ConsumeIntegralInRange<qsizetype>(-1, 64);
            MakingRoom([&] {
                received.SetLimit(to);
                limit = std::max<qsizetype>(0, to);
            });
            break;
        }
        default:
            ReadView();
            break;
        }
        FUZZ_CHECK(received.Begin() == bytes.begin && received.End() == bytes.End());
        FUZZ_CHECK(received.Size() == qsizetype(bytes.held.size()) && received.EmptiedAt() == bytes.emptiedAt);
        FUZZ_CHECK(received.Room() == Room() && wakes == owed);
        FUZZ_CHECK(view.Begin() == shown.begin && view.End() == shown.End() && view.EmptiedAt() == shown.emptiedAt);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    Fuzz fuzz(input);
    while (input.remaining_bytes() > 0)
        fuzz.Step();
    return 0;
}
