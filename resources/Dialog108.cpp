/*
 * Lays out the second parameter page as constant data, returned for template id 108. Settings run
 * down a single column, the edit at x 7 and its caption at x 54, and there are no buttons. The
 * edits carry plain numeric ids, so this page needs no id constants.
 */
#include "resources/Dialogs.h"
#include "resources/Translatable.h"

namespace res::dialogs {

// The second parameter page: each setting is an edit followed by its
// caption, in the order the page fills them from a reply block.
const Dialog& ParameterPage2()
{
    using enum Kind;
    // Ids 1094 to 1110 step down 15 units each, so 1110 sits at 8 + 16 * 15 = 248. The last edit
    // takes the next row but has id 1114, so code that walks the settings cannot simply count up
    // from 1094. No edit here has the Number style, so letters can be typed, as the station number
    // caption with its range 0~FF needs. The two baud rate captions are ASCII and unmarked, so
    // translation tools leave them out.
    static constexpr Control controls[] = {
        {1094, Edit, "", 7, 8, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "0=不執行程式 1=開機自動執行程式"), 54, 11, 125, 8, Plain},
        {1095, Edit, "", 7, 23, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "1=110V工作 2=220V工作(修改後需加按回到出廠值) "), 54, 26, 185, 8, Plain},
        {1096, Edit, "", 7, 38, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "0=相對座標 1=單轉絶對座標 2=多轉絶對座標(需加電池)(*)"), 54, 41, 213, 8, Plain},
        {1097, Edit, "", 7, 53, 40, 14, Plain},
        {-1, Label, "RS232 Baud Rates 0:9600 1:19200 2:38400 3:57600", 54, 56, 189, 8, Plain},
        {1098, Edit, "", 7, 68, 40, 14, Plain},
        {-1, Label, "RS485 Baud Rates 0:9600 1:19200 2:38400 3:57600", 54, 71, 189, 8, Plain},
        {1099, Edit, "", 7, 83, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "RS232/RS485的工作速度"), 54, 86, 85, 8, Plain},
        {1100, Edit, "", 7, 98, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "RS232/RS485的JOG速度"), 54, 101, 81, 8, Plain},
        {1101, Edit, "", 7, 113, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "編碼器最大誤差量,運轉時超過會ERR4"), 54, 116, 133, 8, Plain},
        {1102, Edit, "", 7, 128, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "容許最大W數輸出,超過則會ERR3"), 54, 131, 113, 8, Plain},
        {1103, Edit, "", 7, 143, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "設定電流極限1=0.01A"), 54, 146, 77, 8, Plain},
        {1104, Edit, "", 7, 158, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "設定積分電流極限1=0.01A"), 54, 161, 93, 8, Plain},
        {1105, Edit, "", 7, 173, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "通訊模式(0 RS232 ASC)(2 MOBUS 984 RTU)(3 MOBUSE ASC)"), 54, 176, 209, 8, Plain},
        {1106, Edit, "", 7, 188, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "MOBUSE 984 RTU站號設定 0~FF 16進制 (*)"), 54, 191, 153, 8, Plain},
        {1107, Edit, "", 7, 203, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "KELD多軸連線(0:主機)(1:第二台)(2:第三台)"), 54, 206, 161, 8, Plain},
        {1108, Edit, "", 7, 218, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "KELD多軸連線0主機.共連線幾台(2:2台)(3:3台)以此類推最多16台(*)"), 54, 221, 245, 8, Plain},
        {1109, Edit, "", 7, 233, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "回點速度"), 54, 236, 33, 8, Plain},
        {1110, Edit, "", 7, 248, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "回原點模式"), 54, 251, 41, 8, Plain},
        {1114, Edit, "", 7, 263, 40, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog108", "0開機不自動校相位 1開機不自動校相位(*)"), 54, 266, 153, 8, Plain},
    };
    // The widest caption ends at 54 + 245 = 299, inside the page width of 337, and the last edit
    // ends at 263 + 14 = 277 of 331. A longer caption needs its own cx raised too, as widths are
    // fixed here.
    static constexpr Dialog dialog{108, "", 337, 331, "細明體", 9, ChildPage, controls};
    return dialog;
}

}  // namespace res::dialogs
