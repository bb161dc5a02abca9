#pragma once

#include <QApplication>

// A window that looks at keyboard and mouse input before the control it is
// addressed to: for each such event the windows from the target control up
// to its top-level window are asked in turn, innermost first; the first that
// returns true swallows the event.
class MessageFilter {
public:
    virtual bool PreTranslateMessage(QWidget* target, QEvent* event) = 0;

protected:
    ~MessageFilter() = default;
};

// The application object every window of the program runs under; it routes
// input events through the MessageFilter windows before delivering them.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
