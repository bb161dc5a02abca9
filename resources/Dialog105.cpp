/*
 * Lays out the first parameter page as constant data, returned for template id 105. Settings stand
 * in two columns, edits at x 7 and x 155, each with its caption to the right, and three command
 * buttons stand at x 263. The array order follows the reply block rather than the screen, so
 * position and order have to be kept apart when a setting is added or moved.
 */
#include "resources/ControlIds.h"
#include "resources/Dialogs.h"
#include "resources/Translatable.h"

namespace res::dialogs {

using namespace ids::params;

// The parameter page: each setting is an edit followed by its caption, in the
// order the page fills them from a reply block. Note the crossed pairs: the
// edit at 155,203 captioned 分母 is PN44, the one at 7,203 captioned 分子 PN45.
const Dialog& ParameterPage()
{
    using enum Kind;
    // In the left column the ids 1049 to 1061 step down 15 units each, so 1061 sits at 8 + 12 * 15
    // = 188. From 1062 on the pattern ends: 1062 shares the row of 1061 in the right column, and
    // the ids jump from 1065 to 1087. Edits 1049 to 1061 and 1063 to 1065 take digits only when
    // typed; the others are Plain and also let a minus sign through. Captions wholly in ASCII
    // carry no translation mark, so the tools do not gather them. The context in each mark names
    // this dialog, because the same text, such as 儲存, also occurs on other pages and is translated
    // there separately.
    static constexpr Control controls[] = {
        {1049, Edit, "", 7, 8, 40, 14, Number},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "0=順時針旋轉 1=逆時針旋轉"), 56, 11, 101, 8, Plain},
        {1050, Edit, "", 7, 23, 40, 14, Number},
        {-1, Label, "0=Pusle/Dir 1=CW/CCW 3=A/B Pusle", 56, 26, 129, 8, Plain},
        {1051, Edit, "", 7, 38, 40, 14, Number},
        {-1, Label, "ServO On 0=OFF 1=HIGH 2=LOW", 56, 41, 109, 8, Plain},
        {1052, Edit, "", 7, 53, 40, 14, Number},
        {-1, Label, "EMC 0=OFF 1=HIGH 2=LOW", 56, 56, 89, 8, Plain},
        {1053, Edit, "", 7, 68, 40, 14, Number},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "正極限 0=OFF 1=HIGH 2=LOW"), 56, 71, 101, 8, Plain},
        {1054, Edit, "", 7, 83, 40, 14, Number},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "負極限 0=OFF 1=HIGH 2=LOW"), 56, 86, 101, 8, Plain},
        {1055, Edit, "", 7, 98, 40, 14, Number},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "電磁剎車 0=OFF 1=ON"), 56, 101, 77, 8, Plain},
        {1056, Edit, "", 7, 113, 40, 14, Number},
        {-1, Label, "READY 0=OFF 1=ON", 56, 116, 65, 8, Plain},
        {1057, Edit, "", 7, 128, 40, 14, Number},
        {-1, Label, "ERR OUT 0=OFF 1=HIGH 2=LOW", 56, 131, 105, 8, Plain},
        {1058, Edit, "", 7, 143, 40, 14, Number},
        {-1, Label, "POSOK 0=OFF 1=HIGH 2=LOW", 56, 146, 97, 8, Plain},
        {1059, Edit, "", 7, 158, 40, 14, Number},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "加速度"), 56, 161, 25, 8, Plain},
        {1060, Edit, "", 7, 173, 40, 14, Number},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "最高速度"), 56, 176, 33, 8, Plain},
        {1061, Edit, "", 7, 188, 40, 14, Number},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "脈波解析度分子"), 56, 191, 57, 8, Plain},
        {1062, Edit, "", 155, 188, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "脈波解析度分母"), 205, 191, 57, 8, Plain},
        {1063, Edit, "", 7, 218, 40, 14, Number},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "KP設定伺服比例控制增益"), 56, 221, 89, 8, Plain},
        {1064, Edit, "", 7, 233, 40, 14, Number},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "KD設定伺服積分控制增益"), 56, 236, 89, 8, Plain},
        {1065, Edit, "", 7, 248, 40, 14, Number},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "KI設定伺服微分控制增益"), 56, 251, 89, 8, Plain},
        {1087, Edit, "", 155, 203, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "通訊電子齒輪比分母"), 205, 206, 73, 8, Plain},
        {1088, Edit, "", 7, 203, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "通訊電子齒輪比分子"), 56, 206, 73, 8, Plain},
        {1089, Edit, "", 155, 218, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "IKP設定步進伺服比例控制增益"), 205, 221, 109, 8, Plain},
        {1090, Edit, "", 155, 233, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "IKD設定步進伺服比例控制增益"), 205, 236, 109, 8, Plain},
        {1091, Edit, "", 155, 248, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "IKI設定步進伺服比例控制增益"), 205, 251, 109, 8, Plain},
        {1092, Edit, "", 7, 263, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "IMN步進連續電流"), 56, 266, 61, 8, Plain},
        {1093, Edit, "", 155, 263, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog105", "IMX步進最大電流"), 205, 266, 61, 8, Plain},

        {kPulseDefaults, PushButton, QT_TRANSLATE_NOOP("Dialog105", "回Pusle出廠值"), 263, 23, 60, 14, Plain},
        {kSave, PushButton, QT_TRANSLATE_NOOP("Dialog105", "儲存"), 263, 53, 60, 14, Plain},
        {kReboot, PushButton, QT_TRANSLATE_NOOP("Dialog105", "重新開機"), 263, 83, 60, 14, Plain},
    };
    // The array's length travels in the span, so a new control needs no count changed here. The
    // size does need checking by hand: the buttons end at 263 + 60 = 323 of 330.
    static constexpr Dialog dialog{105, "", 330, 337, "細明體", 9, ChildPage, controls};
    return dialog;
}

}  // namespace res::dialogs
