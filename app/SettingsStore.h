#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The settings file as the program has it open (see ProgramSettings): read
// once, whole, when it is opened, or set aside when it cannot be; its
// values held here from then on; the changes to them gathered and written
// in one go once nothing has changed for a moment, and when it goes. Each
// write merges the changes into the file as it is then, so that what
// another program wrote there meanwhile stays.
class SettingsStore {
public:
    // Opens the file at `path` (SettingsFilePath).
    explicit SettingsStore(const QString& path);
    // Writes what waits.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The store the program has open, shared; opened when none is.
    static std::shared_ptr<SettingsStore> Shared();

    const QString& Path() const { return m_path; }
    // What became of a file that could not be read, in the program's
    // language when called; none when nothing did.
    std::function<QString()> OpenWarning() const { return m_warning; }
    // False for a damaged file that could not be set aside: nothing is read
    // from it or written over it.
    bool Usable() const { return m_usable; }

    QVariant Value(const QString& key, const QVariant& fallback) const;
    QStringList Keys(const QString& group) const;
    void SetValue(const QString& key, const QVariant& value);
    // The value under `key` and every value of the group `key` gone.
    void Remove(const QString& key);

    // Writes the changes that wait; false, said, when they could not be.
    bool Write();
    void SayWriteFailures(QObject* context, std::function<void(const QString&)> say);

private:
    // A value set, or, with none, a key and its group removed.
    struct Change {
        QString key;
        std::optional<QVariant> value;
    };

    void Changed(Change change);
    void Say(const QString& failure) const;

    QString m_path;
    bool m_usable = true;
    std::function<QString()> m_warning;
    QVariantMap m_values;
    QList<Change> m_changes;
    QTimer m_quiet;
    QPointer<QObject> m_sayContext;
    std::function<void(const QString&)> m_say;
};
