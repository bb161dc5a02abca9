#pragma once

#include <QPlainTextEdit>

// The terminal's edit: white text on black. Its hex-input flag says whether
// the text is hexadecimal byte text.
class CEditStrHex : public QPlainTextEdit {
public:
    explicit CEditStrHex(QWidget* parent);

    bool HexInput() const { return m_hexInput; }
    void SetHexInput(bool hex) { m_hexInput = hex; }

private:
    bool m_hexInput = false;
};
