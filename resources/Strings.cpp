/*
 * Holds a single string, under id 101; other ids yield nullptr.
 */
#include "resources/DialogTemplate.h"

namespace res {

const char* String(int id)
{
    return id == 101 ? "關於 KORVANT設定器(&A)..." : nullptr;
}

}  // namespace res
