#pragma once

#include "resources/DialogTemplate.h"

// One function per dialog template; DialogTemplate(id) picks among them.
namespace res::dialogs {

const Dialog& About();          // 100
const Dialog& MainWindow();     // 102
const Dialog& MotionPage();     // 104
const Dialog& ParameterPage();  // 105
const Dialog& MotorModelPage(); // 106
const Dialog& ModbusTestPage(); // 107
const Dialog& ParameterPage2(); // 108
const Dialog& FirmwareUpdate(); // 109

}  // namespace res::dialogs
