#include "pages/CDlgTab4.h"

CDlgTab4::CDlgTab4() : CTabPage(107)
{
}
