#include "app/SettingsStore.h"

#include "app/ProgramSettings.h"
#include "app/SettingsFile.h"
#include "platform/DebugOutput.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(ProgramSettings)
};

// Why the settings file cannot be read, untranslated; none when it can, or
// is not there. Only a file WhyNoSettingsFile passes is opened: Qt opens
// and reads it whole as it makes the QSettings.
const char* WhyUnreadable(const QString& path, QVariantMap* values)
{
    if (const char* why = WhyNoSettingsFile(path))
        return why;
    const QSettings settings(path, QSettings::NativeFormat);
    // Qt parses the file at the first look into it, and only then knows.
    const QStringList keys = settings.allKeys();
    if (settings.status() == QSettings::FormatError)
        return QT_TRANSLATE_NOOP("ProgramSettings", "不是設定檔的格式");
    for (const QString& key : keys)
        values->insert(key, settings.value(key));
    return nullptr;
}

std::weak_ptr<SettingsStore>& Current()
{
    static std::weak_ptr<SettingsStore> current;
    return current;
}

bool InGroup(const QString& key, const QString& group)
{
    return key.size() > group.size() && key.startsWith(group) && key[group.size()] == u'/';
}

} // namespace

SettingsStore::SettingsStore(const QString& path) : m_path(path)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(ProgramSettings::kQuietMs);
    QObject::connect(&m_quiet, &QTimer::timeout, &m_quiet, [this] { Write(); });
    const char* const why = WhyUnreadable(path, &m_values);
    if (!why)
        return;
    m_values.clear();
    const QString aside = ProgramSettings::MoveAside(path, QStringLiteral("damaged"));
    if (!aside.isEmpty()) {
        m_warning = [=] {
            return Words::tr("設定檔 %1 無法讀取（%2）：已移到 %3，從預設值開始").arg(path, Words::tr(why), aside);
        };
    } else {
        m_usable = false;
        m_warning = [=] {
            return Words::tr("設定檔 %1 無法讀取（%2），也無法移開：從預設值開始，這次不寫入設定")
                .arg(path, Words::tr(why));
        };
    }
    DebugOutput(m_warning());
}

SettingsStore::~SettingsStore()
{
    Write();
}

std::shared_ptr<SettingsStore> SettingsStore::Shared()
{
    std::shared_ptr<SettingsStore> store = Current().lock();
    if (!store) {
        store = std::make_shared<SettingsStore>(ProgramSettings::FileName());
        Current() = store;
    }
    return store;
}

QVariant SettingsStore::Value(const QString& key, const QVariant& fallback) const
{
    return m_values.value(key, fallback);
}

QStringList SettingsStore::Keys(const QString& group) const
{
    QStringList keys;
    for (auto it = m_values.lowerBound(group); it != m_values.cend() && it.key().startsWith(group); ++it) {
        if (InGroup(it.key(), group) && !it.key().mid(group.size() + 1).contains(u'/'))
            keys << it.key().mid(group.size() + 1);
    }
    return keys;
}

void SettingsStore::SetValue(const QString& key, const QVariant& value)
{
    if (!m_usable)
        return;
    m_values.insert(key, value);
    Changed({key, value});
}

void SettingsStore::Remove(const QString& key)
{
    if (!m_usable)
        return;
    m_values.removeIf([&](QVariantMap::iterator it) { return it.key() == key || InGroup(it.key(), key); });
    Changed({key, std::nullopt});
}

void SettingsStore::Changed(Change change)
{
    m_changes << std::move(change);
    m_quiet.start();
}

// Each write has a QSettings of its own, made only once the file is known
// to be one to open: Qt keeps the first failure of a QSettings for good, so
// that only a new one says whether this write took.
bool SettingsStore::Write()
{
    m_quiet.stop();
    if (m_changes.isEmpty())
        return true;
    QString why;
    if (const char* const notAFile = WhyNoSettingsFile(m_path)) {
        why = Words::tr(notAFile);
    } else {
        QSettings file(m_path, QSettings::NativeFormat);
        for (const Change& change : std::as_const(m_changes)) {
            if (change.value)
                file.setValue(change.key, *change.value);
            else
                file.remove(change.key);
        }
        file.sync();
        if (file.status() == QSettings::NoError) {
            m_changes.clear();
            return true;
        }
        why = WhyNotWritten(m_path);
    }
    Say(Words::tr("設定無法寫入 %1：%2").arg(m_path, why));
    return false;
}

void SettingsStore::SayWriteFailures(QObject* context, std::function<void(const QString&)> say)
{
    m_sayContext = context;
    m_say = std::move(say);
}

void SettingsStore::Say(const QString& failure) const
{
    std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());
    if (m_sayContext && m_say)
        m_say(failure);
}
