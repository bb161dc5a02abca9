/*
 * Turns samples into log lines, CSV or JSON. Lines passes the values through Kept, which gives
 * each new series the next place in m_names, and formats what is left. Names are only appended, so
 * a CSV column keeps its place through the run.
 */
#include "cli/LogFormat.h"

#include "core/RecordCsv.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonArray>

#include <charconv>

namespace {

QString TimeText(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// The shortest text that reads back as the same number.
QString NumberText(double value)
{
    // The shortest form of a double takes at most 24 characters; to_chars adds no ending zero,
    // hence the explicit length.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, written.ptr - text);
}

// The text as a JSON string, quotes and escapes included.
QString JsonText(const QString& text)
{
    // The text goes in as an array of one, ["a"], whose brackets are then cut off.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

const QString& LogFormat::TimeOf(qint64 msecs)
{
    // The empty check makes a first time of 0, equal to the initial m_timeMsecs, still get its
    // text.
    if (msecs != m_timeMsecs || m_time.isEmpty()) {
        m_timeMsecs = msecs;
        m_time = TimeText(msecs);
    }
    return m_time;
}

QList<LineValue> LogFormat::Kept(const QList<LineValue>& values)
{
    QList<LineValue> kept;
    for (const LineValue& value : values) {
        if (!m_names.contains(value.name)) {
            if (m_names.size() < kMostSeries) {
                m_names << value.name;
            } else {
                // Names noted here stay bounded, however many series arrive.
                if (!m_leftOut.contains(value.name)) {
                    if (m_leftOut.size() < kNamedLeftOut)
                        m_leftOut << value.name;
                    else
                        m_moreLeftOut = true;
                }
                continue;
            }
        }
        kept << value;
    }
    return kept;
}

QStringList LogFormat::Lines(const ValueStreamReader::Sample& sample)
{
    // Taken before Kept adds names: growth, say from 2 to 3, calls for a new heading.
    const qsizetype known = m_names.size();
    const QList<LineValue> kept = Kept(sample.values);
    if (kept.isEmpty())
        return {};
    ++m_rows;
    if (m_json) {
        // Written by hand: a JSON object of Qt's would sort the series by name.
        QStringList values;
        for (const LineValue& value : kept)
            values << JsonText(value.name) + u':' + NumberText(value.value);
        return {QStringLiteral("{\"time\":%1,\"values\":{%2}}").arg(JsonText(TimeOf(sample.msecs)), values.join(u','))};
    }
    QStringList lines;
    if (m_names.size() > known) {
        QStringList heading{QStringLiteral("time")};
        for (const QString& name : m_names)
            heading << CsvField(name);
        lines << heading.join(u',');
    }
    // With a, b and c known and only b=5 in the sample, the line is the time followed by ",,5,".
    QStringList fields(m_names.size() + 1);
    fields[0] = TimeOf(sample.msecs);
    for (const LineValue& value : kept)
        fields[m_names.indexOf(value.name) + 1] = NumberText(value.value);
    lines << fields.join(u',');
    return lines;
}
