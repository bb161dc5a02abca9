#pragma once

#include <QString>

// Every text the program sends to the drive and every text of the drive's it
// waits for. Commands are lines ending in CR LF; several may share one text.
// Numbers are written in decimal.
namespace command {

inline constexpr char kUploadParameters[] = "ULC\r\n";
inline constexpr char kUploadProgram[] = "ULP\r\n";
inline constexpr char kJogForward[] = "JGF\r\n";
inline constexpr char kJogReverse[] = "JGR\r\n";
inline constexpr char kJogStop[] = "JG0\r\n";
inline constexpr char kServoOn[] = "HON\r\n";
inline constexpr char kServoOff[] = "HOFF\r\n";
inline constexpr char kStop[] = "STOP\r\n";
inline constexpr char kFixedPowerOff[] = "FTOFF\r\n";
inline constexpr char kCommunicationDefaults[] = "MD=5\r\nDF\r\n";
inline constexpr char kPulseDefaults[] = "MD=1\r\nDF\r\n";
inline constexpr char kSaveParameters[] = "SAVE C\r\n";
inline constexpr char kSaveProgram[] = "SAVE P\r\n";
inline constexpr char kReboot[] = "RESET H\r\n";
inline constexpr char kDownloadParameters[] = "DLC\r\n";
inline constexpr char kMode5[] = "MD=5\r\n";
inline constexpr char kExit[] = "EXIT\r\n";
inline constexpr char kProgramInit[] = "DPI\r\n";
inline constexpr char kDownloadProgram[] = "DLP\r\n";
inline constexpr char kYes[] = "Y\r\n";
inline constexpr char kEmptyLine[] = "\r\n";
inline constexpr char kFactoryValues[] = "DF\r\n";
inline constexpr char kSetInitial[] = "SI\r\n";
inline constexpr char kQueryVersion[] = "?VER\r\n";

inline QString JogSpeed(int speed) { return QString::asprintf("PN14=%d\r\n", speed); }
inline QString MoveSpeed(int speed) { return QString::asprintf("PN10=%d\r\n", speed); }
inline QString Home(int speed) { return QString::asprintf("PN23=%d\r\nH\r\n", speed); }
inline QString MoveAbsolute(int position) { return QString::asprintf("MA %d\r\n", position); }
inline QString MoveRelative(int distance) { return QString::asprintf("MR %d\r\n", distance); }
inline QString FixedPower(int power) { return QString::asprintf("FT %d\r\n", power); }
inline QString WriteParameter(int number, int value) { return QString::asprintf("PN%d=%d\r\n", number, value); }
inline QString WriteParameter(int number, const QString& characters)
{
    return QStringLiteral("PN%1=%2\r\n").arg(number).arg(characters);
}
// The service line, the motor-type line and the control-mode line of the
// motor setup: "SU=" and three digits, the motor command, the mode command.
inline QString ServiceLine(int serviceNumber) { return QString::asprintf("SU=%03d\r\n", serviceNumber); }
inline QString Line(const QString& command) { return command + QStringLiteral("\r\n"); }

}  // namespace command

// The drive's texts, compared byte for byte: "Download Finished" and
// "Download finished" are different prompts.
namespace prompt {

inline constexpr char kDownloadData[] = "Please download the data now";
inline constexpr char kDownloadFinished[] = "Download Finished";
inline constexpr char kOk[] = "Ok";
inline constexpr char kContinue[] = "Continue? (Y/N)";
inline constexpr char kDownloadProgramNow[] = "Please download the program now";
inline constexpr char kLoaderReady[] = "Enter Y/N please";
inline constexpr char kLoaderDownload[] = "Please download the program";
inline constexpr char kLoaderFinished[] = "Download finished";
inline constexpr char kVersion[] = "Ver.";
inline constexpr char kAreYouSure[] = "Are you sure? (Y/N)";
inline constexpr char kStandby[] = "System standby";

}  // namespace prompt
