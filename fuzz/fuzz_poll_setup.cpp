// The Modbus master's saved setup, from a file or the settings (ReadSetup).
// Whatever the text, the reading gives the same answer twice and explains
// every refusal; a setup it takes holds only what the window can show (a
// period in its range, a parity and a format of the lists, at most 100 rows,
// as many as the text has), and written out again it reads back the same.
#include "modbus/PollSetup.h"

#include "FuzzCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    QString why;
    const std::optional<PollSetup> setup = ReadSetup(text, &why);
    QString again;
    FUZZ_CHECK(ReadSetup(text, &again) == setup && again == why);
    FUZZ_CHECK(setup.has_value() == why.isEmpty());
    if (!setup)
        return 0;

    FUZZ_CHECK(setup->periodMs >= 0 && setup->periodMs <= kLongestPeriodMs);
    FUZZ_CHECK(setup->link.parity == 'N' || setup->link.parity == 'E' || setup->link.parity == 'O');
    FUZZ_CHECK(setup->rows.size() <= kMostRows);
    const QJsonValue rows = QJsonDocument::fromJson(text).object().value(QStringLiteral("rows"));
    FUZZ_CHECK(setup->rows.size() == rows.toArray().size());
    for (const PollRow& row : setup->rows)
        FUZZ_CHECK(FormatNamed(FormatName(row.format)) == row.format);

    const std::optional<PollSetup> written = ReadSetup(SetupJson(*setup), &why);
    FUZZ_CHECK(written == setup);
    return 0;
}
