// Must not build: the core is below the window.
#include "app/CPELRIXDlg.h"
