#include "app/ProgramSettings.h"

#include "app/SettingsFile.h"
#include "app/SettingsStore.h"
#include "platform/DebugOutput.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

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

}  // namespace

ProgramSettings::ProgramSettings() : m_store(SettingsStore::Shared())
{
    // The first made, which opened the file, says what became of it.
    if (m_store.use_count() == 1)
        m_warning = m_store->OpenWarning();
}

ProgramSettings::~ProgramSettings() = default;

QString ProgramSettings::FileName()
{
    return SettingsFilePath();
}

QVariant ProgramSettings::Value(const QString& key, const QVariant& fallback) const
{
    return m_store->Value(key, fallback);
}

void ProgramSettings::SetValue(const QString& key, const QVariant& value)
{
    m_store->SetValue(key, value);
}

void ProgramSettings::Remove(const QString& key)
{
    m_store->Remove(key);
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
    return m_store->Keys(group);
}

void ProgramSettings::ReplaceGroup(const QString& group, const QVariantMap& values)
{
    m_store->Remove(group);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_store->SetValue(group + u'/' + it.key(), it.value());
}

// The copy is of the file as it is on the disk, which is what was read, and
// is made only of a file that may be read.
void ProgramSettings::DropUnreadable(const QString& key, const QString& why)
{
    if (!m_store->Usable())
        return;
    const QString path = FileName();
    const QString copy = NameBeside(path, QStringLiteral("damaged"));
    if (!WhyNoSettingsFile(path) && QFile::copy(path, copy))
        m_warning = [=] {
            return Words::tr("設定檔 %1 的 %2 無法讀取（%3）：整個檔案已複製到 %4，這一項從預設值開始")
                .arg(path, key, why, copy);
        };
    else
        m_warning = [=] {
            return Words::tr("設定檔 %1 的 %2 無法讀取（%3），也無法複製一份：這一項從預設值開始").arg(path, key, why);
        };
    m_store->Remove(key);
    DebugOutput(Warning());
}

bool ProgramSettings::Write()
{
    return m_store->Write();
}

void ProgramSettings::SayWriteFailures(QObject* context, std::function<void(const QString&)> say)
{
    m_store->SayWriteFailures(context, std::move(say));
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
    for (const QString& path : {FileName(), EarlierNetworkPortsFile()}) {
        if (!Present(path))
            continue;
        const QString aside = MoveAside(path, QStringLiteral("reset"), error);
        if (aside.isEmpty())
            return false;
        *movedTo << aside;
    }
    return true;
}

// The name alone is moved, never what it names: QFile's rename would copy
// what it cannot move, and reading a named pipe or a device never ends.
QString ProgramSettings::MoveAside(const QString& path, const QString& what, QString* error)
{
    const QString aside = NameBeside(path, what);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0)
        return aside;
    if (error)
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

QString ProgramSettings::EarlierNetworkPortsFile()
{
    return EarlierNetworkPortsPath();
}
