#include "resources/ControlIds.h"
#include "resources/Dialogs.h"
#include "resources/Translatable.h"

namespace res::dialogs {

using namespace ids::firmware;

// The firmware update dialog: no close box and no visible buttons, only the
// status line 1113. The hidden 取消 still lets Escape end the dialog.
const Dialog& FirmwareUpdate()
{
    using enum Kind;
    static constexpr Control controls[] = {
        {kOk, DefPushButton, QT_TRANSLATE_NOOP("Dialog109", "確定"), 78, 7, 50, 14, Hidden},
        {kCancel, PushButton, QT_TRANSLATE_NOOP("Dialog109", "取消"), 7, 7, 50, 14, Hidden},
        {kStatus, Label, "", 7, 7, 121, 14, Plain},
    };
    static constexpr Dialog dialog{109, QT_TRANSLATE_NOOP("Dialog109", "驅動器版本更新"), 135, 28, "細明體", 9, 0, controls};
    return dialog;
}

}  // namespace res::dialogs
