#include "resources/ControlIds.h"
#include "resources/Dialogs.h"
#include "resources/Translatable.h"

namespace res::dialogs {

using namespace ids::mainwin;

// The main window: terminal ("資料") upper left, line settings ("COM") lower
// left, the five pages in the tab control on the right. The caption is
// replaced at start-up with the one carrying the version.
const Dialog& MainWindow()
{
    using enum Kind;
    static constexpr Control controls[] = {
        {-1, GroupBox, QT_TRANSLATE_NOOP("Dialog102", "資料"), 7, 7, 270, 236, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog102", "接收 :"), 14, 20, 26, 8, Plain},
        {kReceiveAsc, RadioButton, "ASC", 42, 19, 30, 10, Group},
        {kReceiveHex, RadioButton, "Modbus", 76, 19, 40, 10, Plain},
        {kReceivedCount, Label, QT_TRANSLATE_NOOP("Dialog102", "接收 : 0"), 125, 20, 90, 8, Plain},
        {kClearReceived, PushButton, QT_TRANSLATE_NOOP("Dialog102", "清除"), 220, 16, 50, 14, Plain},
        {kReceiveView, Edit, "", 14, 33, 256, 108, Multiline | ReadOnly | VScroll},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog102", "發送 : "), 14, 150, 26, 8, Plain},
        {kSendAsc, RadioButton, "ASC", 42, 149, 30, 10, Group},
        {kSendHex, RadioButton, "Modbus", 76, 149, 40, 10, Plain},
        {kSentCount, Label, QT_TRANSLATE_NOOP("Dialog102", "發送 : 0"), 125, 150, 90, 8, Plain},
        {kClearSend, PushButton, QT_TRANSLATE_NOOP("Dialog102", "清除"), 220, 146, 50, 14, Plain},
        {kSendBox, Edit, "", 14, 163, 256, 52, Multiline | VScroll | WantReturn},
        {kSend, PushButton, QT_TRANSLATE_NOOP("Dialog102", "發送"), 14, 221, 50, 14, Disabled},
        {kAutoSend, CheckBox, "AutoSend", 70, 223, 46, 10, Disabled},
        {kAutoSendPeriod, Edit, "", 118, 221, 36, 14, Number},
        {-1, Label, "ms", 157, 224, 12, 8, Plain},
        {kSendOnEnter, CheckBox, QT_TRANSLATE_NOOP("Dialog102", "Enter即發送"), 175, 223, 58, 10, Plain},
        {kAddCrc, CheckBox, "Add CRC", 235, 223, 36, 10, Hidden | Disabled},

        {-1, GroupBox, "COM", 7, 247, 270, 108, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog102", "連接埠"), 14, 259, 80, 8, Plain},
        {kPortList, ComboBox, "", 14, 269, 80, 100, Sorted},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog102", "每秒位元數"), 102, 259, 80, 8, Plain},
        {kBaudList, ComboBox, "4800\n9600\n19200\n38400\n57600\n115200", 102, 269, 80, 100, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog102", "資料位元"), 190, 259, 80, 8, Plain},
        {kDataBitsList, ComboBox, "7\n8", 190, 269, 80, 100, Sorted},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog102", "停止位元"), 14, 287, 80, 8, Plain},
        {kStopBitsList, ComboBox, "1\n2", 14, 297, 80, 100, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog102", "同位檢查"), 102, 287, 80, 8, Plain},
        {kParityList, ComboBox, "None\nEven\nMark\nOdd\nSpace", 102, 297, 80, 100, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog102", "流量控制"), 190, 287, 80, 8, Plain},
        {kFlowList, ComboBox, QT_TRANSLATE_NOOP("Dialog102", "None\nXOn\\XOff\n硬體"), 190, 297, 80, 100, Plain},
        {kRefresh, PushButton, QT_TRANSLATE_NOOP("Dialog102", "重整"), 14, 320, 50, 14, Plain},
        {kOpenClose, PushButton, QT_TRANSLATE_NOOP("Dialog102", "開啟"), 70, 320, 50, 14, Plain},
        {kStatus, Label, "Stat", 128, 323, 142, 8, Plain},
        {kCancelDialogue, PushButton, QT_TRANSLATE_NOOP("Dialog102", "取消"), 220, 337, 50, 14, Hidden},
        {kAutoReconnect, CheckBox, QT_TRANSLATE_NOOP("Dialog102", "自動重新連線"), 14, 339, 100, 10, Plain},

        {kTabs, TabControl, "", 284, 7, 334, 348, Plain},

        {kOk, DefPushButton, QT_TRANSLATE_NOOP("Dialog102", "確定"), 450, 341, 50, 14, Hidden},
        {kCancel, PushButton, QT_TRANSLATE_NOOP("Dialog102", "取消"), 560, 341, 50, 14, Hidden},
    };
    static constexpr Dialog dialog{
        102, QT_TRANSLATE_NOOP("Dialog102", "KORVANT設定器"), 627, 362, "細明體", 9, SysMenu | MinimizeBox, controls};
    return dialog;
}

}  // namespace res::dialogs
