// Must not build: the core runs where there is no display.
#include <QWidget>
