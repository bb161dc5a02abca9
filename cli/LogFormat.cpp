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
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, written.ptr - text);
}

// The text as a JSON string, quotes and escapes included.
QString JsonText(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

}  // namespace

QStringList LogFormat::Lines(const ValueStreamReader::Sample& sample)
{
    if (m_json) {
        // Written by hand: a JSON object of Qt's would sort the series by name.
        QStringList values;
        for (const LineValue& value : sample.values)
            values << JsonText(value.name) + u':' + NumberText(value.value);
        return {QStringLiteral("{\"time\":%1,\"values\":{%2}}").arg(JsonText(TimeText(sample.msecs)), values.join(u','))};
    }
    QStringList lines;
    const qsizetype known = m_names.size();
    for (const LineValue& value : sample.values) {
        if (!m_names.contains(value.name))
            m_names << value.name;
    }
    if (m_names.size() > known) {
        QStringList heading{QStringLiteral("time")};
        for (const QString& name : m_names)
            heading << CsvField(name);
        lines << heading.join(u',');
    }
    QStringList fields(m_names.size() + 1);
    fields[0] = TimeText(sample.msecs);
    for (const LineValue& value : sample.values)
        fields[m_names.indexOf(value.name) + 1] = NumberText(value.value);
    lines << fields.join(u',');
    return lines;
}
