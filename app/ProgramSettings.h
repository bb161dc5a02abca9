#pragma once

#include "platform/Shell.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class SettingsStore;

// The program's settings between runs, in Qt's settings file of the program
// (SettingsFilePath: where QSettings keeps them for the organization and
// application names). Each part of the program keeps its values there under
// keys of its own group ("comPort/baud", "modbusMaster/setup"); this class
// only reads and writes them, and looks after the file.
//
// There is one store of them for the program: the first ProgramSettings
// made opens the file, each made while one lives shares what it opened,
// and the last to go writes what waits. Values are written together, not
// one by one: once nothing has changed for a moment (kQuietMs), and when
// the last goes. A write that fails is said on standard error and to
// whoever asked (the window's status line); what it held waits for the
// next.
//
// The file is outside input. Only a regular file of a sane size
// (kLargestSettingsFile) is ever opened as it. One that cannot be read (not
// a regular file, too large, not a settings file, a folder, no permission)
// is moved aside as "<file>.damaged-<date>-<time>", whole, for whoever
// wants what it held, and Warning() says so; the program then starts from
// its defaults. When it cannot be moved, the program reads and writes no
// settings for the rest of its run rather than write over it.
class ProgramSettings : public FolderMemory {
public:
    static constexpr int kQuietMs = 500;

    ProgramSettings();
    ~ProgramSettings();
    ProgramSettings(const ProgramSettings&) = delete;
    ProgramSettings& operator=(const ProgramSettings&) = delete;

    static QString FileName();
    // What became of a file that could not be read, in the program's
    // language when asked (the file is read before the translation is
    // installed); empty when nothing did. The one that opened the file
    // says it, and one that dropped a value.
    QString Warning() const { return m_warning ? m_warning() : QString(); }

    // The value kept under `key`, or `fallback` when there is none.
    QVariant Value(const QString& key, const QVariant& fallback = {}) const;
    void SetValue(const QString& key, const QVariant& value);
    // No value under `key` any more: its default again.
    void Remove(const QString& key);
    // A value kept as "true" or "false"; `fallback` for anything else.
    bool Flag(const QString& key, bool fallback) const;
    // The keys directly in `group`.
    QStringList Keys(const QString& group) const;
    // `group` replaced by `values` (keys relative to it) in one write.
    void ReplaceGroup(const QString& group, const QVariantMap& values);
    // A kept value that turned out not to read back (a setup that is no
    // longer valid): the file is copied aside as a damaged one, for what it
    // held, and only that value is dropped; Warning() says so.
    void DropUnreadable(const QString& key, const QString& why);

    // Writes what waits now, without waiting for the quiet moment; false
    // when it could not be written (and that is said).
    bool Write();
    // Besides standard error, a write that fails is said to `say` while
    // `context` lives (the window, its status line).
    void SayWriteFailures(QObject* context, std::function<void(const QString&)> say);

    // The folder of the last file of each kind (see Shell::FileRequest).
    QString LastFolder(const QString& kind) const override;
    void KeepFolder(const QString& kind, const QString& folder) override;

    // --reset-settings: the file, and the network ports' file of earlier
    // versions, moved aside as "<file>.reset-<date>-<time>" so that the run
    // starts from the defaults and nothing kept is lost; neither is opened.
    // The names they went to; false, with `error`, when one could not be
    // moved.
    static bool Reset(QStringList* movedTo, QString* error);
    // Moves the file at `path` to "<path>.<what>-<date>-<time>", a name
    // nothing has yet; that name, or an empty text (with `error`) when it
    // could not be moved.
    static QString MoveAside(const QString& path, const QString& what, QString* error = nullptr);
    // The network ports' own file of earlier versions,
    // $XDG_CONFIG_HOME/korvant/network-ports.ini.
    static QString EarlierNetworkPortsFile();

private:
    std::shared_ptr<SettingsStore> m_store;
    std::function<QString()> m_warning;
};
