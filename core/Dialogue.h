#pragma once

#include "core/DialogueEnding.h"
#include "core/DialogueHost.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>

class Session;

// What every drive dialogue is made of: commands, waits for the drive's
// prompts, data, and an end. Each step returns false once the dialogue has to
// stop (the user cancelled, the port was closed under it or its device went
// away, one of its writes did not go out whole, a prompt did not come and the
// host stops there); Stopped() then says why, and nothing more may be sent.
// A prompt that does not come is told to the host with what had been sent
// before it; a host that goes on without it lets the steps after it run.
// The named dialogues are made of these steps; a host may also take single
// steps (a wait for one prompt, one file sent).
class Dialogue {
public:
    Dialogue(Session& session, DialogueHost& host);
    Dialogue(const Dialogue&) = delete;
    Dialogue& operator=(const Dialogue&) = delete;

    // One command through the host.
    bool Command(QByteArrayView text);
    // Data straight to the port, not counted as a command.
    bool Write(QByteArrayView data);
    // The dialogue's data (a block) straight to the port in one write.
    bool WriteData(const QByteArray& data);
    // About `milliseconds`, rounded down to 10 ms slices; less than one
    // slice returns at once.
    bool Pause(int milliseconds);
    // Looks for `prompt` among the bytes received since they were last
    // emptied after each 100 ms, for about `timeoutMs` rounded down to 100 ms
    // plus one look; a negative limit does not look. `found` says whether it
    // came.
    bool Await(QByteArrayView prompt, int timeoutMs, bool* found = nullptr);
    // Waits as Await for a prompt the dialogue goes on after. One that does
    // not come is told to the host (PromptMissing); a host that stops there
    // stops the dialogue (Stopped() says PromptMissing). `came` says whether
    // it came.
    bool Expect(QByteArrayView prompt, int timeoutMs, bool* came = nullptr);
    // The dialogue's last wait, after which nothing is sent: as Expect, but
    // the dialogue ends after it either way.
    bool AwaitEnd(QByteArrayView prompt, int timeoutMs, bool* came);
    // A file line by line, one line every 20 ms, paced below the host so
    // that nothing the host does in the meantime holds it up. Stopped, the
    // lines not begun are dropped: the drive never gets part of a line.
    bool SendFile(const QByteArray& file);
    // Closes the port and opens it again (the firmware loader's line); false
    // also when it does not open.
    bool Reopen(int baud);
    void EmptyReceived();

    DialogueEnding Stopped() const;

protected:
    Session& GetSession() { return m_session; }
    DialogueHost& Host() { return m_host; }

private:
    bool GoesOn();
    bool Slice(std::chrono::steady_clock::time_point until);
    // Expect and AwaitEnd; `mayStop`: the host's word ends the dialogue.
    bool AwaitNoting(QByteArrayView prompt, int timeoutMs, bool* came, bool mayStop);
    // Before a step goes out: an answer to it is what comes from here on.
    void NoteAsked();

    Session& m_session;
    DialogueHost& m_host;
    // The opening the dialogue runs on: the port must stay that one.
    std::uint64_t m_opening;
    // The port's writes cut short before the dialogue began.
    std::uint64_t m_writesCut;
    bool m_needsPort;
    std::optional<DialogueEnding> m_stopped;
    // What went out, for a prompt that does not come to name.
    QList<SentStep> m_sent;
    bool m_dataSent = false;
    // Where the received bytes ended when the last step went out.
    qint64 m_askedAt = 0;
};
