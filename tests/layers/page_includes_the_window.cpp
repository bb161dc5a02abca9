// Must not build: the pages reach the window only through PageHost.
#include "app/CPELRIXDlg.h"
