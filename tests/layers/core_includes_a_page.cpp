// Must not build: the core is below the pages.
#include "pages/CTabPage.h"
