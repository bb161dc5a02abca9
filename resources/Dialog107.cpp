/*
 * Lays out the Modbus register test page as constant data, returned for template id 107: a column
 * of captioned inputs, a test button, and two labels with ids whose text can be replaced while the
 * page runs.
 */
#include "resources/ControlIds.h"
#include "resources/Dialogs.h"
#include "resources/Translatable.h"

namespace res::dialogs {

using namespace ids::modbus;

// The Modbus register test page.
const Dialog& ModbusTestPage()
{
    using enum Kind;
    // The baud list is not Sorted because sorting goes by text, which would put 115200 ahead of
    // 4800. Its entries are split at the line breaks, giving six. Address and value are digits
    // only, so a negative number cannot be typed.
    static constexpr Control controls[] = {
        {-1, Label, "Port", 7, 11, 40, 8, Plain},
        {kPortList, ComboBox, "", 62, 9, 48, 30, Sorted},
        {-1, Label, "Baud Rate", 7, 31, 40, 8, Plain},
        {kBaudList, ComboBox, "4800\n9600\n19200\n38400\n57600\n115200", 62, 29, 48, 30, Plain},
        {-1, Label, "Device ID", 7, 51, 40, 8, Plain},
        {kDeviceId, Edit, "", 62, 48, 48, 14, Number},
        {-1, Label, "Function", 7, 71, 33, 8, Plain},
        {kFunctionList, ComboBox, "6", 62, 69, 48, 30, Sorted},
        {-1, Label, "Address", 7, 91, 40, 8, Plain},
        {kAddress, Edit, "", 62, 88, 48, 14, Number},
        {-1, Label, "Value", 7, 111, 40, 8, Plain},
        {kValue, Edit, "", 62, 108, 48, 14, Number},
        {kTestButton, PushButton, QT_TRANSLATE_NOOP("Dialog107", "測試"), 62, 128, 48, 14, Plain},
        {kRate, Label, QT_TRANSLATE_NOOP("Dialog107", "每秒次數"), 7, 151, 73, 8, Plain},
        {kProblem, Label, "", 7, 163, 190, 16, Plain},
        {kOk, DefPushButton, QT_TRANSLATE_NOOP("Dialog107", "確定"), 209, 179, 50, 14, Hidden},
        {kCancel, PushButton, QT_TRANSLATE_NOOP("Dialog107", "取消"), 263, 179, 50, 14, Hidden},
    };
    static constexpr Dialog dialog{107, "", 320, 200, "細明體", 9, ChildPage, controls};
    return dialog;
}

}  // namespace res::dialogs
