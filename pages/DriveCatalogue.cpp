#include "pages/DriveCatalogue.h"

#include <QCoreApplication>

namespace {

// The last digit needs its comma too, because ControlModesOf looks for a digit together with its
// comma.
constexpr const char* kAllModes = "0,1,2,3,";
constexpr const char* kModes12 = "1,2,";

constexpr const char* kNdr1Types[] = {QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H8610 兩相步進馬達4線式"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H5610 兩相步進馬達4線式"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H350A 三相步進馬達"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H561A 兩相步進馬達")};
constexpr const char* kNdr1Sets[] = {kAllModes, kAllModes, kAllModes, kAllModes};

constexpr const char* kNdr2Types[] = {QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H4280 兩相步進馬達4線式"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H3428 4POL 150W伺服馬達"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H5610 兩相步進馬達4線式"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H350A 三相步進馬達"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H3420 2POL空芯杯馬達")};
constexpr const char* kNdr2Sets[] = {kModes12, kModes12, kAllModes, kAllModes, kModes12};

constexpr const char* kNdr3Types[] = {QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H1410 東元80W無刷伺服馬達"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H1510 東元110W無刷伺服馬達"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H3250 150W伺服馬達解析2000"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H3280 150W伺服馬達解析10000"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H350A 三相步進馬達"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H6160 二相步進馬達")};
constexpr const char* kNdr3Sets[] = {kModes12, kModes12, kModes12, kModes12, kAllModes, kAllModes};

constexpr const char* kNdr4Types[] = {QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H2180 KELD 400W伺服馬達解析10000"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H2250 KELD 550W伺服馬達解析2000"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H2280 KELD 550W伺服馬達解析10000"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H2380 KELD 750W伺服馬達解析10000"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H1630 TAMAGAWA 400W伺服馬達解析10000"),
                                      QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H861A 兩相步進馬達"),
                                      "MT=H2190",
                                      "MT=H2290",
                                      "MT=H2390"};
constexpr const char* kNdr4Sets[] = {kModes12, kModes12, kModes12, kModes12, kModes12,
                                     kAllModes, kModes12, kModes12, kModes12};

constexpr const char* kNdr5Types[] = {
    QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H2280 KELD 550W伺服馬達解析10000"),
    QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H2380 KELD 750W伺服馬達解析10000"),
    QT_TRANSLATE_NOOP("DriveCatalogue", "MT=H1930 碩陽1000W~20000W伺服馬達解析10000")};
constexpr const char* kNdr5Sets[] = {kModes12, kModes12, kModes12};

constexpr const char* kNdr8Types[] = {"MT=H2390"};
constexpr const char* kNdr8Sets[] = {kModes12};

constexpr DriveModel kDrives[] = {
    {"NDR-1", kNdr1Types, kNdr1Sets}, {"NDR-2", kNdr2Types, kNdr2Sets}, {"NDR-3", kNdr3Types, kNdr3Sets},
    {"NDR-4", kNdr4Types, kNdr4Sets}, {"NDR-5", kNdr5Types, kNdr5Sets}, {"NDR-8", kNdr8Types, kNdr8Sets},
};

constexpr ControlMode kModes[] = {
    {0, QT_TRANSLATE_NOOP("DriveCatalogue", "開迴路模式(IMD=0)")},
    {1, QT_TRANSLATE_NOOP("DriveCatalogue", "速度環模式(IMD=1)")},
    {2, QT_TRANSLATE_NOOP("DriveCatalogue", "電流環模式(IMD=2)")},
    {3, QT_TRANSLATE_NOOP("DriveCatalogue", "速度加電流限制模式(IMD=3)")},
};

}  // namespace

std::span<const DriveModel> DriveCatalogue()
{
    return kDrives;
}

std::span<const ControlMode> ControlModeTable()
{
    return kModes;
}

const DriveModel* FindDriveModel(const QString& name)
{
    for (const DriveModel& drive : kDrives) {
        if (name == QString::fromUtf8(drive.name))
            return &drive;
    }
    return nullptr;
}

QStringList ControlModesOf(const QString& set)
{
    QStringList modes;
    for (const ControlMode& mode : kModes) {
        // For "1,2," the search finds "1," and "2," but neither "0," nor "3,". The result follows
        // the order of kModes, whatever the order in the set.
        if (set.contains(QStringLiteral("%1,").arg(mode.digit)))
            modes << QString::fromUtf8(mode.text);
    }
    return modes;
}

QString CatalogueText(const QString& text)
{
    return QCoreApplication::translate("DriveCatalogue", text.toUtf8().constData());
}

QString MotorTypeCommand(const QString& motorType)
{
    const qsizetype blank = motorType.indexOf(u' ');
    // An entry without a description, such as "MT=H2190", is returned whole.
    return blank < 0 ? motorType : motorType.left(blank);
}

QString ControlModeCommand(const QString& modeText)
{
    // Five characters are "IMD=" and its one digit, which leaves out the closing bracket.
    return modeText.mid(modeText.indexOf(QStringLiteral("IMD=")), 5);
}
