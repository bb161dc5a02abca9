/*
 * Runs the motor setup as two blocks of commands with the drive's question between them. Both
 * blocks are built before anything is sent, and a step that fails ends the run through Stopped().
 */
#include "core/MotorSetup.h"

#include "core/Commands.h"
#include "core/HexText.h"
#include "core/Session.h"
#include "platform/DebugOutput.h"

MotorSetup::MotorSetup(Session& session, DialogueHost& host, int serviceNumber, QString motorCommand,
                       QString modeCommand)
    : Dialogue(session, host),
      m_serviceNumber(serviceNumber),
      m_motorCommand(std::move(motorCommand)),
      m_modeCommand(std::move(modeCommand))
{
}

DialogueEnding MotorSetup::Run()
{
    if (!GetSession().IsOpen())
        return DialogueEnding::NotOpen;
    const QString motor = command::ServiceLine(m_serviceNumber) + QString::fromLatin1(command::kMode5) +
                          command::Line(m_motorCommand);
    const QString settings = command::Line(m_modeCommand) + QString::fromLatin1(command::kFactoryValues) +
                             QString::fromLatin1(command::kSetInitial) +
                             QString::fromLatin1(command::kSaveParameters) + QString::fromLatin1(command::kReboot);
    bool standby = false;
    // The chain ends at the first failure, so "Y" goes out only once Expect has succeeded, and the
    // settings only after the "Y".
    if (!Command(LowBytes(motor)) || !Expect(prompt::kAreYouSure, 500) || !Command(command::kYes))
        return Stopped();
    DebugOutput(settings.trimmed());
    if (!Command(LowBytes(settings)) || !AwaitEnd(prompt::kStandby, 10000, &standby))
        return Stopped();
    // Getting this far is not enough for Confirmed: the flag handed to AwaitEnd must have been set
    // as well.
    return standby ? DialogueEnding::Confirmed : DialogueEnding::Unconfirmed;
}
