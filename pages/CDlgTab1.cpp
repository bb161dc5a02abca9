#include "pages/CDlgTab1.h"

CDlgTab1::CDlgTab1() : CTabPage(104)
{
}
