// The lines korvant-cli log writes for a stream, as CSV and as JSON: every
// line whole (no line end or NUL inside it), each CSV row as many fields as
// the heading before it, every heading of at most the most series, each JSON
// line an object of a time and values; both forms hold the same samples,
// value for value (a name as CSV writes it), and as many as the log counts.
#include "cli/LogFormat.h"
#include "core/RecordCsv.h"
#include "core/ValueStreamReader.h"

#include "FuzzCheck.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <vector>

namespace {

// The fields of a CSV line, quotes taken off.
QStringList CsvFields(const QString& line)
{
    if (!line.contains(u'"'))
        return line.split(u',');
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
            fields.back() += c;
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            fields << QString();
        } else {
            fields.back() += c;
        }
    }
    FUZZ_CHECK(!quoted);
    return fields;
}

void CheckWhole(const QString& line)
{
    FUZZ_CHECK(!line.isEmpty());
    FUZZ_CHECK(!line.contains(u'\n') && !line.contains(u'\r') && !line.contains(QChar(0)));
}

// A series by its name in the CSV: as CsvField writes it, quotes taken off.
using Values = std::map<QString, double>;

QString CsvName(const QString& name)
{
    return CsvFields(CsvField(name)).value(0);
}

// The samples of the CSV lines, by the heading before each row.
std::vector<Values> CsvSamples(const QStringList& lines)
{
    std::vector<Values> samples;
    QStringList names;
    for (const QString& line : lines) {
        CheckWhole(line);
        const QStringList fields = CsvFields(line);
        if (fields.front() == QLatin1String("time")) {
            FUZZ_CHECK(fields.size() > names.size() && fields.size() <= LogFormat::kMostSeries + 1);
            names = fields.mid(1);
            continue;
        }
        FUZZ_CHECK(fields.size() == names.size() + 1);
        Values values;
        for (qsizetype i = 1; i < fields.size(); ++i) {
            if (fields[i].isEmpty())
                continue;
            bool number = false;
            values[names[i - 1]] = fields[i].toDouble(&number);
            FUZZ_CHECK(number);
        }
        FUZZ_CHECK(!values.empty());
        samples.push_back(values);
    }
    return samples;
}

std::vector<Values> JsonSamples(const QStringList& lines)
{
    std::vector<Values> samples;
    for (const QString& line : lines) {
        CheckWhole(line);
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8(), &error).object();
        FUZZ_CHECK(error.error == QJsonParseError::NoError);
        FUZZ_CHECK(object.size() == 2 && object.value(QStringLiteral("time")).isString());
        const QJsonObject values = object.value(QStringLiteral("values")).toObject();
        FUZZ_CHECK(!values.isEmpty() && values.size() <= LogFormat::kMostSeries);
        Values sample;
        for (auto it = values.begin(); it != values.end(); ++it) {
            FUZZ_CHECK(it.value().isDouble());
            sample[CsvName(it.key())] = it.value().toDouble();
        }
        samples.push_back(sample);
    }
    return samples;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ValueStreamReader reader;
    std::vector<ValueStreamReader::Sample> samples;
    reader.Take(QByteArrayView(data, qsizetype(size)), 0, &samples);
    LogFormat csv(false);
    LogFormat json(true);
    QStringList csvLines;
    QStringList jsonLines;
    for (const ValueStreamReader::Sample& sample : samples) {
        csvLines << csv.Lines(sample);
        jsonLines << json.Lines(sample);
    }
    const std::vector<Values> fromCsv = CsvSamples(csvLines);
    FUZZ_CHECK(fromCsv == JsonSamples(jsonLines));
    FUZZ_CHECK(qint64(fromCsv.size()) == csv.Rows() && csv.Rows() == json.Rows());
    FUZZ_CHECK(csv.LeftOut() == json.LeftOut() && csv.LeftOut().size() <= LogFormat::kNamedLeftOut);
    return 0;
}
