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
class LogFormat {
public:
    explicit LogFormat(bool json) : m_json(json) {}

    QStringList Lines(const ValueStreamReader::Sample& sample);

private:
    bool m_json;
    QStringList m_names;
};
