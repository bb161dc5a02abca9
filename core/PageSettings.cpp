/*
 * Keeps two constant tables that tie each edit of the parameter pages to a parameter and to the
 * characters it shows, and turns a parameter number back into the captions a user sees.
 * SettingNames walks both tables, keeps the rows SitsIn accepts and has Caption look the text up
 * in the dialog template. The tables go out as spans over static data, so they stay valid for the
 * whole run.
 */
#include "core/PageSettings.h"

#include "resources/DialogTemplate.h"

#include <QStringList>

namespace {

using enum SettingKind;

// Mind the crossed captions: "通訊電子齒輪比分母" (1087) holds PN44 and
// "通訊電子齒輪比分子" (1088) PN45.
constexpr PageSetting kParameterPage[] = {
    {1049, 2, Character, 5},  {1050, 2, Character, 4},  {1051, 4, Character, 5},  {1052, 4, Character, 3},
    {1053, 5, Character, 3},  {1054, 5, Character, 5},  {1055, 6, Character, 5},  {1056, 7, Character, 5},
    {1057, 7, Character, 4},  {1058, 7, Character, 3},  {1059, 11, Whole, 0},     {1060, 19, Whole, 0},
    {1061, 12, Whole, 0},     {1062, 13, Whole, 0},     {1063, 30, Whole, 0},     {1064, 31, Whole, 0},
    {1065, 32, Whole, 0},     {1087, 44, Whole, 0},     {1088, 45, Whole, 0},     {1089, 68, Whole, 0},
    {1090, 69, Whole, 0},     {1091, 70, Whole, 0},     {1092, 66, Whole, 0},     {1093, 76, Whole, 0},
};

// A parameter may fill several rows: PN47 has character 3 in edit 1105 and characters 4 and 5, as
// one byte, in 1106. SettingNames joins its names in row order.
constexpr PageSetting kParameterPage2[] = {
    {1094, 2, Character, 2},    {1095, 1, Character, 2}, {1096, 2, Character, 3},    {1097, 3, Character, 3},
    {1098, 3, Character, 4},    {1099, 10, Whole, 0},    {1100, 14, Whole, 0},       {1101, 25, Whole, 0},
    {1102, 26, Whole, 0},       {1103, 27, Whole, 0},    {1104, 28, Whole, 0},       {1105, 47, Character, 3},
    {1106, 47, HexPair, 4},     {1107, 1, HexDigit, 4},  {1108, 50, HexPair, 2},     {1109, 23, Whole, 0},
    {1110, 3, DecimalDigit, 5}, {1114, 82, DecimalDigit, 2},
};

// A page's caption of an edit: the label that follows it in the template.
QString Caption(int templateId, int edit)
{
    const res::Dialog& dialog = res::DialogTemplate(templateId);
    for (auto control = dialog.controls.begin(); control != dialog.controls.end(); ++control) {
        if (control->id != edit)
            continue;
        // Only the control directly behind the edit counts, so the order of controls in the
        // template matters. If that one is no label, or the edit comes last, the caption is empty.
        const auto next = std::next(control);
        if (next != dialog.controls.end() && next->kind == res::Kind::Label)
            return QString::fromUtf8(next->text).trimmed();
        return {};
    }
    return {};
}

bool SitsIn(const PageSetting& setting, unsigned places)
{
    if (setting.kind == Whole)
        return true;
    // A pair also covers the character to its right: PN47's pair at place 4 is tested against bits
    // 4 and 5, so places 0x20 (character 5 alone) finds it.
    const int width = setting.kind == HexPair ? 2 : 1;
    for (int place = setting.place; place < setting.place + width; ++place) {
        if (places & (1u << place))
            return true;
    }
    return false;
}

}  // namespace

std::span<const PageSetting> ParameterPageSettings()
{
    return kParameterPage;
}

std::span<const PageSetting> ParameterPage2Settings()
{
    return kParameterPage2;
}

QString SettingNames(int n, unsigned places)
{
    QStringList names;
    for (const auto& [templateId, settings] : {std::pair{105, ParameterPageSettings()}, std::pair{108, ParameterPage2Settings()}}) {
        for (const PageSetting& setting : settings) {
            if (setting.parameter != n || !SitsIn(setting, places))
                continue;
            const QString caption = Caption(templateId, setting.edit);
            // An edit without a caption adds nothing, and a caption met twice is named once.
            if (!caption.isEmpty() && !names.contains(caption))
                names << caption;
        }
    }
    return names.join(QStringLiteral(" / "));
}
