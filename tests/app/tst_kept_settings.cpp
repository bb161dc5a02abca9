#include "app/CEditStrHex.h"
#include "app/CPELRIXDlg.h"
#include "app/CPlotDlg.h"
#include "app/CReceiveView.h"
#include "app/NetworkPortStore.h"
#include "app/ProgramSettings.h"
#include "platform/ComboList.h"
#include "platform/TemplateBuilder.h"
#include "resources/ControlIds.h"
#include "serial/PortMap.h"

#include "FakeShell.h"
#include "FileSizeLimit.h"
#include "PtyPeer.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <QScopeGuard>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ids::mainwin;

namespace {

// Every setting of the window the user can change, as it stands: what a
// restart must bring back, and what a first run must show as today's.
QStringList Snapshot(CPELRIXDlg& window)
{
    QStringList shown;
    for (int id : {kPortList, kBaudList, kDataBitsList, kStopBitsList, kParityList, kFlowList})
        shown << QStringLiteral("%1=%2").arg(id).arg(Control<QComboBox>(&window, id)->currentText());
    for (int id : {kReceiveHex, kSendHex})
        shown << QStringLiteral("%1=%2").arg(id).arg(Control<QRadioButton>(&window, id)->isChecked());
    for (int id : {kSendOnEnter, kAutoReconnect})
        shown << QStringLiteral("%1=%2").arg(id).arg(Control<QCheckBox>(&window, id)->isChecked());
    shown << QStringLiteral("period=") + Control<QLineEdit>(&window, kAutoSendPeriod)->text();
    shown << QStringLiteral("crc enabled=%1").arg(Control(&window, kAddCrc)->isEnabled());
    shown << QStringLiteral("stamps=%1").arg(window.findChild<QAction*>(QStringLiteral("32910"))->isChecked());
    shown << QStringLiteral("view limit=%1").arg(window.ReceiveView().Limit());
    shown << QStringLiteral("hex view=%1").arg(window.ReceiveView().HexDisplay());
    const QRect geometry = window.geometry();
    shown << QStringLiteral("geometry=%1,%2 %3x%4").arg(geometry.x()).arg(geometry.y()).arg(geometry.width()).arg(geometry.height());
    return shown;
}

// Answers the next number box with `value`.
void AnswerNumberBox(int value)
{
    QTimer::singleShot(0, [value] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        QVERIFY(box);
        box->setIntValue(value);
        box->accept();
    });
}

void Choose(CPELRIXDlg& window, int id, const QString& text)
{
    auto* list = Control<QComboBox>(&window, id);
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
}

void Trigger(CPELRIXDlg& window, int command)
{
    window.findChild<QAction*>(QString::number(command))->trigger();
}

CPlotDlg* OpenPlot(CPELRIXDlg& window)
{
    Trigger(window, 32931);
    return window.findChild<CPlotDlg*>();
}

// Counts the times the file at `path` is written, as Qt writes settings: a
// new file, written whole, put in its place.
class WriteCounter {
public:
    explicit WriteCounter(const QString& path) : m_name(QFile::encodeName(QFileInfo(path).fileName()))
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(path).path()).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~WriteCounter() { ::close(m_fd); }
    WriteCounter(const WriteCounter&) = delete;
    WriteCounter& operator=(const WriteCounter&) = delete;

    int Count()
    {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && QByteArray(event->name) == m_name)
                    ++m_count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_count;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_count = 0;
};

// What this process writes to its standard error while it lives.
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    QString Text()
    {
        std::fflush(stderr);
        return QString::fromLocal8Bit(ReadTestFile(m_file.fileName()));
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

bool Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// What kind of thing is at `path` (S_IFREG, S_IFIFO, ...), a link not followed.
mode_t FileKind(const QString& path)
{
    struct stat entry {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_mode & S_IFMT : 0;
}

}  // namespace

class TestKeptSettings : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> m_config;
    std::unique_ptr<PtyPeer> m_com1, m_com2;

    QString FilePath() const { return ProgramSettings::FileName(); }

    // A window of the program as it starts: settings restored, kept again
    // when it ends; shown, as the program shows it, so that it has its place
    // on the screen. Without settings, a window that keeps nothing.
    static std::unique_ptr<CPELRIXDlg> Start(ProgramSettings* settings)
    {
        auto window = std::make_unique<CPELRIXDlg>();
        if (settings)
            window->KeepSettingsIn(*settings);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("the window was not shown");
        return window;
    }

private slots:
    void initTestCase()
    {
        // Settings of the program's kind: an organization's name, as the program has.
        QCoreApplication::setOrganizationName(QStringLiteral("korvant-tests"));
        m_com1 = std::make_unique<PtyPeer>();
        m_com2 = std::make_unique<PtyPeer>();
    }

    // Each test starts from no settings at all.
    void init()
    {
        m_config.emplace();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
        PortMap::Current() = PortMap::FromSettings(
            QStringLiteral("COM1=%1;COM2=%2").arg(m_com1->SlavePath(), m_com2->SlavePath()), {}, nullptr);
    }

    // A first run looks exactly as a window that keeps nothing, and writes
    // no file until it ends.
    void firstRunLooksAsToday()
    {
        const auto plain = Start(nullptr);
        ProgramSettings settings;
        const auto window = Start(&settings);
        QCOMPARE(Snapshot(*window), Snapshot(*plain));
        QCOMPARE(settings.Warning(), QString());
        QCOMPARE(Control<QLabel>(window.get(), kStatus)->text(), Control<QLabel>(plain.get(), kStatus)->text());
        QVERIFY(!QFileInfo::exists(FilePath()));
    }

    // Every setting changed in one run comes back in the next, the plot's
    // and the view's limit (kept once chosen) included.
    void everySettingComesBack()
    {
        QStringList changed;
        {
            ProgramSettings settings;
            const auto window = Start(&settings);
            CPELRIXDlg& w = *window;
            Choose(w, kPortList, QStringLiteral("COM2"));
            Choose(w, kBaudList, QStringLiteral("115200"));
            Choose(w, kDataBitsList, QStringLiteral("7"));
            Choose(w, kStopBitsList, QStringLiteral("2"));
            Choose(w, kParityList, QStringLiteral("Even"));
            Choose(w, kFlowList, QStringLiteral("硬體"));
            Control<QCheckBox>(&w, kAutoReconnect)->click();
            Control<QRadioButton>(&w, kReceiveHex)->click();
            Control<QRadioButton>(&w, kSendHex)->click();
            Control<QLineEdit>(&w, kAutoSendPeriod)->setText(QStringLiteral("250"));
            Control<QCheckBox>(&w, kSendOnEnter)->click();
            Trigger(w, 32910);  // 顯示時間戳記
            AnswerNumberBox(8);
            Trigger(w, 32942);  // 接收區上限…
            w.setGeometry(QRect(QPoint(70, 50), w.size() + QSize(120, 80)));

            CPlotDlg* plot = OpenPlot(w);
            auto* span = plot->findChild<QLineEdit*>(QStringLiteral("span"));
            span->setText(QStringLiteral("30"));
            emit span->editingFinished();
            auto* level = plot->findChild<QLineEdit*>(QStringLiteral("triggerLevel"));
            level->setText(QStringLiteral("2500"));
            emit level->editingFinished();
            auto* edge = plot->findChild<QComboBox*>(QStringLiteral("triggerEdge"));
            edge->setCurrentIndex(1);
            emit edge->activated(1);

            changed = Snapshot(w);
            Trigger(w, 32772);  // 離開
        }
        ProgramSettings settings;
        const auto window = Start(&settings);
        QCOMPARE(Snapshot(*window), changed);
        const QStringList defaults = Snapshot(*Start(nullptr));
        for (int i = 0; i < changed.size(); ++i)
            QVERIFY2(changed[i] != defaults[i], qPrintable(changed[i]));
        QCOMPARE(window->ReceiveView().Limit(), qint64(8) << 20);
        QVERIFY(window->SendBox().HexInput());
        CPlotDlg* plot = OpenPlot(*window);
        QCOMPARE(plot->findChild<QLineEdit*>(QStringLiteral("span"))->text(), QStringLiteral("30"));
        QCOMPARE(plot->findChild<QLineEdit*>(QStringLiteral("triggerLevel"))->text(), QStringLiteral("2500"));
        QCOMPARE(plot->findChild<QComboBox*>(QStringLiteral("triggerEdge"))->currentIndex(), 1);
    }

    // A port not plugged in at the next start leaves the list's own choice;
    // one not listed at the end leaves the one kept.
    void aPortNotThereIsPassedOver()
    {
        {
            ProgramSettings settings;
            const auto window = Start(&settings);
            Choose(*window, kPortList, QStringLiteral("COM2"));
            Trigger(*window, 32772);
        }
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=") + m_com1->SlavePath(), {}, nullptr);
        {
            ProgramSettings settings;
            const auto window = Start(&settings);
            QCOMPARE(Control<QComboBox>(window.get(), kPortList)->currentText(), QStringLiteral("COM1"));
            Trigger(*window, 32772);
        }
        QCOMPARE(ProgramSettings().Value(QStringLiteral("comPort/port")).toString(), QStringLiteral("COM1"));
        PortMap::Current() = PortMap::FromSettings(QStringLiteral("COM1=/dev/ttyKorvantMissing"), {}, nullptr);
        {
            ProgramSettings settings;
            const auto window = Start(&settings);
            QCOMPARE(Control<QComboBox>(window.get(), kPortList)->count(), 0);
            Trigger(*window, 32772);
        }
        QCOMPARE(ProgramSettings().Value(QStringLiteral("comPort/port")).toString(), QStringLiteral("COM1"));
    }

    // A file that cannot be read is set aside whole, with a word in the
    // status line, and the window starts from the defaults and keeps its
    // settings anew; values that are not the controls' own are passed over
    // one by one, and the file stays.
    void damagedSettingsAreSetAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("not a settings file") << QByteArray("[comPort\n\x01\xff\xfe garbage\n") << false << true;
        QTest::newRow("a folder in its place") << QByteArray() << true << true;
        QTest::newRow("larger than the program writes")
            << "[comPort]\nbaud=38400\n[padding]\n" + QByteArray("x=") + QByteArray(1 << 20, 'x') + "\n" << false << true;
        QTest::newRow("values the controls do not take")
            << QByteArray("[comPort]\nport=COM9\nbaud=12345\ndataBits=abc\nstopBits=\nparity=Q\nflowControl=7\n"
                          "autoReconnect=maybe\n[terminal]\nreceiveHex=1\nsendHex=yes\nautoSendPeriod=1e3\n"
                          "sendOnEnter=0\ntimestamps=on\nviewLimitMb=0\n[window]\ngeometry=@ByteArray(\\x1\\x2)\n"
                          "[plot]\nspan=-4\ntriggerEdge=9\n")
            << false << false;
    }
    void damagedSettingsAreSetAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        QFETCH(bool, setAside);
        const QString path = FilePath();
        QVERIFY(QDir().mkpath(folder ? path : QFileInfo(path).path()));
        if (!folder) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QStringList defaults = Snapshot(*Start(nullptr));
        QStringList kept;
        {
            ProgramSettings settings;
            const auto window = Start(&settings);
            QCOMPARE(Snapshot(*window), defaults);
            const QString status = Control(window.get(), kStatus)->toolTip() + Control<QLabel>(window.get(), kStatus)->text();
            const QStringList aside =
                QFileInfo(path).dir().entryList({QFileInfo(path).fileName() + QStringLiteral(".damaged-*")},
                                                QDir::AllEntries | QDir::NoDotAndDotDot);
            QCOMPARE(aside.size(), setAside ? 1 : 0);
            if (setAside) {
                QVERIFY2(settings.Warning().contains(QFileInfo(path).dir().filePath(aside.first())), qPrintable(settings.Warning()));
                QVERIFY2(status.contains(QStringLiteral("無法讀取")), qPrintable(status));
                if (!folder)
                    QCOMPARE(ReadTestFile(QFileInfo(path).dir().filePath(aside.first())), content);
            } else {
                QCOMPARE(settings.Warning(), QString());
            }
            CPlotDlg* plot = OpenPlot(*window);
            QCOMPARE(plot->findChild<QLineEdit*>(QStringLiteral("span"))->text(), QStringLiteral("10"));
            QCOMPARE(plot->findChild<QComboBox*>(QStringLiteral("triggerEdge"))->currentIndex(), 0);
            Choose(*window, kBaudList, QStringLiteral("38400"));
            kept = Snapshot(*window);
            Trigger(*window, 32772);
        }
        ProgramSettings settings;
        QCOMPARE(settings.Warning(), QString());
        QCOMPARE(Snapshot(*Start(&settings)), kept);
    }

    // --reset-settings: the next run starts from the defaults; what was kept
    // is moved aside whole, the network ports' file of earlier versions too.
    void resetStartsFromTheDefaults()
    {
        {
            ProgramSettings settings;
            const auto window = Start(&settings);
            Choose(*window, kBaudList, QStringLiteral("19200"));
            Trigger(*window, 32772);
        }
        const QByteArray before = ReadTestFile(FilePath());
        QVERIFY(before.contains("19200"));
        const QString earlier = ProgramSettings::EarlierNetworkPortsFile();
        QVERIFY(QDir().mkpath(QFileInfo(earlier).path()));
        QFile(earlier).open(QIODevice::WriteOnly);

        QStringList movedTo;
        QString error;
        QVERIFY(ProgramSettings::Reset(&movedTo, &error));
        QCOMPARE(movedTo.size(), 2);
        QVERIFY(movedTo[0].startsWith(FilePath() + QStringLiteral(".reset-")));
        QCOMPARE(ReadTestFile(movedTo[0]), before);
        QVERIFY(movedTo[1].startsWith(earlier + QStringLiteral(".reset-")));
        QVERIFY(!QFileInfo::exists(earlier));

        const QStringList defaults = Snapshot(*Start(nullptr));
        ProgramSettings settings;
        QCOMPARE(Snapshot(*Start(&settings)), defaults);
        movedTo.clear();
        QVERIFY(ProgramSettings::Reset(&movedTo, &error));
        QCOMPARE(movedTo, QStringList());  // nothing kept, nothing moved
    }

    // Each kind of file starts its dialog where the last of its kind was
    // chosen, in this run and the next; a folder gone since starts it where
    // it always did, and a dialog cancelled keeps the folder it had.
    void eachKindOfFileKeepsItsFolder()
    {
        QTemporaryDir files;
        QVERIFY(QDir(files.path()).mkpath(QStringLiteral("captures")));
        const QString captures = files.filePath(QStringLiteral("captures"));
        FakeShell shell;
        {
            ProgramSettings settings;
            Shell::KeepFoldersIn(&settings);
            const auto window = Start(&settings);
            shell.chosenFile = captures + QStringLiteral("/first.txt");
            Trigger(*window, 32773);  // 接收資料
            shell.chosenFile.clear();
            Trigger(*window, 32774);  // 傳送資料: a capture too, cancelled
            Trigger(*window, 32920);  // 開始記錄…: another kind
            Shell::KeepFoldersIn(nullptr);
        }
        ProgramSettings settings;
        Shell::KeepFoldersIn(&settings);
        const auto window = Start(&settings);
        Trigger(*window, 32773);
        QDir(captures).removeRecursively();
        Trigger(*window, 32773);
        Shell::KeepFoldersIn(nullptr);
        QCOMPARE(shell.requests.size(), 5);
        const QStringList expected{QString(), captures, QString(), captures, QString()};
        for (int i = 0; i < shell.requests.size(); ++i)
            QCOMPARE(shell.requests[i].startFolder, expected[i]);
        QCOMPARE(shell.requests[2].kind, QStringLiteral("sessionLog"));
        QCOMPARE(shell.requests[3].proposedName, QStringLiteral("Receive.txt"));
    }

    // The program itself: --reset-settings moves the file kept so far
    // aside and says where, a file it cannot read is moved aside and said,
    // and either way the window comes up.
    //
    // A named pipe is never opened in place of a file (nobody would ever
    // write to it, and the start would wait for good): one in the settings
    // file's place is set aside as a damaged file is, and one where Qt
    // keeps the organization's own settings, which the program never
    // wrote, is not read at all.
    void theProgramStartsAfresh_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("organizationPipe");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("aside");
        const QStringList reset{QStringLiteral("--reset-settings")};
        const QString resetSaid = QStringLiteral("Settings kept so far moved to ");
        QTest::newRow("--reset-settings") << reset << QByteArray("[comPort]\nbaud=19200\n") << false << resetSaid
                                          << QStringLiteral(".reset-");
        QTest::newRow("a damaged file") << QStringList{} << QByteArray("[comPort\n\xff\x01\n") << false
                                        << QStringLiteral("無法讀取") << QStringLiteral(".damaged-");
        QTest::newRow("a named pipe in its place") << QStringList{} << QByteArray() << false << QStringLiteral("不是一般檔案")
                                                   << QStringLiteral(".damaged-");
        QTest::newRow("--reset-settings, a named pipe in its place") << reset << QByteArray() << false << resetSaid
                                                                     << QStringLiteral(".reset-");
        QTest::newRow("--reset-settings, a named pipe beside it")
            << reset << QByteArray("[comPort]\nbaud=19200\n") << true << resetSaid << QStringLiteral(".reset-");
    }
    void theProgramStartsAfresh()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, content);
        QFETCH(bool, organizationPipe);
        QFETCH(QString, said);
        QFETCH(QString, aside);
        const QString folder = m_config->filePath(QStringLiteral("本機 AppWizard 所產生的應用程式"));
        const QString path = folder + QStringLiteral("/KORVANT設定器.conf");
        QVERIFY(QDir().mkpath(folder));
        if (content.isEmpty()) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        if (organizationPipe)
            QCOMPARE(::mkfifo(QFile::encodeName(folder + QStringLiteral(".conf")).constData(), 0600), 0);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config->path());
        environment.insert(QStringLiteral("KORVANT_PORTS"), QStringLiteral("COM1=") + m_com1->SlavePath());
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("korvant.debug.debug=true"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KORVANT_CONFIGURATOR), QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} + arguments);
        QString errors;
        QTRY_VERIFY2_WITH_TIMEOUT((errors += QString::fromUtf8(program.readAllStandardError())).contains(said),
                                  qPrintable(errors), 20'000);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished();
        const QStringList moved =
            QDir(folder).entryList({QStringLiteral("KORVANT設定器.conf") + aside + QLatin1Char('*')}, QDir::AllEntries | QDir::System);
        QCOMPARE(moved.size(), 1);
        if (content.isEmpty())
            QCOMPARE(FileKind(QDir(folder).filePath(moved.first())), mode_t(S_IFIFO));
        else
            QCOMPARE(ReadTestFile(QDir(folder).filePath(moved.first())), content);
        QVERIFY2(errors.contains(moved.first()), qPrintable(errors));
        QVERIFY(!QFileInfo::exists(path));  // killed: nothing written since
    }

    // The values a run keeps are written together, once nothing has changed
    // for a moment and once more at its end, never one write a value.
    void valuesAreWrittenTogether()
    {
        QVERIFY(QDir().mkpath(QFileInfo(FilePath()).path()));
        WriteCounter writes(FilePath());
        {
            ProgramSettings settings;
            const auto window = Start(&settings);
            CPlotDlg* plot = OpenPlot(*window);
            auto* span = plot->findChild<QLineEdit*>(QStringLiteral("span"));
            span->setText(QStringLiteral("30"));
            emit span->editingFinished();
            auto* level = plot->findChild<QLineEdit*>(QStringLiteral("triggerLevel"));
            level->setText(QStringLiteral("2500"));
            emit level->editingFinished();
            QCOMPARE(writes.Count(), 0);
            QTRY_COMPARE(writes.Count(), 1);
            Choose(*window, kBaudList, QStringLiteral("115200"));
            Trigger(*window, 32772);  // 離開: every value of the window kept again
            QCOMPARE(writes.Count(), 1);
        }
        QCOMPARE(writes.Count(), 2);
        const QByteArray file = ReadTestFile(FilePath());
        QVERIFY2(file.contains("baud=115200") && file.contains("span=30") && file.contains("triggerLevel=2500"),
                 file.constData());
    }

    // Settings that cannot be written are said, on the status line and on
    // standard error, and wait for the next write, which takes them once
    // the file can be written again.
    void settingsThatCannotBeWrittenAreSaid_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("an immutable file") << false;
        QTest::newRow("a full disk") << true;
    }
    void settingsThatCannotBeWrittenAreSaid()
    {
        QFETCH(bool, fullDisk);
        const QString folder = QFileInfo(FilePath()).path();
        QVERIFY(QDir().mkpath(folder));
        // A small disk of its own when this run may mount one; a file size
        // limit stands in for it otherwise.
        const bool mounted = fullDisk && Run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                       QStringLiteral("-o"), QStringLiteral("size=64k"),
                                                                       QStringLiteral("tmpfs"), folder});
        const auto unmount = qScopeGuard([&] {
            if (mounted)
                Run(QStringLiteral("umount"), {QStringLiteral("-l"), folder});
        });
        ProgramSettings().SetValue(QStringLiteral("comPort/baud"), QStringLiteral("19200"));
        const QString filler = folder + QStringLiteral("/filler");
        std::optional<FileSizeLimit> limit;
        int reason = EFBIG;
        if (mounted) {
            QFile fill(filler);
            QVERIFY(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            while (fill.write(QByteArray(1024, 'f')) == 1024) {
            }
            reason = ENOSPC;
        } else if (fullDisk) {
            limit.emplace(16);
        } else {
            if (!Run(QStringLiteral("chattr"), {QStringLiteral("+i"), FilePath()}))
                QSKIP("an immutable file takes root and a file system that keeps the attribute");
            reason = EPERM;
        }
        const auto mutableAgain = qScopeGuard([&] { Run(QStringLiteral("chattr"), {QStringLiteral("-i"), FilePath()}); });
        const QString said =
            QStringLiteral("設定無法寫入 %1：%2").arg(FilePath(), QString::fromLocal8Bit(std::strerror(reason)));
        {
            ProgramSettings settings;
            const auto window = Start(&settings);
            Choose(*window, kBaudList, QStringLiteral("38400"));
            Trigger(*window, 32772);
            StandardErrorCapture errors;
            QVERIFY(!settings.Write());
            QCOMPARE(Control<QLabel>(window.get(), kStatus)->text(), said);
            QCOMPARE(errors.Text(), said + u'\n');
            QVERIFY(ReadTestFile(FilePath()).contains("baud=19200"));

            limit.reset();
            QFile::remove(filler);
            Run(QStringLiteral("chattr"), {QStringLiteral("-i"), FilePath()});
            QVERIFY(settings.Write());
        }
        QVERIFY(ReadTestFile(FilePath()).contains("baud=38400"));
    }

    // The network ports an earlier version kept in a file of their own are
    // taken into the program's settings once, and that file moved aside.
    void networkPortsOfEarlierVersionsAreTakenIn()
    {
        const QString earlier = ProgramSettings::EarlierNetworkPortsFile();
        QVERIFY(QDir().mkpath(QFileInfo(earlier).path()));
        {
            QFile file(earlier);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("connect-timeout-s=9\n[ports]\nCOM4=tcp://10.0.0.8:7000\n");
        }
        const NetworkPortStore::Saved expected{{{4, QStringLiteral("tcp://10.0.0.8:7000")}}, 9};
        QCOMPARE(NetworkPortStore::Load(), expected);
        QVERIFY(!QFileInfo::exists(earlier));
        const QStringList aside = QFileInfo(earlier).dir().entryList({QFileInfo(earlier).fileName() + QStringLiteral(".moved-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(NetworkPortStore::Load(), expected);
        QVERIFY(ReadTestFile(FilePath()).contains("tcp://10.0.0.8:7000"));
    }
};

KORVANT_TEST_MAIN(TestKeptSettings)
#include "tst_kept_settings.moc"
