#include "pages/CDlgTab5.h"

CDlgTab5::CDlgTab5() : CTabPage(108)
{
}
