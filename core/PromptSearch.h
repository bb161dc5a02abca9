#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

class ReceivedBytes;

// Where the drive's prompts stand among a session's received bytes since
// they were last emptied, kept from look to look, so that each byte is
// searched once for each prompt however many bytes are held and however
// many waits look: a wait costs what arrived since the last look, not what
// the buffer holds. Every prompt of the catalogue is followed from the first
// look on; any other from the first wait for it. Used by the dialogue that
// runs, one at a time.
class PromptSearch {
public:
    explicit PromptSearch(const ReceivedBytes& received);

    // Whether `prompt` stands among the bytes held, brought up to date with
    // every byte received until now.
    bool Holds(QByteArrayView prompt);

private:
    struct Followed {
        QByteArray prompt;
        qint64 searchedTo = 0;  // no whole prompt begins before this, but for the last few bytes
        qint64 foundAt = -1;
    };

    void Follow(QByteArrayView prompt);
    void CatchUp(Followed& followed, qint64 begin, qint64 end) const;

    const ReceivedBytes& m_received;
    qint64 m_emptiedAt = -1;
    std::vector<Followed> m_followed;
};
