#include "pages/CDlgTab5.h"

#include "core/ParameterBlock.h"
#include "platform/NumberReading.h"

#include <QLineEdit>

namespace {

// How a setting sits in its parameter's value.
enum class Kind {
    Whole,         // the whole value, decimal
    Character,     // one character, shown as it is
    DecimalDigit,  // one character read as a decimal digit
    HexDigit,      // one character read as a hexadecimal digit
    HexPair,       // two characters read as a hexadecimal byte, shown in decimal
};

struct Setting {
    int edit;
    int parameter;
    Kind kind;
    int place;  // the (first) character, 1 to 5 from the left
};

// In the order the block fills them.
constexpr Setting kSettings[] = {
    {1094, 2, Kind::Character, 2},     {1095, 1, Kind::Character, 2},  {1096, 2, Kind::Character, 3},
    {1097, 3, Kind::Character, 3},     {1098, 3, Kind::Character, 4},  {1099, 10, Kind::Whole, 0},
    {1100, 14, Kind::Whole, 0},        {1101, 25, Kind::Whole, 0},     {1102, 26, Kind::Whole, 0},
    {1103, 27, Kind::Whole, 0},        {1104, 28, Kind::Whole, 0},     {1105, 47, Kind::Character, 3},
    {1106, 47, Kind::HexPair, 4},      {1107, 1, Kind::HexDigit, 4},   {1108, 50, Kind::HexPair, 2},
    {1109, 23, Kind::Whole, 0},        {1110, 3, Kind::DecimalDigit, 5}, {1114, 82, Kind::DecimalDigit, 2},
};

}  // namespace

CDlgTab5::CDlgTab5() : CTabPage(108)
{
}

void CDlgTab5::OnReplyBlock(const QString& block)
{
    CTabPage::OnReplyBlock(block);
    for (const Setting& setting : kSettings) {
        auto* edit = Control<QLineEdit>(this, setting.edit);
        if (setting.kind == Kind::Whole) {
            if (const std::optional<int> value = ParameterNumber(m_storedBlock, setting.parameter))
                edit->setText(QString::number(*value));
            continue;
        }
        const int count = setting.kind == Kind::HexPair ? 2 : 1;
        const std::optional<QString> characters =
            ParameterCharacters(m_storedBlock, setting.parameter, setting.place, count);
        if (!characters)
            continue;
        if (setting.kind == Kind::Character)
            edit->setText(*characters);
        else
            edit->setText(QString::number(ReadNumber(*characters, setting.kind == Kind::DecimalDigit ? 10 : 16)));
    }
}

// A pair is written low digit first: the second write starts from the stored
// block the first one updated, so it carries both new digits.
void CDlgTab5::CommitField(QWidget* window)
{
    for (const Setting& setting : kSettings) {
        if (window != Control(this, setting.edit))
            continue;
        const int v = EditNumber(setting.edit);
        const int position = 5 - setting.place;
        switch (setting.kind) {
        case Kind::Whole:
            WriteParameter(setting.parameter, -1, v);
            break;
        case Kind::Character:
        case Kind::DecimalDigit:
            WriteParameter(setting.parameter, position, v);
            break;
        case Kind::HexDigit:
            WriteParameter(setting.parameter, position, v % 16);
            break;
        case Kind::HexPair:
            WriteParameter(setting.parameter, position - 1, v % 16);
            WriteParameter(setting.parameter, position, v / 16);
            break;
        }
        return;
    }
}
