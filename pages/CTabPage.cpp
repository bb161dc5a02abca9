#include "pages/CTabPage.h"

#include "core/Commands.h"
#include "core/ParameterBlock.h"
#include "pages/PageHost.h"
#include "platform/DebugOutput.h"
#include "platform/NumberReading.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

CTabPage::CTabPage(int templateId, const ControlFactory& factory)
{
    BuildFromTemplate(this, res::DialogTemplate(templateId), factory);
    // Pages are not visible at creation; the fixed size of a top-level
    // template does not suit a child that the tab control places.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setAutoFillBackground(true);  // the tab control's strip must not show through
    hide();
}

void CTabPage::ShowWindow(bool show)
{
    // Does nothing if the page is already in the wanted state, so a repeated show does not ask the
    // drive again. isHidden looks at the page's own flag, whatever the state of its parent.
    if (isHidden() != show)
        return;
    setVisible(show);
    OnShowWindow(show);
}

void CTabPage::OnShowWindow(bool show)
{
    if (show)
        UploadParameters();
}

bool CTabPage::PreTranslateMessage(QWidget* target, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (event->type() == QEvent::KeyPress) {
        if (enter)
            m_enterPressedIn = target;
        return enter || key->key() == Qt::Key_Escape;
    }
    // A held key repeats its release too: the value goes once, when it is let go.
    if (enter && !key->isAutoRepeat() && std::exchange(m_enterPressedIn, nullptr) == target)
        CommitField(target);
    return false;
}

void CTabPage::CommitField(QWidget*)
{
}

void CTabPage::UploadParameters()
{
    m_owner->ArmReplyCapture();  // first: the answer may come before the next line runs
    m_owner->SendCommand(QString::fromLatin1(command::kUploadParameters));
}

void CTabPage::OnReplyBlock(const QString& block)
{
    m_storedBlock = block;
}

void CTabPage::WriteParameter(int n, int position, int value)
{
    const ParameterWrite write = RewriteParameter(m_storedBlock, n, position, value);
    // An empty command means there is nothing to write: nothing is sent and the stored block stays
    // as it was.
    if (write.command.isEmpty())
        return;
    m_owner->SendCommand(write.command);
    // The next write starts from this block, so successive edits to the same parameter add up
    // instead of undoing each other.
    m_storedBlock = write.block;  // whether or not the port was open
    if (m_storedBlock.indexOf(write.command) > 0)
        DebugOutput(write.command.trimmed());
}

void CTabPage::SendFactoryValues(const char* command)
{
    PageHost* owner = Owner();
    if (owner->TerminalPort() == 0)
        return;  // no port: nothing would go out, and there is no block to keep
    const Backup backup = owner->BackUpBlock(m_storedBlock);
    if (!backup.goOn)
        return;
    owner->SendCommand(QString::fromLatin1(command));
    owner->ShowStatus(tr("出廠值命令已送出（%1）").arg(backup.note));
}

int CTabPage::EditNumber(int id) const
{
    return ReadNumber(Control<QLineEdit>(this, id)->text());
}

void CTabPage::SetEditNumber(int id, int value)
{
    Control<QLineEdit>(this, id)->setText(QString::number(value));
}

