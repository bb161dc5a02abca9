/*
 * Explains why a local serial device did not open, and passes network addresses on to the network
 * wording. DescribeOpenFailure sorts the errno into a kind and asks the system for the one fact
 * that kind needs: the device's group, its holders or its file type. WordOpenFailure then builds
 * the sentences from the stored facts without looking at the device again. Holders are found by
 * walking the process tree and comparing each process's open descriptors with the device. A lookup
 * that fails gives an empty result, for which the wording has a plainer sentence.
 */
#include "core/OpenFailure.h"

#include "core/NetworkFailure.h"
#include "serial/NetworkAddress.h"

#include "serial/LineSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(OpenFailure)
};

// The kind decides which extra fact is looked up later, so moving an errno to another kind changes
// the lookup as well as the sentence.
OpenFailureKind KindOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return OpenFailureKind::NoPermission;
    case EBUSY:
        return OpenFailureKind::HeldByOther;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return OpenFailureKind::Missing;
    case ENOTTY:
        return OpenFailureKind::NotATerminal;
    default:
        return OpenFailureKind::Other;
    }
}

QString SystemMessage(int error)
{
    char buffer[256];
    // The GNU form of strerror_r returns the text, which need not be in the buffer.
    return QString::fromLocal8Bit(::strerror_r(error, buffer, sizeof buffer));
}

// Runs a getgrgid_r-style lookup, with a larger buffer while the entry does
// not fit, and gives the entry's `name` field.
template <typename Entry, typename Lookup> QString LookUpName(Lookup lookup, char* Entry::*name)
{
    constexpr std::size_t kLargestBuffer = 1 << 20;
    std::vector<char> buffer(1024);
    Entry entry{};
    Entry* found = nullptr;
    int result = 0;
    // ERANGE means the entry did not fit. The buffer doubles from 1024 bytes up to 1 MiB, where
    // one last attempt is made; any other result ends the loop at once.
    while ((result = lookup(&entry, buffer.data(), buffer.size(), &found)) == ERANGE && buffer.size() < kLargestBuffer)
        buffer.resize(buffer.size() * 2);
    // A lookup can succeed and still find no entry, leaving `found` null, so both are checked. The
    // name points into the buffer and must be copied before the buffer goes.
    return result == 0 && found ? QString::fromLocal8Bit(found->*name) : QString();
}

// Gives the name of the group that owns the device, or nothing when the device cannot be examined
// or its group has no entry.
QString DeviceGroup(const QString& device)
{
    struct stat info {};
    if (::stat(QFile::encodeName(device).constData(), &info) != 0)
        return {};
    const auto lookup = [gid = info.st_gid](group* entry, char* buffer, std::size_t size, group** found) {
        return ::getgrgid_r(gid, entry, buffer, size, found);
    };
    return LookUpName(lookup, &group::gr_name);
}

// The account database first: the environment can name someone else (after su).
QString LoginName()
{
    const auto lookup = [uid = ::getuid()](passwd* entry, char* buffer, std::size_t size, passwd** found) {
        return ::getpwuid_r(uid, entry, buffer, size, found);
    };
    const QString name = LookUpName(lookup, &passwd::pw_name);
    // The environment is used only when the account has no entry, and may itself be empty; the
    // wording copes with that.
    return name.isEmpty() ? qEnvironmentVariable("USER") : name;
}

// The remedy's command is copied into a shell by the user: a name that is
// not plainly a word is quoted so that it stays one argument and runs nothing.
QString ShellWord(const QString& word)
{
    // Only ASCII letters, digits and three signs count as plain. An empty word does not, since it
    // would vanish from the command; it becomes a pair of quotes.
    const bool plain = !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
               c == u'-' || c == u'.';
    });
    if (plain)
        return word;
    QString quoted = word;
    // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QLatin1String("'\\''"));
    return u'\'' + quoted + u'\'';
}

unsigned FileType(const QString& path)
{
    struct stat info {};
    // Zero stands for a path that cannot be examined; FileTypeText has no case for it and gives
    // its general wording.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & S_IFMT) : 0;
}

QString FileTypeText(unsigned fileType)
{
    switch (fileType) {
    case S_IFREG:
        return Words::tr("一般檔案");
    case S_IFIFO:
        return Words::tr("具名管道");
    case S_IFCHR:
        return Words::tr("不是終端機的字元裝置");
    case S_IFDIR:
        return Words::tr("資料夾");
    case S_IFBLK:
        return Words::tr("區塊裝置");
    case S_IFSOCK:
        return Words::tr("通訊端");
    default:
        return Words::tr("不是終端機");
    }
}

QString HolderText(const DeviceHolder& holder)
{
    const QString pid = QString::number(holder.pid);
    // The name is empty when it could not be read; the pid alone still identifies the process.
    return holder.name.isEmpty() ? QStringLiteral("pid %1").arg(pid)
                                 : QStringLiteral("%1 (pid %2)").arg(holder.name, pid);
}

// A process may give itself any name, line breaks included; the reason stays one line.
QString PrintableName(QByteArrayView comm)
{
    QString name = QString::fromUtf8(comm);
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control)
            c = u'?';
    }
    return name;
}

// The pid a folder of the process tree is named after, or 0 when it is not a process's folder.
qint64 ProcessId(const char* name)
{
    const char* end = name + std::strlen(name);
    qint64 pid = 0;
    // The whole name must be a number above zero: "123" gives 123, while "12a" stops early, "self"
    // does not parse and "-5" is not positive, so these give 0.
    const auto [stop, error] = std::from_chars(name, end, pid);
    return error == std::errc() && stop == end && pid > 0 ? pid : 0;
}

struct DirCloser {
    void operator()(DIR* folder) const { ::closedir(folder); }
};
using Folder = std::unique_ptr<DIR, DirCloser>;

// Compares device numbers, not paths, so a device opened through a link or a second node still
// matches. The type must match too, because character and block devices number separately.
bool SameDevice(const struct stat& a, const struct stat& b)
{
    const auto type = a.st_mode & S_IFMT;
    return (type == S_IFCHR || type == S_IFBLK) && type == (b.st_mode & S_IFMT) && a.st_rdev == b.st_rdev;
}

// The index of a pseudo-terminal's device (the N of /dev/pts/N); -1 for
// any other device.
int PseudoTerminalIndex(const struct stat& device)
{
    constexpr unsigned kFirstMajor = 136; // the pseudo-terminals' devices, 8 majors of them
    const unsigned deviceMajor = major(device.st_rdev);
    if (!S_ISCHR(device.st_mode) || deviceMajor < kFirstMajor || deviceMajor >= kFirstMajor + 8)
        return -1;
    // Each major covers 256 terminals: major 137 with minor 4 is (137 - 136) * 256 + 4 = 260.
    return int((deviceMajor - kFirstMajor) * 256 + minor(device.st_rdev));
}

// Whether the descriptor is the master side of pseudo-terminal `index`: a
// descriptor of the multiplexer (/dev/ptmx) whose fdinfo names it.
bool IsMasterOf(int procFolder, const std::string& pid, const char* fd, const struct stat& info, int index)
{
    constexpr unsigned kMultiplexer = 5, kMultiplexerMinor = 2;
    // An index of -1 means the target is no pseudo-terminal. Testing this and the device numbers
    // first saves opening fdinfo for nearly all descriptors.
    if (index < 0 || !S_ISCHR(info.st_mode) || major(info.st_rdev) != kMultiplexer ||
        minor(info.st_rdev) != kMultiplexerMinor)
        return false;
    const int file = ::openat(procFolder, (pid + "/fdinfo/" + fd).c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char buffer[512];
    const ssize_t length = ::read(file, buffer, sizeof buffer);
    ::close(file);
    // The added line break lets the search below match the first line as well. A failed read has
    // length -1 and counts as empty.
    const QByteArray lines = '\n' + QByteArray(buffer, std::max<ssize_t>(length, 0));
    // The line breaks at both ends make the match exact: index 1 is not found in a line that says
    // 12.
    return lines.contains("\ntty-index:\t" + QByteArray::number(index) + '\n');
}

// What a process has open: the device, and, for a pseudo-terminal, its
// master side.
struct Held {
    bool device = false;
    bool master = false;
};

Held WhatIsHeld(int procFolder, const std::string& pid, const struct stat& device)
{
    // The paths are relative to the open process folder, so another root works the same way. A
    // process that is gone or may not be inspected counts as holding nothing.
    const int descriptors = ::openat(procFolder, (pid + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptors < 0)
        return {};
    // From here the folder owns the descriptor and closes it; only when fdopendir fails must it be
    // closed by hand. fstatat below uses the same descriptor, so the folder has to outlive the
    // loop.
    const Folder folder(::fdopendir(descriptors));
    if (!folder) {
        ::close(descriptors);
        return {};
    }
    const int index = PseudoTerminalIndex(device);
    Held held;
    while (const dirent* entry = ::readdir(folder.get())) {
        struct stat info {};
        // The entries are links, and flag 0 follows them to the open file itself. A descriptor
        // closed in the meantime fails here and is passed over.
        if (entry->d_name[0] == '.' || ::fstatat(descriptors, entry->d_name, &info, 0) != 0)
            continue;
        // The results add up over all descriptors, since a process can hold the device through one
        // and the master side through another.
        held.device = held.device || SameDevice(info, device);
        held.master = held.master || IsMasterOf(procFolder, pid, entry->d_name, info, index);
    }
    return held;
}

QString CommandName(int procFolder, const std::string& pid)
{
    const int file = ::openat(procFolder, (pid + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return {};
    char buffer[64];
    const ssize_t length = ::read(file, buffer, sizeof buffer);
    ::close(file);
    // A failed read becomes an empty name instead of a negative length. The kernel ends the name
    // with a line break, which is cut off before control characters are replaced, or it would turn
    // into a question mark.
    QByteArrayView comm(buffer, std::max<ssize_t>(length, 0));
    if (comm.endsWith('\n'))
        comm.chop(1);
    return PrintableName(comm);
}

}  // namespace

// The settings as the port lists name them.
QStringList LineSettingWords(const PortSettings& settings, unsigned refused)
{
    static const QHash<char, QString> parities{{'N', QStringLiteral("None")}, {'E', QStringLiteral("Even")},
                                               {'M', QStringLiteral("Mark")}, {'O', QStringLiteral("Odd")},
                                               {'S', QStringLiteral("Space")}};
    // This list is built on each call, so its translated word follows the current language; a
    // static one would keep the first. Its order matters, as flowControl is used as the index.
    const QStringList flows{QStringLiteral("None"), QStringLiteral("XOn\\XOff"), Words::tr("硬體")};
    QStringList words;
    if (refused & kLineSpeed)
        words << Words::tr("鮑率 %1").arg(settings.baud);
    if (refused & kLineDataBits)
        words << Words::tr("資料位元 %1").arg(settings.dataBits);
    // A parity letter without an entry is shown as the letter itself.
    if (refused & kLineParity)
        words << Words::tr("同位 %1").arg(parities.value(settings.parity, QString(QLatin1Char(settings.parity))));
    if (refused & kLineStopBits)
        words << Words::tr("停止位元 %1").arg(settings.stopBits);
    // An index outside the list gives an empty word, not a crash.
    if (refused & kLineFlowControl)
        words << Words::tr("流量控制 %1").arg(flows.value(settings.flowControl));
    if (refused & kLineDtr)
        words << QStringLiteral("DTR");
    if (refused & kLineRts)
        words << QStringLiteral("RTS");
    return words;
}

OpenFailure DescribeOpenFailure(int error, const QString& device, const ProtocolBreak& problem)
{
    // This comes before KindOf because network errors need their own sorting: a negative resolver
    // code would end up as Other here.
    if (LooksLikeNetworkAddress(device))
        return DescribeNetworkFailure(error, device, problem);
    OpenFailure failure;
    failure.kind = KindOf(error);
    failure.error = error;
    failure.device = device;
    // Each lookup runs only for the kind whose sentence uses it, so the walk over all processes
    // happens just for a busy device.
    if (failure.kind == OpenFailureKind::NoPermission)
        failure.group = DeviceGroup(device);
    else if (failure.kind == OpenFailureKind::HeldByOther)
        failure.holders = FindDeviceHolders(device);
    else if (failure.kind == OpenFailureKind::NotATerminal)
        failure.fileType = FileType(device);
    return WordOpenFailure(std::move(failure), LoginName());
}

OpenFailure DescribeRefusedSettings(const QString& device, const PortSettings& settings, unsigned refused)
{
    OpenFailure failure;
    failure.kind = OpenFailureKind::SettingsRefused;
    // No system call's error is passed in, so EINVAL is entered as the code; the sentence for this
    // kind does not show it.
    failure.error = EINVAL;
    failure.device = device;
    failure.settings = LineSettingWords(settings, refused);
    // The user name is left empty because only the sentence about permissions uses it.
    return WordOpenFailure(std::move(failure), {});
}

OpenFailure WordOpenFailure(OpenFailure failure, const QString& user)
{
    const QString device = failure.device.isEmpty() ? Words::tr("（未指定裝置）") : failure.device;
    switch (failure.kind) {
    case OpenFailureKind::NoPermission:
        // An empty group means the lookup failed, so the sentence leaves it out.
        if (failure.group.isEmpty()) {
            failure.reason = Words::tr("沒有權限開啟 %1").arg(device);
        } else {
            failure.reason = Words::tr("沒有權限開啟 %1（裝置屬於 %2 群組）").arg(device, failure.group);
        }
        // Joining the root group would hand the account far more than the
        // device; that call is the administrator's.
        if (failure.group.isEmpty() || failure.group == QLatin1String("root")) {
            failure.remedy = Words::tr("請系統管理員開放 %1 的讀寫權限給使用者 %2。")
                                 .arg(device, user.isEmpty() ? Words::tr("（目前的使用者）") : user);
        } else {
            // Without a known name, $USER goes in unquoted for the user's shell to expand; through
            // ShellWord it would be quoted and stay literal text.
            failure.remedy =
                Words::tr("請在終端機執行 sudo usermod -aG %1 %2，然後登出再登入，讓新的群組生效。")
                    .arg(ShellWord(failure.group), user.isEmpty() ? QStringLiteral("$USER") : ShellWord(user));
        }
        break;
    case OpenFailureKind::HeldByOther:
        // An empty list does not prove that nobody holds the device: processes of other users may
        // be closed to inspection. The advice then stays general.
        if (failure.holders.isEmpty()) {
            failure.reason = Words::tr("%1 正被其他程式使用").arg(device);
            failure.remedy =
                Words::tr("請關閉正在使用此連接埠的程式（例如終端機程式或本程式的另一個視窗），然後再試一次。");
        } else {
            QStringList holders;
            for (const DeviceHolder& holder : failure.holders)
                holders << HolderText(holder);
            const QString named = holders.join(Words::tr("、"));
            // Both values go in with one call, so a process name containing "%1" or "%2" is shown
            // as it is.
            failure.reason = Words::tr("%1 正被其他程式使用：%2").arg(device, named);
            failure.remedy = Words::tr("請關閉 %1，然後再試一次。").arg(named);
        }
        break;
    case OpenFailureKind::Missing:
        failure.reason = Words::tr("找不到裝置 %1，可能已拔除").arg(device);
        failure.remedy = Words::tr("請檢查傳輸線與 USB 轉換器是否接好，然後按「重整」。");
        break;
    case OpenFailureKind::NotATerminal:
        failure.reason = Words::tr("%1 不是序列埠：%2").arg(device, FileTypeText(failure.fileType));
        failure.remedy = Words::tr("請選擇序列埠的裝置，例如 /dev/ttyUSB0。");
        break;
    case OpenFailureKind::SettingsRefused:
        failure.reason = Words::tr("%1 不接受這些設定：%2").arg(device, failure.settings.join(Words::tr("、")));
        failure.remedy = Words::tr("請改用這個裝置支援的設定，然後再開啟。");
        break;
    case OpenFailureKind::Other:
        failure.reason = Words::tr("無法開啟 %1：%2（錯誤碼 %3）")
                             .arg(device, SystemMessage(failure.error), QString::number(failure.error));
        failure.remedy.clear();
        break;
    default:
        // The kinds not handled above are worded by the network side, which never calls back, so
        // the two cannot loop.
        return WordNetworkFailure(std::move(failure));
    }
    return failure;
}

QList<DeviceHolder> FindDeviceHolders(const QString& device, const QString& procRoot)
{
    struct stat target {};
    if (::stat(QFile::encodeName(device).constData(), &target) != 0)
        return {};
    const Folder processes(::opendir(QFile::encodeName(procRoot).constData()));
    if (!processes)
        return {};
    // The descriptor belongs to `processes` and is valid only while that lives; it must not be
    // closed separately.
    const int procFolder = ::dirfd(processes.get());
    QList<DeviceHolder> holders;
    while (const dirent* entry = ::readdir(processes.get())) {
        // The process tree also holds entries that are no processes, such as "self" or "meminfo";
        // they give 0 and are skipped.
        const qint64 pid = ProcessId(entry->d_name);
        const std::string name(entry->d_name);
        if (pid == 0)
            continue;
        // The other side of a pseudo-terminal (a drive's simulator, a network
        // bridge) keeps its device open too, and takes nothing from whoever opens it.
        if (const Held held = WhatIsHeld(procFolder, name, target); held.device && !held.master)
            holders.append({pid, CommandName(procFolder, name)});
    }
    // Folder order is not guaranteed, so sorting by pid keeps the message the same from one
    // attempt to the next.
    std::sort(holders.begin(), holders.end(),
              [](const DeviceHolder& a, const DeviceHolder& b) { return a.pid < b.pid; });
    return holders;
}
