#pragma once

#include "core/Dialogue.h"

#include <QString>

// Asks the drive for its version: the received bytes emptied, "?VER", up to
// ten seconds for "Ver.", then a tenth of a second for the rest of the text.
class VersionQuery : public Dialogue {
public:
    using Dialogue::Dialogue;

    DialogueEnding Run();
    // The version text among what was received since the question, once
    // the query has run to its end (VersionTextIn).
    const QString& Text() const { return m_text; }

private:
    QString m_text;
};

// The drive's version text among the bytes received since the question:
// everything from the first "Ver" on ("?VER", should the drive echo it, does
// not match); empty when there is none.
QString VersionTextIn(QByteArrayView received);
