#pragma once

#include <QString>
#include <QStringList>

#include <span>

// The drive models the motor model page offers, the motor types each can
// drive and the control modes each motor type allows. Fixed data.

struct DriveModel {
    const char* name;
    // "MT=H" and a four-character motor code, optionally a blank and a description.
    std::span<const char* const> motorTypes;
    // For the motor type at the same place: its mode digits, each followed by a comma.
    std::span<const char* const> controlModeSets;
};

struct ControlMode {
    int digit;
    const char* text;  // as the control-mode list shows it
};

// The six drive models in list order.
std::span<const DriveModel> DriveCatalogue();
// The four control modes in list order.
std::span<const ControlMode> ControlModeTable();

// The drive model with exactly this name, or null.
const DriveModel* FindDriveModel(const QString& name);
// The texts of the modes a set allows ("1,2," allows modes 1 and 2), in digit order.
QStringList ControlModesOf(const QString& set);
// A motor type's or a control mode's text as the lists show it, in the
// program's language; the commands are read from the catalogue's own text.
QString CatalogueText(const QString& text);
// "MT=H8610" from "MT=H8610 兩相步進馬達4線式": the text up to its first blank.
QString MotorTypeCommand(const QString& motorType);
// "IMD=2" from "電流環模式(IMD=2)".
QString ControlModeCommand(const QString& modeText);
