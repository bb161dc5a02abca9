#pragma once

#include "core/Dialogue.h"

// The drive's firmware from an Intel-HEX file (checked whole beforehand). The
// port is opened again at 38400 baud with XON/XOFF, and an empty line goes out
// about every 300 ms until the drive's loader answers "Enter Y/N please"; the
// port is opened anew every 21st call. Then "Y" twice 100 ms apart, up to ten
// seconds for "Please download the program", the file a line every 20 ms, and
// up to the finish wait (20 minutes) for "Download finished".
// The loader is called until it answers, or, with a loader wait, until that
// is over: the update then ends Unconfirmed without the loader reached.
class FirmwareUpdate : public Dialogue {
public:
    static constexpr int kFinishWaitMs = 1200000;
    static constexpr int kLoaderBaud = 38400;
    // Calling the loader until it answers or the update is stopped.
    static constexpr int kUntilStopped = -1;

    FirmwareUpdate(Session& session, DialogueHost& host, QByteArray firmware, int finishWaitMs = kFinishWaitMs,
                   int loaderWaitMs = kUntilStopped);

    DialogueEnding Run();
    // The loader answered: from then on the drive waits in its loader, and
    // an update that stops leaves it there.
    bool LoaderReached() const { return m_loaderReached; }
    // The whole file, its end record included, went out.
    bool FileSent() const { return m_fileSent; }

private:
    QByteArray m_firmware;
    int m_finishWaitMs;
    int m_loaderWaitMs;
    bool m_loaderReached = false;
    bool m_fileSent = false;
};

// What the user must know once an update has ended: a confirmed one asks for
// the reboot; once the loader had taken over, any other ending leaves the
// drive waiting in it, said with whether the whole file had gone out. Empty
// when the loader never answered: the drive is as it was.
QString FirmwareAftermath(DialogueEnding ending, bool loaderReached, bool fileSent);

// Said as soon as the loader is being called: the drive's loader runs when
// the drive starts, so the user has to switch it off and on now.
QString LoaderWaitText();
// The ending of an update whose loader did not answer within `waitedMs`:
// nothing but the calls went out, the drive keeps its firmware.
QString LoaderSilentText(int waitedMs);
