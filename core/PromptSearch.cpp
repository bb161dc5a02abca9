/*
 * Answers whether a prompt stands among the received bytes without reading them all again at each
 * look. Holds first notices an emptying, then brings every followed prompt up to date, not just
 * the one asked for, each keeping how far it was searched and where it was found.
 */
#include "core/PromptSearch.h"

#include "core/Commands.h"
#include "serial/ReceivedBytes.h"

#include <algorithm>

PromptSearch::PromptSearch(const ReceivedBytes& received) : m_received(received)
{
    for (const char* prompt : {prompt::kDownloadData, prompt::kDownloadFinished, prompt::kOk, prompt::kContinue,
                               prompt::kDownloadProgramNow, prompt::kLoaderReady, prompt::kLoaderDownload,
                               prompt::kLoaderFinished, prompt::kVersion, prompt::kAreYouSure, prompt::kStandby})
        Follow(prompt);
}

void PromptSearch::Follow(QByteArrayView prompt)
{
    m_followed.push_back({prompt.toByteArray(), m_emptiedAt < 0 ? 0 : m_emptiedAt, -1});
}

bool PromptSearch::Holds(QByteArrayView prompt)
{
    if (prompt.isEmpty())
        return true;  // it stands everywhere, an empty buffer included
    // An emptying starts every prompt afresh from where it stood.
    const qint64 emptiedAt = m_received.EmptiedAt();
    if (emptiedAt != m_emptiedAt) {
        m_emptiedAt = emptiedAt;
        for (Followed& followed : m_followed)
            followed = {followed.prompt, emptiedAt, -1};
    }
    // Comes after the check for an emptying, so a new prompt starts from the current emptied
    // position.
    if (std::none_of(m_followed.begin(), m_followed.end(), [&](const Followed& f) { return f.prompt == prompt; }))
        Follow(prompt);
    const qint64 begin = m_received.Begin();
    const qint64 end = m_received.End();
    bool held = false;
    for (Followed& followed : m_followed) {
        CatchUp(followed, begin, end);
        if (followed.prompt == prompt)
            held = followed.foundAt >= 0;
    }
    return held;
}

// A prompt found among bytes dropped since is no longer held: the search
// goes on from the first byte held.
void PromptSearch::CatchUp(Followed& followed, qint64 begin, qint64 end) const
{
    // A prompt found and still held needs no further search.
    if (followed.foundAt >= begin)
        return;
    if (followed.foundAt >= 0) {
        followed.foundAt = -1;
        followed.searchedTo = begin;
    }
    const qint64 overlap = followed.prompt.size() - 1;
    // Steps back by the prompt's length less one, as a prompt may arrive in two pieces: with 2
    // bytes and 100 searched, it resumes at 99.
    const qint64 from = std::max(begin, followed.searchedTo - overlap);
    if (from >= end)
        return;
    followed.foundAt = m_received.Find(followed.prompt, from);
    followed.searchedTo = end;
}
