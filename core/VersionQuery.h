#pragma once

#include "core/Dialogue.h"

// Asks the drive for its version: the received bytes emptied, "?VER", up to
// ten seconds for "Ver.", then a tenth of a second for the rest of the text.
// Whoever runs it reads the text from what was received.
class VersionQuery : public Dialogue {
public:
    using Dialogue::Dialogue;

    DialogueEnding Run();
};

// The drive's version text among the bytes received since the question:
// everything from the first "Ver" on ("?VER", should the drive echo it, does
// not match); empty when there is none.
QString VersionTextIn(QByteArrayView received);
