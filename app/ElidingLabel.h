#pragma once

#include <QLabel>

// A one-line label for texts of any length, a file's path among them: a
// text wider than the label is drawn shortened in the middle with "…", so
// that both what it says and how it ends (the file's name) stay in view,
// and its tooltip then shows the whole text (before the label's own
// tooltip, when it has one). text() is always the whole text.
class ElidingLabel : public QLabel {
public:
    using QLabel::QLabel;

    // The text as drawn.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};
