#include "resources/ControlIds.h"
#include "resources/Dialogs.h"
#include "resources/Translatable.h"

namespace res::dialogs {

using namespace ids::about;

// The About box, opened from the main window's system menu. Label 1085 gets
// the real version at start-up; the line under the description names the
// licence (the full text is in LICENSE and the package's copyright file).
const Dialog& About()
{
    using enum Kind;
    static constexpr Control controls[] = {
        {-1, Icon, "", 14, 14, 21, 20, Plain},
        {kVersionText, Label, QT_TRANSLATE_NOOP("Dialog100", "KORVANT設定器, 1.0 版"), 42, 14, 114, 8, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog100", "伺服與步進驅動器設定程式"), 42, 26, 114, 8, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog100", "授權條款：GPL-3.0-or-later"), 42, 38, 114, 8, Plain},
        {kOk, DefPushButton, QT_TRANSLATE_NOOP("Dialog100", "確定"), 106, 53, 50, 14, Group},
    };
    static constexpr Dialog dialog{100, QT_TRANSLATE_NOOP("Dialog100", "關於 KORVANT設定器"), 163, 74, "細明體", 9, SysMenu, controls};
    return dialog;
}

}  // namespace res::dialogs
