#include "app/ProgramSettings.h"

#include "platform/DebugOutput.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <atomic>

namespace {

// A damaged file that could not be moved aside: nothing is read from it or
// written over it until the program ends.
std::atomic<bool> g_unusable{false};

const QString kFolderGroup = QStringLiteral("folders/");

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(ProgramSettings)
};

// "<path>.<what>-<date>-<time>", a name beside `path` that nothing has yet.
QString NameBeside(const QString& path, const QString& what)
{
    const QString stem =
        QStringLiteral("%1.%2-%3").arg(path, what, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString name = stem;
    for (int n = 2; QFileInfo::exists(name) || QFileInfo(name).isSymLink(); ++n)
        name = QStringLiteral("%1-%2").arg(stem).arg(n);
    return name;
}

bool Present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Why the settings file cannot be read, untranslated; none when it can, or
// is not there.
const char* WhyUnreadable(const QString& path)
{
    if (!Present(path))
        return nullptr;
    const QFileInfo info(path);
    if (!info.isFile())
        return QT_TRANSLATE_NOOP("ProgramSettings", "不是一般檔案");
    if (!info.isReadable())
        return QT_TRANSLATE_NOOP("ProgramSettings", "沒有讀取權限");
    // Qt reads the file at the first look into it, and only then knows.
    const QSettings settings;
    settings.allKeys();
    if (settings.status() == QSettings::FormatError)
        return QT_TRANSLATE_NOOP("ProgramSettings", "不是設定檔的格式");
    return nullptr;
}

}  // namespace

ProgramSettings::ProgramSettings()
{
    if (g_unusable)
        return;
    const QString path = FileName();
    const char* const why = WhyUnreadable(path);
    if (!why)
        return;
    const QString aside = MoveAside(path, QStringLiteral("damaged"));
    if (!aside.isEmpty()) {
        m_warning = [=] {
            return Words::tr("設定檔 %1 無法讀取（%2）：已移到 %3，從預設值開始").arg(path, Words::tr(why), aside);
        };
    } else {
        g_unusable = true;
        m_warning = [=] {
            return Words::tr("設定檔 %1 無法讀取（%2），也無法移開：從預設值開始，這次不寫入設定")
                .arg(path, Words::tr(why));
        };
    }
    DebugOutput(Warning());
}

QString ProgramSettings::FileName() const
{
    return QSettings().fileName();
}

QVariant ProgramSettings::Value(const QString& key, const QVariant& fallback) const
{
    return g_unusable ? fallback : QSettings().value(key, fallback);
}

void ProgramSettings::SetValue(const QString& key, const QVariant& value)
{
    if (!g_unusable)
        QSettings().setValue(key, value);
}

void ProgramSettings::Remove(const QString& key)
{
    if (!g_unusable)
        QSettings().remove(key);
}

bool ProgramSettings::Flag(const QString& key, bool fallback) const
{
    const QString kept = Value(key).toString();
    if (kept == QLatin1String("true"))
        return true;
    if (kept == QLatin1String("false"))
        return false;
    return fallback;
}

QStringList ProgramSettings::Keys(const QString& group) const
{
    if (g_unusable)
        return {};
    QSettings settings;
    settings.beginGroup(group);
    return settings.childKeys();
}

void ProgramSettings::ReplaceGroup(const QString& group, const QVariantMap& values)
{
    if (g_unusable)
        return;
    QSettings settings;
    settings.remove(group);
    settings.beginGroup(group);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

void ProgramSettings::DropUnreadable(const QString& key, const QString& why)
{
    if (g_unusable)
        return;
    const QString path = FileName();
    const QString copy = NameBeside(path, QStringLiteral("damaged"));
    if (QFile::copy(path, copy))
        m_warning = [=] {
            return Words::tr("設定檔 %1 的 %2 無法讀取（%3）：整個檔案已複製到 %4，這一項從預設值開始")
                .arg(path, key, why, copy);
        };
    else
        m_warning = [=] {
            return Words::tr("設定檔 %1 的 %2 無法讀取（%3），也無法複製一份：這一項從預設值開始").arg(path, key, why);
        };
    QSettings().remove(key);
    DebugOutput(Warning());
}

QString ProgramSettings::LastFolder(const QString& kind) const
{
    const QString folder = Value(kFolderGroup + kind).toString();
    return QDir::isAbsolutePath(folder) ? folder : QString();
}

void ProgramSettings::KeepFolder(const QString& kind, const QString& folder)
{
    SetValue(kFolderGroup + kind, folder);
}

bool ProgramSettings::Reset(QStringList* movedTo, QString* error)
{
    for (const QString& path : {QSettings().fileName(), EarlierNetworkPortsFile()}) {
        if (!Present(path))
            continue;
        const QString aside = MoveAside(path, QStringLiteral("reset"), error);
        if (aside.isEmpty())
            return false;
        *movedTo << aside;
    }
    return true;
}

QString ProgramSettings::MoveAside(const QString& path, const QString& what, QString* error)
{
    const QString aside = NameBeside(path, what);
    QFile file(path);
    if (file.rename(aside))
        return aside;
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return {};
}

QString ProgramSettings::EarlierNetworkPortsFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korvant"), QStringLiteral("network-ports"))
        .fileName();
}
