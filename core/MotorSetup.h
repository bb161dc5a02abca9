#pragma once

#include "core/Dialogue.h"

#include <QString>

// The motor setup: the service line, "MD=5" and the motor type in one text,
// the drive's "Are you sure? (Y/N)" (half a second), "Y", then the control
// mode with the factory values, SI, save and reboot in one text, and up to
// ten seconds for the drive's "System standby".
class MotorSetup : public Dialogue {
public:
    MotorSetup(Session& session, DialogueHost& host, int serviceNumber, QString motorCommand, QString modeCommand);

    DialogueEnding Run();

private:
    int m_serviceNumber;
    QString m_motorCommand;
    QString m_modeCommand;
};
