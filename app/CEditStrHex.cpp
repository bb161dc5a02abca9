#include "app/CEditStrHex.h"

#include "core/HexText.h"
#include "app/WhiteOnBlack.h"

#include <QKeyEvent>

namespace {

constexpr char16_t kPictures = 0x2400;  // U+2400 to U+241F picture the control characters
constexpr char16_t kDeletePicture = 0x2421;

}  // namespace

CEditStrHex::CEditStrHex(QWidget* parent) : QPlainTextEdit(parent)
{
    PaintWhiteOnBlack(this);
    setTabChangesFocus(true);  // Tab moves through the dialog, as in every other control
}

QString CEditStrHex::WindowText() const
{
    const QString shown = toPlainText();
    QString text;
    text.reserve(shown.size());
    for (QChar c : shown) {
        const char16_t code = c.unicode();
        if (code == u'\n')
            text += QStringLiteral("\r\n");
        else if (code >= kPictures && code < kPictures + 0x20)
            text += QChar(char16_t(code - kPictures));
        else if (code == kDeletePicture)
            text += QChar(char16_t(0x7F));
        else
            text += c;
    }
    return text;
}

void CEditStrHex::SetWindowText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text[i].unicode();
        if (code == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            shown += u'\n';
            ++i;
        } else if (code < 0x20 && code != u'\t') {
            shown += QChar(char16_t(kPictures + code));
        } else if (code == 0x7F) {
            shown += QChar(kDeletePicture);
        } else {
            shown += text[i];
        }
    }
    setPlainText(shown);
    moveCursor(QTextCursor::End);
}

// Typed characters only: keys that type nothing (arrows, Delete, Shift+Insert)
// and text that arrives otherwise (pasting from the context menu) pass.
void CEditStrHex::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier && StepHistory(event->key())) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (m_hexInput && !typed.isEmpty() && event->key() != Qt::Key_Delete &&
        !HexKeyAccepted(typed[0], WindowText().size())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// Up on the first line, Down on the last, in text mode: a line of a
// multi-line text is still reached with the arrows as usual.
bool CEditStrHex::StepHistory(int key)
{
    if (m_hexInput)
        return false;
    const QTextCursor cursor = textCursor();
    std::optional<QString> text;
    if (key == Qt::Key_Up && cursor.blockNumber() == 0)
        text = m_history.Older(WindowText());
    else if (key == Qt::Key_Down && cursor.blockNumber() == document()->blockCount() - 1)
        text = m_history.Newer();
    if (!text)
        return false;
    SetWindowText(*text);
    return true;
}
