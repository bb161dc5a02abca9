#pragma once

#include "app/SentHistory.h"

#include <QPlainTextEdit>

// The terminal's send box: white text on black. Its hex-input flag says
// whether it holds hexadecimal byte text; then typing is held to the rhythm of
// two digits and a hyphen. Its text is read and written with CR LF line
// breaks, and control characters that a text edit cannot keep as they are
// (a lone CR or LF, NUL) are held as their pictures, so that every character
// put into the box comes out again unchanged.
class CEditStrHex : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CEditStrHex(QWidget* parent);

    bool HexInput() const { return m_hexInput; }
    void SetHexInput(bool hex) { m_hexInput = hex; }

    QString WindowText() const;
    void SetWindowText(const QString& text);

    // What the user sent in text mode, brought back with Up on the first line
    // and Down on the last.
    SentHistory& History() { return m_history; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool StepHistory(int key);

    bool m_hexInput = false;
    SentHistory m_history;
};
