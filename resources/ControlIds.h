#pragma once

// The ids of the controls of each dialog template, named once: the templates,
// the code that reaches a control and the tests use these names. A control's
// object name is its id in decimal. The settings edits of the two parameter
// pages are named by their pages' tables of settings instead.
namespace ids {

// 100: the About box.
namespace about {
inline constexpr int kOk = 1;
inline constexpr int kVersionText = 1085;
}  // namespace about

// 102: the main window.
namespace mainwin {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kPortList = 1000;
inline constexpr int kRefresh = 1001;
inline constexpr int kBaudList = 1002;
inline constexpr int kDataBitsList = 1003;
inline constexpr int kStopBitsList = 1004;
inline constexpr int kParityList = 1005;
inline constexpr int kFlowList = 1006;
inline constexpr int kOpenClose = 1007;
inline constexpr int kClearReceived = 1008;
inline constexpr int kReceiveView = 1010;
inline constexpr int kReceiveAsc = 1011;
inline constexpr int kReceiveHex = 1012;
inline constexpr int kSendAsc = 1013;
inline constexpr int kSendHex = 1014;
inline constexpr int kClearSend = 1015;
inline constexpr int kSendBox = 1016;
inline constexpr int kSend = 1017;
inline constexpr int kAutoSend = 1018;
inline constexpr int kAutoSendPeriod = 1019;
inline constexpr int kAddCrc = 1020;
inline constexpr int kStatus = 1021;
inline constexpr int kReceivedCount = 1022;
inline constexpr int kSentCount = 1023;
inline constexpr int kTabs = 1029;
inline constexpr int kSendOnEnter = 1086;
// Shown while a drive dialogue runs: stops it.
inline constexpr int kCancelDialogue = 1115;
// Opens the port again by itself when its device comes back after a replug.
inline constexpr int kAutoReconnect = 1117;
}  // namespace mainwin

// 104: the motion page.
namespace motion {
inline constexpr int kJogForward = 1024;
inline constexpr int kJogReverse = 1025;
inline constexpr int kSave = 1027;
inline constexpr int kServoOn = 1031;
inline constexpr int kServoOff = 1032;
inline constexpr int kHomeSpeed = 1033;  // PN23
inline constexpr int kHome = 1034;
inline constexpr int kJogSpeed = 1035;   // PN14
inline constexpr int kMoveSpeed = 1036;  // PN10
inline constexpr int kTarget = 1037;
inline constexpr int kMoveAbsolute = 1038;
inline constexpr int kDistance = 1039;
inline constexpr int kMoveRelative = 1040;
inline constexpr int kStop = 1041;
inline constexpr int kFixedPower = 1042;
inline constexpr int kFixedPowerMove = 1043;
inline constexpr int kReboot = 1044;
inline constexpr int kUploadParameters = 1045;
inline constexpr int kDownloadParameters = 1046;
inline constexpr int kUploadProgram = 1047;
inline constexpr int kDownloadProgram = 1048;
inline constexpr int kCommunicationDefaults = 1077;
}  // namespace motion

// 105: the parameter page (its 24 edits: CDlgTab2's table).
namespace params {
inline constexpr int kPulseDefaults = 1026;
inline constexpr int kSave = 1027;
inline constexpr int kReboot = 1044;
}  // namespace params

// 106: the motor model page.
namespace motor {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kJogForward = 1024;
inline constexpr int kJogReverse = 1025;
inline constexpr int kSaveAndReboot = 1027;
inline constexpr int kServoOn = 1031;
inline constexpr int kServoOff = 1032;
inline constexpr int kDriveModels = 1066;
inline constexpr int kMotorTypes = 1067;
inline constexpr int kFirmwareUpdate = 1077;
inline constexpr int kControlModes = 1084;
inline constexpr int kVersionText = 1085;
}  // namespace motor

// 107: the Modbus register test page.
namespace modbus {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kPortList = 1000;
inline constexpr int kBaudList = 1002;
inline constexpr int kTestButton = 1068;
inline constexpr int kRate = 1075;
inline constexpr int kAddress = 1079;
inline constexpr int kValue = 1080;
inline constexpr int kDeviceId = 1082;
inline constexpr int kFunctionList = 1083;
// Why a test did not start.
inline constexpr int kProblem = 1116;
}  // namespace modbus

// 108: parameter page 2 (its 18 edits: CDlgTab5's table).

// 109: the firmware update.
namespace firmware {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kStatus = 1113;
}  // namespace firmware

}  // namespace ids
