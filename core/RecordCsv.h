#pragma once

#include "core/SampleRecord.h"

#include <QByteArray>
#include <QString>

// The record's rows from position `from` to `to` as comma-separated values: a
// heading "time_ms" and the series' names, then a line for each row, its
// time in wall-clock milliseconds since the epoch and its values in the
// shortest form that reads back as the same number (empty where the row has
// none). Lines end in CR LF.
QByteArray RecordCsv(const SampleRecord& record, qint64 from, qint64 to);

// A name as one field: quoted when it holds a comma, a quote or a line end,
// and with a "'" before it when a spreadsheet would take it for a formula
// (it begins with "=", "+", "-", "@", a tab or a CR): the names come from
// the stream.
QString CsvField(const QString& name);
