#pragma once

#include <QTabBar>

// A tab control as the dialog templates know it: one window, the tab strip at
// its top, the pages below the strip as its own child windows. The pages are
// shown and hidden by the owner when the selection changes, not by the strip.
class TabControl : public QTabBar {
    Q_OBJECT

public:
    explicit TabControl(QWidget* parent);

    // Where a page goes: below the strip, inside the frame.
    QRect PageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int StripHeight() const;
};
