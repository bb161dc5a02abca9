#pragma once

#include "core/ValueStreamReader.h"

#include <QString>
#include <QStringList>

// The lines korvant-cli log writes for the samples of a stream: as CSV, a
// heading "time" and the names of the series seen so far, again whenever a
// new series appears, then a line for each sample with an empty field where
// it has no value of a series; as JSON, one object a sample,
// {"time":"...","values":{"name":value,...}}. Times are the local time the
// line's end arrived, with milliseconds.
//
// A run writes at most kMostSeries series, the first that come: the values
// of any further one are left out, in both forms alike, and a sample with no
// other value writes no line.
class LogFormat {
public:
    static constexpr qsizetype kMostSeries = 64;
    // How many of the names left out are kept to be named.
    static constexpr qsizetype kNamedLeftOut = 16;

    explicit LogFormat(bool json) : m_json(json) {}

    QStringList Lines(const ValueStreamReader::Sample& sample);

    // The samples written, a line each (headings aside).
    qint64 Rows() const { return m_rows; }
    // The first names left out, each once, and whether others came after them.
    const QStringList& LeftOut() const { return m_leftOut; }
    bool MoreLeftOut() const { return m_moreLeftOut; }

private:
    // The sample's values of the series written; a new series joins them
    // while there is room.
    QList<LineValue> Kept(const QList<LineValue>& values);
    // The text of a time, made again only for a new millisecond: the lines
    // of one read share theirs, and the local time costs a look at the zone.
    const QString& TimeOf(qint64 msecs);

    bool m_json;
    QStringList m_names;
    qint64 m_rows = 0;
    QStringList m_leftOut;
    bool m_moreLeftOut = false;
    qint64 m_timeMsecs = 0;
    QString m_time;
};
