/*
 * Swaps in a Qt message handler for as long as an object lives, which stores the messages of one
 * category under a lock and hands the others to the handler it replaced.
 */
#include "DebugCapture.h"

#include <cstring>

namespace {

DebugCapture* g_capture = nullptr;

}  // namespace

DebugCapture::DebugCapture()
{
    g_capture = this;
    m_previous = qInstallMessageHandler(&DebugCapture::Handler);
}

DebugCapture::~DebugCapture()
{
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
}

QStringList DebugCapture::Lines() const
{
    const std::lock_guard guard(m_lock);
    return m_lines;
}

void DebugCapture::Handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // strcmp must not see a null category, so that is tested first.
    if (g_capture && context.category && std::strcmp(context.category, "korvant.debug") == 0) {
        const std::lock_guard guard(g_capture->m_lock);
        g_capture->m_lines << message;
        return;
    }
    if (g_capture && g_capture->m_previous)
        g_capture->m_previous(type, context, message);
}
