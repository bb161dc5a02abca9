/*
 * Ties the page's edits to drive parameters through the table ParameterPageSettings: a reply block
 * fills the edits from it, and a committed edit is looked up in it to find what to write. Both
 * directions depend on the same kind and place of a setting.
 */
#include "pages/CDlgTab2.h"

#include "core/Commands.h"
#include "core/PageSettings.h"
#include "core/ParameterBlock.h"
#include "pages/PageHost.h"

#include <QLineEdit>
#include <QPushButton>

CDlgTab2::CDlgTab2() : CTabPage(105)
{
    const auto send = [this](int id, const char* text) {
        connect(Control<QPushButton>(this, id), &QPushButton::clicked, this,
                [this, text] { Owner()->SendCommand(QString::fromLatin1(text)); });
    };
    connect(Control<QPushButton>(this, ids::params::kPulseDefaults), &QPushButton::clicked, this,
            [this] { SendFactoryValues(command::kPulseDefaults); });
    send(ids::params::kSave, command::kSaveParameters);
    send(ids::params::kReboot, command::kReboot);
}

void CDlgTab2::OnReplyBlock(const QString& block)
{
    // Must run first: the loop reads the block from m_storedBlock.
    CTabPage::OnReplyBlock(block);
    for (const PageSetting& setting : ParameterPageSettings()) {
        if (setting.kind == SettingKind::Whole) {
            if (const std::optional<int> value = ParameterNumber(m_storedBlock, setting.parameter))
                SetEditNumber(setting.edit, *value);
        } else if (const std::optional<QString> character =
                       ParameterCharacters(m_storedBlock, setting.parameter, setting.place)) {
            Control<QLineEdit>(this, setting.edit)->setText(*character);
        }
    }
}

void CDlgTab2::CommitField(QWidget* window)
{
    for (const PageSetting& setting : ParameterPageSettings()) {
        if (window == Control(this, setting.edit)) {
            // Place counts characters from the left starting at 1, WriteParameter's position from
            // the right starting at 0: place 2 becomes position 3, place 5 position 0. Whole
            // settings pass -1 instead.
            WriteParameter(setting.parameter, setting.kind == SettingKind::Whole ? -1 : 5 - setting.place,
                           EditNumber(setting.edit));
            return;
        }
    }
}
