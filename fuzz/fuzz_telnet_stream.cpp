// The telnet and RFC 2217 reader against the bytes a hostile server can
// send: the client's stream after its opening requests takes any bytes, in
// any pieces, as a plain reading of RFC 854 says (data, IAC IAC, commands,
// negotiations, subnegotiations ended by IAC SE, a break where the protocol
// has nothing), answers no more requests than it got, refuses an option no
// more than once, and reads the same however the bytes are cut; sent over
// and over to a client whose answers are never read, they never make the
// answers waiting pass their bound, and a stream that breaks for it holds
// what a client that sends them would have sent; the COM-PORT-OPTION
// answers among them never leave a setting counted that was not asked for.
#include "serial/ComPortControl.h"
#include "serial/LineSettings.h"
#include "serial/TelnetStream.h"

#include "FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

using namespace telnet;

namespace {

struct Reading {
    std::vector<std::uint8_t> data;
    std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> subnegotiations;
    std::size_t requests = 0;  // WILL, WONT, DO, DONT received
    bool broken = false;
};

// RFC 854 read plainly, the whole input at once.
Reading PlainReading(const std::vector<std::uint8_t>& in)
{
    Reading reading;
    bool binaryIn = false;
    bool afterCr = false;
    std::size_t i = 0;
    const auto at = [&](std::size_t k) { return k < in.size() ? int(in[k]) : -1; };
    while (i < in.size()) {
        if (in[i] != kIac) {
            if (!(in[i] == 0 && afterCr && !binaryIn)) {
                reading.data.push_back(in[i]);
                afterCr = in[i] == '\r';
            } else {
                afterCr = false;
            }
            ++i;
            continue;
        }
        const int command = at(i + 1);
        if (command < 0)
            return reading;  // cut after IAC: nothing more yet
        if (command == kIac) {
            reading.data.push_back(kIac);
            afterCr = false;
            i += 2;
        } else if (command >= kWill && command <= kDont) {
            const int option = at(i + 2);
            if (option < 0)
                return reading;
            ++reading.requests;
            if (option == kBinary && command == kWill)
                binaryIn = true;
            else if (option == kBinary && command == kWont)
                binaryIn = false;
            i += 3;
        } else if (command == kSb) {
            const int option = at(i + 2);
            if (option < 0)
                return reading;
            if (option == kIac) {
                reading.broken = true;
                return reading;
            }
            std::vector<std::uint8_t> bytes;
            std::size_t k = i + 3;
            while (true) {
                if (k >= in.size())
                    return reading;
                if (in[k] != kIac) {
                    if (bytes.size() >= TelnetStream::kLongestSubnegotiation) {
                        reading.broken = true;
                        return reading;
                    }
                    bytes.push_back(in[k++]);
                    continue;
                }
                const int next = at(k + 1);
                if (next < 0)
                    return reading;
                if (next == kIac) {
                    bytes.push_back(kIac);
                    k += 2;
                } else if (next == kSe) {
                    k += 2;
                    break;
                } else {
                    reading.broken = true;
                    return reading;
                }
            }
            reading.subnegotiations.emplace_back(std::uint8_t(option), bytes);
            i = k;
        } else if (command < kLowestCommand) {
            reading.broken = true;
            return reading;
        } else {
            i += 2;
        }
    }
    return reading;
}

TelnetStream Client()
{
    TelnetStream stream({kBinary, kSuppressGoAhead, kComPortOption}, {kBinary, kSuppressGoAhead});
    stream.Start();
    stream.Sent(stream.Output().size());
    return stream;
}

// The answers waiting, handed over as a client sends them.
void SendAnswers(TelnetStream& stream, std::vector<std::uint8_t>& sent)
{
    sent.insert(sent.end(), stream.Output().begin(), stream.Output().end());
    stream.Sent(stream.Output().size());
}

// No option the client neither offers nor asks for is refused twice.
bool RefusesOnce(const std::vector<std::uint8_t>& answers)
{
    std::array<std::array<bool, 256>, 2> refused{};
    for (std::size_t i = 0; i + 2 < answers.size(); i += 3) {
        const std::uint8_t option = answers[i + 2];
        const bool local = answers[i + 1] == kWont;
        if (!local && answers[i + 1] != kDont)
            continue;
        // An option the client wants, a server may take back again and again: each time is answered.
        const bool wanted = option == kBinary || option == kSuppressGoAhead || (local && option == kComPortOption);
        if (!wanted && std::exchange(refused[local][option], true))
            return false;
    }
    return true;
}

Reading StreamReading(const std::vector<std::uint8_t>& in, const std::vector<std::size_t>& cuts, std::vector<std::uint8_t>* answers)
{
    TelnetStream stream = Client();
    Reading reading;
    std::vector<TelnetStream::Subnegotiation> subs;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        stream.Receive(in.data() + from, cut - from, reading.data, subs);
        SendAnswers(stream, *answers);
        from = cut;
    }
    stream.Receive(in.data() + from, in.size() - from, reading.data, subs);
    SendAnswers(stream, *answers);
    reading.broken = stream.Broken();
    FUZZ_CHECK(reading.broken == bool(stream.Problem()));
    for (TelnetStream::Subnegotiation& sub : subs)
        reading.subnegotiations.emplace_back(sub.option, std::move(sub.bytes));
    return reading;
}

// The input sent over and over, until a bound's worth of answers could
// have come (there is at most one for each three bytes), to a client whose
// answers are never read: they all wait, the first reading's first, within
// their bound, and past it the stream breaks within an answer of it.
void CheckNeverRead(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& firstAnswers)
{
    TelnetStream stream = Client();
    std::vector<std::uint8_t> data;
    std::vector<TelnetStream::Subnegotiation> subs;
    std::size_t waited = 0;
    int quiet = 0;  // passes in a row that brought no answer
    for (std::size_t fed = 0; fed <= TelnetStream::kMostOutput && !stream.Broken() && quiet < 4; fed += bytes.size()) {
        stream.Receive(bytes.data(), bytes.size(), data, subs);
        data.clear();
        subs.clear();
        FUZZ_CHECK(stream.Output().size() <= TelnetStream::kMostOutput);
        quiet = stream.Output().size() == waited ? quiet + 1 : 0;
        waited = stream.Output().size();
    }
    const std::vector<std::uint8_t>& waiting = stream.Output();
    FUZZ_CHECK(RefusesOnce(waiting));
    if (stream.Problem().kind == ProtocolBreak::Kind::OutputNotRead) {
        FUZZ_CHECK(stream.Problem().value == waiting.size() && waiting.size() + 3 > TelnetStream::kMostOutput);
        FUZZ_CHECK(waiting.size() >= firstAnswers.size());
    }
    FUZZ_CHECK(std::equal(firstAnswers.begin(), firstAnswers.begin() + std::min(firstAnswers.size(), waiting.size()),
                          waiting.begin()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    std::vector<std::size_t> cuts;
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const std::vector<std::uint8_t> bytes(rest.begin(), rest.end());
    // One reading's answers stay below the bound (at most one for each three
    // bytes): a larger input only reads longer.
    if (bytes.size() >= TelnetStream::kMostOutput)
        return 0;
    // Cuts where the bytes say, so that the corpus steers them too.
    for (std::size_t i = 0; i < bytes.size(); i += 1 + bytes[i] % 7)
        cuts.push_back(i);

    const Reading plain = PlainReading(bytes);
    std::vector<std::uint8_t> answers;
    const Reading whole = StreamReading(bytes, {}, &answers);
    std::vector<std::uint8_t> cutAnswers;
    const Reading cut = StreamReading(bytes, cuts, &cutAnswers);

    FUZZ_CHECK(whole.broken == plain.broken);
    FUZZ_CHECK(whole.data == plain.data);
    FUZZ_CHECK(whole.subnegotiations == plain.subnegotiations);
    FUZZ_CHECK(cut.broken == whole.broken && cut.data == whole.data && cut.subnegotiations == whole.subnegotiations);
    FUZZ_CHECK(cutAnswers == answers);
    // Each answer is one negotiation, and no request gets two.
    FUZZ_CHECK(answers.size() % 3 == 0 && answers.size() / 3 <= plain.requests);
    for (std::size_t i = 0; i < answers.size(); i += 3)
        FUZZ_CHECK(answers[i] == kIac && answers[i + 1] >= kWill && answers[i + 1] <= kDont);
    FUZZ_CHECK(RefusesOnce(answers));
    if (!bytes.empty())
        CheckNeverRead(bytes, answers);

    // The settings answers among the subnegotiations.
    ComPortSettings settings;
    settings.Ask({38400, 'E', 7, 2, 1}, true);
    const unsigned asked = settings.Waiting();
    for (const auto& [option, sub] : whole.subnegotiations) {
        if (option == kComPortOption)
            settings.Take(sub);
    }
    FUZZ_CHECK((settings.Waiting() & ~asked) == 0 && (settings.Refused() & ~asked) == 0);
    FUZZ_CHECK((settings.Waiting() & settings.Refused()) == 0);

    // Data the client codes reads back as itself.
    TelnetStream server = Client();
    std::vector<std::uint8_t> coded;
    server.Encode(bytes.data(), bytes.size(), coded);
    TelnetStream reader = Client();
    std::vector<std::uint8_t> decoded;
    std::vector<TelnetStream::Subnegotiation> none;
    FUZZ_CHECK(reader.Receive(coded.data(), coded.size(), decoded, none) && none.empty());
    FUZZ_CHECK(decoded == bytes);
    return 0;
}
