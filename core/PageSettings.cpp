/*
 * Holds the two parameter pages' settings as fixed tables and turns a parameter number back into
 * the captions the user sees. Each table row ties an edit to a parameter and, for settings packed
 * into a value, to the character where it starts. The pages get the tables as spans; SettingNames
 * walks the same spans, keeps the rows whose characters overlap a given bit mask and joins their
 * translated captions. The tables are constant and outlive all callers, so the spans can be kept
 * and no call order is needed.
 */
#include "core/PageSettings.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

using enum SettingKind;

// Each setting's name is the caption the page shows beside its edit. Mind the
// crossed captions: "通訊電子齒輪比分母" (1087) holds PN44 and
// "通訊電子齒輪比分子" (1088) PN45.
constexpr PageSetting kParameterPage[] = {
    {1049, 2, Character, 5, QT_TRANSLATE_NOOP("PageSettings", "0=順時針旋轉 1=逆時針旋轉")},
    {1050, 2, Character, 4, "0=Pusle/Dir 1=CW/CCW 3=A/B Pusle"},
    {1051, 4, Character, 5, "ServO On 0=OFF 1=HIGH 2=LOW"},
    {1052, 4, Character, 3, "EMC 0=OFF 1=HIGH 2=LOW"},
    {1053, 5, Character, 3, QT_TRANSLATE_NOOP("PageSettings", "正極限 0=OFF 1=HIGH 2=LOW")},
    {1054, 5, Character, 5, QT_TRANSLATE_NOOP("PageSettings", "負極限 0=OFF 1=HIGH 2=LOW")},
    {1055, 6, Character, 5, QT_TRANSLATE_NOOP("PageSettings", "電磁剎車 0=OFF 1=ON")},
    {1056, 7, Character, 5, "READY 0=OFF 1=ON"},
    {1057, 7, Character, 4, "ERR OUT 0=OFF 1=HIGH 2=LOW"},
    {1058, 7, Character, 3, "POSOK 0=OFF 1=HIGH 2=LOW"},
    {1059, 11, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "加速度")},
    {1060, 19, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "最高速度")},
    {1061, 12, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "脈波解析度分子")},
    {1062, 13, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "脈波解析度分母")},
    {1063, 30, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "KP設定伺服比例控制增益")},
    {1064, 31, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "KD設定伺服積分控制增益")},
    {1065, 32, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "KI設定伺服微分控制增益")},
    {1087, 44, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "通訊電子齒輪比分母")},
    {1088, 45, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "通訊電子齒輪比分子")},
    {1089, 68, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "IKP設定步進伺服比例控制增益")},
    {1090, 69, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "IKD設定步進伺服比例控制增益")},
    {1091, 70, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "IKI設定步進伺服比例控制增益")},
    {1092, 66, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "IMN步進連續電流")},
    {1093, 76, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "IMX步進最大電流")},
};

// Several rows may share a parameter as long as their characters differ: PN47 carries the mode in
// character 3 and a station number in characters 4 and 5. PN2 is split across both pages, with
// characters 4 and 5 in the first table and 2 and 3 here.
constexpr PageSetting kParameterPage2[] = {
    {1094, 2, Character, 2, QT_TRANSLATE_NOOP("PageSettings", "0=不執行程式 1=開機自動執行程式")},
    {1095, 1, Character, 2, QT_TRANSLATE_NOOP("PageSettings", "1=110V工作 2=220V工作(修改後需加按回到出廠值)")},
    {1096, 2, Character, 3, QT_TRANSLATE_NOOP("PageSettings", "0=相對座標 1=單轉絶對座標 2=多轉絶對座標(需加電池)(*)")},
    {1097, 3, Character, 3, "RS232 Baud Rates 0:9600 1:19200 2:38400 3:57600"},
    {1098, 3, Character, 4, "RS485 Baud Rates 0:9600 1:19200 2:38400 3:57600"},
    {1099, 10, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "RS232/RS485的工作速度")},
    {1100, 14, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "RS232/RS485的JOG速度")},
    {1101, 25, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "編碼器最大誤差量,運轉時超過會ERR4")},
    {1102, 26, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "容許最大W數輸出,超過則會ERR3")},
    {1103, 27, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "設定電流極限1=0.01A")},
    {1104, 28, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "設定積分電流極限1=0.01A")},
    {1105, 47, Character, 3, QT_TRANSLATE_NOOP("PageSettings", "通訊模式(0 RS232 ASC)(2 MOBUS 984 RTU)(3 MOBUSE ASC)")},
    {1106, 47, HexPair, 4, QT_TRANSLATE_NOOP("PageSettings", "MOBUSE 984 RTU站號設定 0~FF 16進制 (*)")},
    {1107, 1, HexDigit, 4, QT_TRANSLATE_NOOP("PageSettings", "KELD多軸連線(0:主機)(1:第二台)(2:第三台)")},
    {1108, 50, HexPair, 2,
     QT_TRANSLATE_NOOP("PageSettings", "KELD多軸連線0主機.共連線幾台(2:2台)(3:3台)以此類推最多16台(*)")},
    {1109, 23, Whole, 0, QT_TRANSLATE_NOOP("PageSettings", "回點速度")},
    {1110, 3, DecimalDigit, 5, QT_TRANSLATE_NOOP("PageSettings", "回原點模式")},
    {1114, 82, DecimalDigit, 2, QT_TRANSLATE_NOOP("PageSettings", "0開機不自動校相位 1開機不自動校相位(*)")},
};

// Bit 1 of `places` stands for the first character and bit 5 for the fifth, so the mask is tested
// with the place itself as the shift.
bool SitsIn(const PageSetting& setting, unsigned places)
{
    // A whole value has place 0, and bit 0 is not in the default mask 0x3E; without this early
    // return such settings would not be found.
    if (setting.kind == Whole)
        return true;
    const int width = setting.kind == HexPair ? 2 : 1;
    // A pair is hit when either of its characters is asked for: the HexPair at place 4 tests bits
    // 4 and 5, so a mask of 0x20 (character 5 alone) finds it.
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

// For PN2 with the default mask this gives four captions, those of edits 1049, 1050, 1094 and
// 1096; with 0x08 only that of 1096, which sits in character 3.
QString SettingNames(int n, unsigned places)
{
    QStringList names;
    for (const std::span<const PageSetting> settings : {ParameterPageSettings(), ParameterPage2Settings()}) {
        for (const PageSetting& setting : settings) {
            // The context must be the one the tables mark their captions with, or no translation
            // is found. Captions without a mark go through as well and come back unchanged when
            // the translator has no entry for them.
            const QString name = QCoreApplication::translate("PageSettings", setting.name);
            // Captions are compared after translation, so two settings that read the same to the
            // user are named once.
            if (setting.parameter == n && SitsIn(setting, places) && !names.contains(name))
                names << name;
        }
    }
    return names.join(QStringLiteral(" / "));
}
