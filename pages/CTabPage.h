#pragma once

#include "platform/Application.h"
#include "platform/TemplateBuilder.h"

#include <QWidget>

class CPELRIXDlg;

// One page of the main window's tab control, made from its dialog template.
// The main window shows and hides it; each change of visibility runs the
// page's show handler.
class CTabPage : public QWidget, public MessageFilter {
public:
    explicit CTabPage(int templateId, const ControlFactory& factory = {});

    void SetOwner(CPELRIXDlg* owner) { m_owner = owner; }
    CPELRIXDlg* Owner() const { return m_owner; }

    // Shows or hides the page; the show handler runs only when that changes
    // whether the page is shown.
    void ShowWindow(bool show);

    bool PreTranslateMessage(QWidget* target, QEvent* event) override;

    // The drive's parameter block, braces included, captured while this page
    // is shown. The page keeps it as its stored block.
    virtual void OnReplyBlock(const QString& block);
    const QString& StoredBlock() const { return m_storedBlock; }

protected:
    virtual void OnShowWindow(bool show);

    QString m_storedBlock;

private:
    CPELRIXDlg* m_owner = nullptr;
};
