#pragma once

#include <QPushButton>

class PageHost;

// A jog button: pressing it starts the jog ("JGF" for button 1024, "JGR" for
// 1025), releasing it ends the jog with "JG0" when its stop-on-release flag
// is set. While it has no owner it sends nothing.
class CBtnDwonUp : public QPushButton {
    Q_OBJECT

public:
    explicit CBtnDwonUp(QWidget* parent);

    void SetOwner(PageHost* owner) { m_owner = owner; }
    void SetStopOnRelease(bool stop) { m_stopOnRelease = stop; }
    bool StopOnRelease() const { return m_stopOnRelease; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int ControlId() const;

    PageHost* m_owner = nullptr;
    bool m_stopOnRelease = true;
};
