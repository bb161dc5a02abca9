#include "pages/CDlgTab2.h"

#include "core/Commands.h"
#include "core/ParameterBlock.h"
#include "pages/PageHost.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// An edit and what it shows: a whole parameter (place 0) or one character of
// a five-character value (place 1 to 5 from the left).
struct Setting {
    int edit;
    int parameter;
    int place;
};

// In the order the block fills them. Mind the crossed captions: "通訊電子齒輪比分母"
// (1087) holds PN44 and "通訊電子齒輪比分子" (1088) PN45.
constexpr Setting kSettings[] = {
    {1049, 2, 5},  {1050, 2, 4},  {1051, 4, 5},  {1052, 4, 3},  {1053, 5, 3},  {1054, 5, 5},
    {1055, 6, 5},  {1056, 7, 5},  {1057, 7, 4},  {1058, 7, 3},  {1059, 11, 0}, {1060, 19, 0},
    {1061, 12, 0}, {1062, 13, 0}, {1063, 30, 0}, {1064, 31, 0}, {1065, 32, 0}, {1087, 44, 0},
    {1088, 45, 0}, {1089, 68, 0}, {1090, 69, 0}, {1091, 70, 0}, {1092, 66, 0}, {1093, 76, 0},
};

}  // namespace

CDlgTab2::CDlgTab2() : CTabPage(105)
{
    const auto send = [this](int id, const char* text) {
        connect(Control<QPushButton>(this, id), &QPushButton::clicked, this,
                [this, text] { Owner()->SendCommand(QString::fromLatin1(text)); });
    };
    send(ids::params::kPulseDefaults, command::kPulseDefaults);
    send(ids::params::kSave, command::kSaveParameters);
    send(ids::params::kReboot, command::kReboot);
}

void CDlgTab2::OnReplyBlock(const QString& block)
{
    CTabPage::OnReplyBlock(block);
    for (const Setting& setting : kSettings) {
        if (setting.place == 0) {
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
    for (const Setting& setting : kSettings) {
        if (window == Control(this, setting.edit)) {
            WriteParameter(setting.parameter, setting.place == 0 ? -1 : 5 - setting.place, EditNumber(setting.edit));
            return;
        }
    }
}
