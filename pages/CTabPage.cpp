#include "pages/CTabPage.h"

CTabPage::CTabPage(int templateId, const ControlFactory& factory)
{
    BuildFromTemplate(this, res::DialogTemplate(templateId), factory);
    // Pages are not visible at creation; the fixed size of a top-level
    // template does not suit a child that the tab control places.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    hide();
}

void CTabPage::ShowWindow(bool show)
{
    if (isHidden() != show)
        return;
    setVisible(show);
    OnShowWindow(show);
}

bool CTabPage::PreTranslateMessage(QWidget*, QEvent*)
{
    return false;
}

void CTabPage::OnShowWindow(bool)
{
}

void CTabPage::OnReplyBlock(const QString& block)
{
    m_storedBlock = block;
}
