/*
 * Writes rows of the record as comma-separated text, after cutting the range to the rows still
 * held, so a range outside them gives the heading alone.
 */
#include "core/RecordCsv.h"

#include <charconv>
#include <cmath>

QString CsvField(const QString& name)
{
    QString field = name;
    // Comes before the quoting, so the "'" ends up inside the quotes: =a,b becomes "'=a,b".
    if (!field.isEmpty() && QStringLiteral("=+-@\t\r").contains(field.front()))
        field.prepend(u'\'');
    if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r'))
        field = u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return field;
}

QByteArray RecordCsv(const SampleRecord& record, qint64 from, qint64 to)
{
    from = std::max(from, record.Begin());
    to = std::min(to, record.End());
    QByteArray csv = "time_ms";
    for (const QString& name : record.Names())
        csv += ',' + CsvField(name).toUtf8();
    csv += "\r\n";
    const int series = int(record.Names().size());
    // Room enough: the shortest form of a double takes at most 24 characters.
    char number[32];
    for (qint64 position = from; position < to; ++position) {
        csv += QByteArray::number(record.Msecs(position));
        for (int s = 0; s < series; ++s) {
            csv += ',';
            const double value = record.Value(s, position);
            // The comma is already written, so the field stays empty and later values keep their
            // columns.
            if (std::isnan(value))
                continue;
            const auto written = std::to_chars(number, number + sizeof number, value);
            csv.append(number, written.ptr - number);
        }
        csv += "\r\n";
    }
    return csv;
}
