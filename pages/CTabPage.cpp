/*
 * Gives the pages their common life: build from a template, ask the drive for its parameters when
 * shown, keep the block that answers, and commit an edit when Enter is released. Writes are made
 * by rewriting the stored block, so a page needs a block before its edits can be written sensibly.
 * Derived pages override the hooks for showing, replies and commits.
 */
#include "pages/CTabPage.h"

#include "core/Commands.h"
#include "core/ParameterBlock.h"
#include "pages/PageHost.h"
#include "platform/DebugOutput.h"
#include "platform/NumberReading.h"

#include <QKeyEvent>
#include <QLineEdit>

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
    const int key = static_cast<const QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter and Escape are consumed on the press, so that they do not reach the dialog, where Qt
    // would press the default button or close it.
    if (event->type() == QEvent::KeyPress)
        return enter || key == Qt::Key_Escape;
    if (enter)
        CommitField(target);
    // The release is passed on even after a commit.
    return false;
}

void CTabPage::CommitField(QWidget*)
{
}

void CTabPage::UploadParameters()
{
    m_owner->SendCommand(QString::fromLatin1(command::kUploadParameters));
    m_owner->ArmReplyCapture();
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

int CTabPage::EditNumber(int id) const
{
    return ReadNumber(Control<QLineEdit>(this, id)->text());
}

void CTabPage::SetEditNumber(int id, int value)
{
    Control<QLineEdit>(this, id)->setText(QString::number(value));
}

