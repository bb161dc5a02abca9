/*
 * Shows and writes back settings that may fill a whole parameter or only one or two characters of
 * it. Hexadecimal digits appear in the edits as decimal numbers, so reading a block and committing
 * an edit convert in opposite directions. Both walk the same settings table and work on the block
 * the base class stores.
 */
#include "pages/CDlgTab5.h"

#include "core/PageSettings.h"
#include "core/ParameterBlock.h"
#include "platform/NumberReading.h"

#include <QLineEdit>

CDlgTab5::CDlgTab5() : CTabPage(108)
{
}

void CDlgTab5::OnReplyBlock(const QString& block)
{
    CTabPage::OnReplyBlock(block);
    for (const PageSetting& setting : ParameterPage2Settings()) {
        auto* edit = Control<QLineEdit>(this, setting.edit);
        if (setting.kind == SettingKind::Whole) {
            if (const std::optional<int> value = ParameterNumber(m_storedBlock, setting.parameter))
                edit->setText(QString::number(*value));
            continue;
        }
        // A pair takes two neighbouring characters starting at its place; the other kinds take
        // one.
        const int count = setting.kind == SettingKind::HexPair ? 2 : 1;
        const std::optional<QString> characters =
            ParameterCharacters(m_storedBlock, setting.parameter, setting.place, count);
        if (!characters)
            continue;
        // A plain character is shown as it stands, while digits are read in their base and shown
        // in decimal: the pair "1F" becomes 31.
        if (setting.kind == SettingKind::Character)
            edit->setText(*characters);
        else
            edit->setText(QString::number(ReadNumber(*characters, setting.kind == SettingKind::DecimalDigit ? 10 : 16)));
    }
}

// A pair is written low digit first: the second write starts from the stored
// block the first one updated, so it carries both new digits.
void CDlgTab5::CommitField(QWidget* window)
{
    for (const PageSetting& setting : ParameterPage2Settings()) {
        if (window != Control(this, setting.edit))
            continue;
        const int v = EditNumber(setting.edit);
        // Places and positions run in opposite directions: place 3 is position 2, and the
        // character after it, place 4, is position 1.
        const int position = 5 - setting.place;
        switch (setting.kind) {
        case SettingKind::Whole:
            WriteParameter(setting.parameter, -1, v);
            break;
        case SettingKind::Character:
        case SettingKind::DecimalDigit:
            WriteParameter(setting.parameter, position, v);
            break;
        case SettingKind::HexDigit:
            // The remainder keeps the value to one hexadecimal digit: 18 is written as 2.
            WriteParameter(setting.parameter, position, v % 16);
            break;
        case SettingKind::HexPair:
            // For 31 this writes 15 at the lower position, then 1 at the upper one, giving back
            // "1F".
            WriteParameter(setting.parameter, position - 1, v % 16);
            WriteParameter(setting.parameter, position, v / 16);
            break;
        }
        return;
    }
}
