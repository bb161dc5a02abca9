/*
 * Lays out the motor model page as constant data, returned for template id 106. It reads as five
 * numbered steps from top to bottom, three drop-down lists, a save button and the test buttons,
 * with a version box beneath them.
 */
#include "resources/ControlIds.h"
#include "resources/Dialogs.h"
#include "resources/Translatable.h"

namespace res::dialogs {

using namespace ids::motor;

// The motor model page. Its lists keep the catalogue's order, so none is
// sorted; 1024 and 1025 are replaced with the press-and-release class.
const Dialog& MotorModelPage()
{
    using enum Kind;
    // The heights of the lists are those of the opened lists, which is why 551 fits a page 261
    // high. The version text is a Label with an id, so code can find it and set its text. It lies
    // inside the group box, which ends at 149 + 105 = 254.
    static constexpr Control controls[] = {
        {-1, Label, QT_TRANSLATE_NOOP("Dialog106", "1 : 選擇驅動器"), 7, 11, 57, 8, Plain},
        {kDriveModels, ComboBox, "", 95, 9, 194, 303, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog106", "2 : 選擇馬達種類"), 7, 26, 65, 8, Plain},
        {kMotorTypes, ComboBox, "", 95, 24, 194, 551, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog106", "3 : 設定控制馬達方式"), 7, 41, 81, 8, Plain},
        {kControlModes, ComboBox, "", 95, 39, 194, 60, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog106", "4 : 確認"), 7, 71, 33, 8, Plain},
        {kSaveAndReboot, PushButton, QT_TRANSLATE_NOOP("Dialog106", "儲存設定加重新開機"), 95, 60, 194, 30, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog106", "5 : 測試(PULSE模式無法輸入)"), 7, 102, 125, 8, Plain},
        {kJogReverse, PushButton, QT_TRANSLATE_NOOP("Dialog106", "馬達反轉"), 7, 113, 50, 14, Plain},
        {kJogForward, PushButton, QT_TRANSLATE_NOOP("Dialog106", "馬達正轉"), 70, 113, 50, 14, Plain},
        {kServoOff, PushButton, "HOFF", 132, 113, 50, 14, Plain},
        {kServoOn, PushButton, "HON", 194, 113, 50, 14, Plain},
        {kOk, DefPushButton, QT_TRANSLATE_NOOP("Dialog106", "確定"), 187, 142, 50, 14, Hidden},
        {kCancel, PushButton, QT_TRANSLATE_NOOP("Dialog106", "取消"), 239, 142, 50, 14, Hidden},
        {-1, GroupBox, "Ver", 7, 149, 282, 105, Plain},
        {kVersionText, Label, "", 15, 163, 173, 82, Plain},
        {kFirmwareUpdate, PushButton, QT_TRANSLATE_NOOP("Dialog106", "驅動器版本更新"), 212, 231, 67, 14, Plain},
    };
    static constexpr Dialog dialog{106, "", 296, 261, "細明體", 9, ChildPage, controls};
    return dialog;
}

}  // namespace res::dialogs
