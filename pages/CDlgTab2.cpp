#include "pages/CDlgTab2.h"

CDlgTab2::CDlgTab2() : CTabPage(105)
{
}
