#include "pages/CDlgTab3.h"

CDlgTab3::CDlgTab3() : CTabPage(106)
{
}
