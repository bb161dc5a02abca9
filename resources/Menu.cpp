/*
 * Holds the main menu as a flat constant list and hands it out by menu id. Nesting comes from the
 * depth numbers alone: an entry becomes a popup because a deeper one follows it, and a step back
 * in depth closes the popups in between. Order is therefore part of the data, and moving a line
 * can put it under another parent. Entries that carry out a command have a nonzero id, while
 * popups have 0.
 */
#include "resources/DialogTemplate.h"
#include "resources/Translatable.h"

namespace res {
namespace {

// Each model submenu's items open that model's data sheet and wiring diagram;
// the ids are not consecutive, so they are spelt out.
constexpr MenuEntry kMainMenu[] = {
    {0, 0, QT_TRANSLATE_NOOP("Menu", "檔案")},
    {1, 0, QT_TRANSLATE_NOOP("Menu", "儲存")},
    {2, 32773, QT_TRANSLATE_NOOP("Menu", "接收資料")},
    {2, 32774, QT_TRANSLATE_NOOP("Menu", "傳送資料")},
    {1, 32772, QT_TRANSLATE_NOOP("Menu", "離開")},

    {0, 0, QT_TRANSLATE_NOOP("Menu", "KELD產品")},
    {1, 0, QT_TRANSLATE_NOOP("Menu", "馬達驅動器")},
    {2, 0, "NDR-1"},
    {3, 32777, QT_TRANSLATE_NOOP("Menu", "簡介和尺寸圖")},
    {3, 32778, QT_TRANSLATE_NOOP("Menu", "接線圖")},
    {2, 0, "NDR-2"},
    {3, 32779, QT_TRANSLATE_NOOP("Menu", "簡介和尺寸圖")},
    {3, 32785, QT_TRANSLATE_NOOP("Menu", "接線圖")},
    {2, 0, "NDR-3"},
    {3, 32780, QT_TRANSLATE_NOOP("Menu", "簡介和尺寸圖")},
    {3, 32786, QT_TRANSLATE_NOOP("Menu", "接線圖")},
    {2, 0, "NDR-4"},
    {3, 32781, QT_TRANSLATE_NOOP("Menu", "簡介和尺寸圖")},
    {3, 32787, QT_TRANSLATE_NOOP("Menu", "接線圖")},
    {2, 0, "NDR-5"},
    {3, 32782, QT_TRANSLATE_NOOP("Menu", "簡介和尺寸圖")},
    {3, 32788, QT_TRANSLATE_NOOP("Menu", "接線圖")},
    {2, 0, "NDR-6"},
    {3, 32783, QT_TRANSLATE_NOOP("Menu", "簡介和尺寸圖")},
    {3, 32789, QT_TRANSLATE_NOOP("Menu", "接線圖")},
    {2, 0, "NDR-7"},
    {3, 32784, QT_TRANSLATE_NOOP("Menu", "簡介和尺寸圖")},
    {3, 32790, QT_TRANSLATE_NOOP("Menu", "接線圖")},
    {1, 0, QT_TRANSLATE_NOOP("Menu", "整合式馬達")},
    {2, 0, "QMT-1"},
    {3, 32794, QT_TRANSLATE_NOOP("Menu", "簡介和尺寸圖")},
    {3, 32795, QT_TRANSLATE_NOOP("Menu", "接線圖")},
    {2, 0, "QMT-2"},
    {3, 32796, QT_TRANSLATE_NOOP("Menu", "簡介和尺寸圖")},
    {3, 32797, QT_TRANSLATE_NOOP("Menu", "接線圖")},
    {2, 0, "QMT-3"},
    {3, 32798, QT_TRANSLATE_NOOP("Menu", "簡介和尺寸圖")},
    {3, 32799, QT_TRANSLATE_NOOP("Menu", "接線圖")},
    {2, 0, "QMT-4"},
    {3, 32800, QT_TRANSLATE_NOOP("Menu", "簡介和尺寸圖")},
    {3, 32801, QT_TRANSLATE_NOOP("Menu", "接線圖")},
    {2, 0, "QMT-5"},
    {3, 32802, QT_TRANSLATE_NOOP("Menu", "簡介和尺寸圖")},
    {3, 32803, QT_TRANSLATE_NOOP("Menu", "接線圖")},
    {2, 0, "QMT-6"},
    {3, 32804, QT_TRANSLATE_NOOP("Menu", "簡介和尺寸圖")},
    {3, 32805, QT_TRANSLATE_NOOP("Menu", "接線圖")},
    {2, 0, "QMT-7"},
    {3, 32806, QT_TRANSLATE_NOOP("Menu", "簡介和尺寸圖")},
    {3, 32807, QT_TRANSLATE_NOOP("Menu", "接線圖")},
    {1, 0, QT_TRANSLATE_NOOP("Menu", "兩相步進馬達")},
    {2, 32809, QT_TRANSLATE_NOOP("Menu", "28型步進馬達")},
    {2, 32810, QT_TRANSLATE_NOOP("Menu", "35型步進馬達")},
    {2, 32811, QT_TRANSLATE_NOOP("Menu", "39型步進馬達")},
    {2, 32812, QT_TRANSLATE_NOOP("Menu", "42型步進馬達")},
    {2, 32813, QT_TRANSLATE_NOOP("Menu", "56型步進馬達")},
    {2, 32814, QT_TRANSLATE_NOOP("Menu", "60型步進馬達")},

    {0, 0, QT_TRANSLATE_NOOP("Menu", "KELD功能說明")},
    {1, 32792, QT_TRANSLATE_NOOP("Menu", "232指令表")},
    {1, 32791, QT_TRANSLATE_NOOP("Menu", "Modbus 指令表")},
    {1, 32808, QT_TRANSLATE_NOOP("Menu", "參數表")},
    {1, 32793, QT_TRANSLATE_NOOP("Menu", "ERR異常表")},
    {1, 32820, QT_TRANSLATE_NOOP("Menu", "DN狀態表")},
    {1, 32821, QT_TRANSLATE_NOOP("Menu", "RS485多軸連線圖示")},
    {1, 32822, QT_TRANSLATE_NOOP("Menu", "KELD多軸連線圖示")},
    {1, 32823, QT_TRANSLATE_NOOP("Menu", "記事本程式範例")},
};

}  // namespace

// Taking the first lines as an example, 檔案 at depth 0 opens a popup, 儲存 at depth 1 opens one
// inside it, and the two entries at depth 2 fill that. 離開 at depth 1 then falls back into 檔案. The
// span points at static data, so it stays valid for the whole run and the caller owns nothing.
std::span<const MenuEntry> Menu(int id)
{
    // 129 is the one menu id known here.
    if (id == 129)
        return kMainMenu;
    // An unknown id gives an empty span, unlike DialogTemplate, which aborts. A caller that loops
    // over the entries simply finds none.
    return {};
}

}  // namespace res
