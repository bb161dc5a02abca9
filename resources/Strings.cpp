/*
 * Serves the string table, in which id 101 alone has a text.
 */
#include "resources/DialogTemplate.h"
#include "resources/Translatable.h"

namespace res {

const char* String(int id)
{
    return id == 101 ? QT_TRANSLATE_NOOP("Strings", "關於 KORVANT設定器(&A)...") : nullptr;
}

}  // namespace res
