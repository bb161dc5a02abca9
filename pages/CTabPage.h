#pragma once

#include "platform/Application.h"
#include "platform/TemplateBuilder.h"
#include "resources/ControlIds.h"

#include <QWidget>

class PageHost;
class QLineEdit;

// One page of the main window's tab control, made from its dialog template.
// The main window shows and hides it; each change of visibility runs the
// page's show handler, which by default asks the drive for its parameter
// block.
class CTabPage : public QWidget, public MessageFilter {
    Q_OBJECT

public:
    explicit CTabPage(int templateId, const ControlFactory& factory = {});

    void SetOwner(PageHost* owner) { m_owner = owner; }
    PageHost* Owner() const { return m_owner; }

    // Shows or hides the page; the show handler runs only when that changes
    // whether the page is shown.
    void ShowWindow(bool show);

    // Enter and Escape pressed anywhere on the page do nothing; Enter
    // released in the edit it was pressed in commits what the edit holds
    // (CommitField). A release alone (the press closed a file dialog, say)
    // commits nothing.
    bool PreTranslateMessage(QWidget* target, QEvent* event) override;

    // Asks the drive for its parameter block ("ULC") and restarts the
    // reply-block capture, which hands the block to the page of the current tab.
    virtual void UploadParameters();
    // The drive's parameter block, braces included. The page keeps it as its
    // stored block.
    virtual void OnReplyBlock(const QString& block);
    const QString& StoredBlock() const { return m_storedBlock; }

protected:
    virtual void OnShowWindow(bool show);
    // Writes the setting of the edit that Enter was released in; pages
    // without settings do nothing.
    virtual void CommitField(QWidget* window);

    // Writes one parameter, or one character of a five-character one
    // (position 0 to 3 from the right), and records it in the stored block.
    void WriteParameter(int n, int position, int value);
    // A factory-values command, which replaces every parameter: the stored
    // block is kept in a backup first, and the status line names it.
    void SendFactoryValues(const char* command);
    // The number typed into an edit of the page.
    int EditNumber(int id) const;
    void SetEditNumber(int id, int value);

    QString m_storedBlock;

private:
    PageHost* m_owner = nullptr;
    QWidget* m_enterPressedIn = nullptr;
};
