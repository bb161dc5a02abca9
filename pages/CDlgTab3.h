#pragma once

#include "pages/CTabPage.h"
#include "platform/TimerHost.h"

#include <span>

class ComboList;

// The motor model page: drive model, motor type and control mode from the
// catalogue, stored in the drive by one confirmed sequence that also restores
// its defaults, saves and reboots it; the drive's version text; jogging and
// servo on and off to try the result; the firmware update.
class CDlgTab3 : public CTabPage {
public:
    static constexpr int TIMER_VERSION_QUERY = 1000;

    CDlgTab3();

    // Empties the terminal first, so that the block and the version that
    // follow are the drive's answers alone.
    void UploadParameters() override;
    // The block's content is not used: it only says the drive is there, and
    // the version query follows.
    void OnReplyBlock(const QString& block) override;

private:
    void OnDriveModelChosen();
    void OnMotorTypeChosen();
    void SaveMotorSettings();
    void QueryVersion();
    void OnFirmwareUpdate();
    void OnTimer(int id);

    ComboList* m_driveModels;
    ComboList* m_motorTypes;
    ComboList* m_controlModes;
    std::span<const char* const> m_controlModeSets;
    TimerHost m_timers;
};
