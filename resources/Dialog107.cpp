#include "resources/Dialogs.h"

namespace res::dialogs {

// The Modbus register test page.
const Dialog& ModbusTestPage()
{
    using enum Kind;
    static constexpr Control controls[] = {
        {-1, Label, "Port", 7, 11, 40, 8, Plain},
        {1000, ComboBox, "", 62, 9, 48, 30, Sorted},
        {-1, Label, "Baud Rate", 7, 31, 40, 8, Plain},
        {1002, ComboBox, "4800\n9600\n19200\n38400\n57600\n115200", 62, 29, 48, 30, Plain},
        {-1, Label, "Device ID", 7, 51, 40, 8, Plain},
        {1082, Edit, "", 62, 48, 48, 14, Number},
        {-1, Label, "Function", 7, 71, 33, 8, Plain},
        {1083, ComboBox, "6", 62, 69, 48, 30, Sorted},
        {-1, Label, "Address", 7, 91, 40, 8, Plain},
        {1079, Edit, "", 62, 88, 48, 14, Number},
        {-1, Label, "Value", 7, 111, 40, 8, Plain},
        {1080, Edit, "", 62, 108, 48, 14, Number},
        {1068, PushButton, "測試", 62, 128, 48, 14, Plain},
        {1075, Label, "每秒次數", 7, 151, 73, 8, Plain},
        {1, DefPushButton, "確定", 209, 179, 50, 14, Hidden},
        {2, PushButton, "取消", 263, 179, 50, 14, Hidden},
    };
    static constexpr Dialog dialog{107, "", 320, 200, "細明體", 9, ChildPage, controls};
    return dialog;
}

}  // namespace res::dialogs
