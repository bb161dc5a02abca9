// korvant-cli: the drive dialogues from scripts and production lines, on
// several drives at once, with no window.

#include "cli/CliRequest.h"
#include "cli/DriveJob.h"
#include "cli/PortListing.h"
#include "cli/ProgressPrinter.h"
#include "cli/StandardOutput.h"
#include "cli/TextTable.h"
#include "platform/Language.h"
#include "platform/ProgramTranslation.h"
#include "serial/ExclusiveAccess.h"
#include "serial/NetworkOptions.h"
#include "serial/PortMap.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(CliMain)
};

// Set in the signal handler and handed to the jobs by reference, on their own threads: hence
// atomic, and at file scope, where the handler can reach it.
std::atomic<bool> g_stop{false};

// The first SIGINT, SIGTERM or SIGHUP stops every drive's dialogue at its
// next step; a second one ends the program at once, as the signal does, but
// first takes every port out of exclusive mode: the other side of a
// pseudo-terminal keeps the device open, and the mode would outlive the run.
void OnStopSignal(int signal)
{
    if (!g_stop.exchange(true))
        return;
    ReleaseEveryExclusiveHold();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::terminate_handler g_terminate = nullptr;

// An exception nobody caught (memory that ran out) ends the tool as before,
// but no port is left in exclusive mode.
void OnTerminate()
{
    ReleaseEveryExclusiveHold();
    g_terminate();
}

// A hang-up ignored from the start stays ignored (nohup).
void CatchStopSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        if (signal == SIGHUP && sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            continue;
        action.sa_handler = OnStopSignal;
        action.sa_flags = 0;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

StandardOutput& Output()
{
    static StandardOutput output;
    return output;
}

void Print(std::FILE* out, const QString& text)
{
    std::fputs(text.toUtf8().constData(), out);
}

bool PrintOut(const QString& text)
{
    return Output().Write(text.toUtf8());
}

// A record is one line, written whole or not at all.
void PrintJson(const QJsonObject& object)
{
    Output().Write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
}

// The run's exit status once standard output has had its last write: a
// write that failed is said, and ends the run as a failed output unless it
// is `excused`.
int WithOutput(int status, bool excused = false)
{
    const int error = Output().Error();
    if (error == 0 || excused)
        return status;
    Print(stderr, Words::tr("korvant-cli: 無法寫入標準輸出：%1\n").arg(QString::fromLocal8Bit(std::strerror(error))));
    return std::max(status, exitcode::kOutputFailed);
}

// An answer that is all the run prints (--help, --version).
int PrintAnswer(const QString& text)
{
    PrintOut(text);
    return WithOutput(exitcode::kDone);
}

// When the run began, for the records of a run that ends before any job.
struct RunStart {
    QDateTime wall = QDateTime::currentDateTime();
    std::chrono::steady_clock::time_point steady = std::chrono::steady_clock::now();

    // A record that ends now with `code`.
    PortReport Ended(OutcomeCode code, const QString& outcome) const
    {
        PortReport report;
        report.started = wall;
        report.ended = QDateTime::currentDateTime();
        report.durationMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - steady).count();
        report.End(code, outcome);
        return report;
    }
};

// A command line that cannot run: its record too for a script with --json.
int Usage(const QString& message, bool json, const RunStart& start, const RunContext& run)
{
    Print(stderr, Words::tr("korvant-cli: %1\n用法：korvant-cli --help\n").arg(message));
    if (json)
        PrintJson(RecordJson(start.Ended(OutcomeCode::Usage, message), run));
    return WithOutput(exitcode::kUsage);
}

// The terminal's size as standard error sees it: columns, rows.
std::pair<int, int> TerminalSize()
{
    winsize size {};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        return {80, 24};
    return {size.ws_col, size.ws_row};
}

int ListPortsCommand(const CliRequest& request)
{
    const QList<ListedPort> ports = ListPorts(PortMap::Current());
    if (request.json) {
        for (const ListedPort& port : ports)
            PrintJson(port.ToJson());
    } else if (ports.isEmpty()) {
        Print(stderr, Words::tr("沒有找到通訊埠\n"));
    } else {
        PrintOut(PortTable(ports));
    }
    return WithOutput(exitcode::kDone);
}

// A poll's and a log's lines are what they print as they go: no drive's
// dialogue to follow there.
bool Streams(const CliRequest& request)
{
    return request.command == CliCommand::ModbusPoll || request.command == CliCommand::Log;
}

// What each port's command found, then a table of how each ended; with
// several ports a heading names the port above what it found.
void PrintReports(const CliRequest& request, const RunContext& run, const std::vector<PortReport>& reports)
{
    if (request.json || request.pollJson) {
        for (const PortReport& report : reports)
            PrintJson(RecordJson(report, run));
        return;
    }
    // A poll's rows and a log's are the output; what they came to stays out of them.
    const bool aside = Streams(request);
    const auto print = [aside](const QString& text) { aside ? Print(stderr, text) : void(PrintOut(text)); };
    QList<QStringList> rows{{Words::tr("埠"), Words::tr("裝置"), Words::tr("結束碼"), Words::tr("結果")}};
    for (const PortReport& report : reports) {
        if (!report.lines.isEmpty()) {
            if (reports.size() > 1)
                print(QStringLiteral("== %1 ==\n").arg(report.port));
            for (const QString& line : report.lines)
                print(line.endsWith(u'\n') ? line : line + u'\n');
        }
        rows << QStringList{report.port, report.device, QString::number(report.ExitCode()), report.outcome};
    }
    print(TextTable(rows));
}

// The command on every port at once, a thread each; their records.
std::vector<PortReport> RunJobs(const CliRequest& request, const std::vector<PortTarget>& targets,
                                const QStringList& names)
{
    const auto [columns, rows] = TerminalSize();
    const ProgressMode mode = ChooseProgressMode(request.quiet || Streams(request), ::isatty(STDERR_FILENO) == 1,
                                                 qsizetype(targets.size()), rows);
    ProgressPrinter progress(stderr, mode, names, columns);
    std::vector<PortReport> reports(targets.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        threads.emplace_back([&, i] {
            const QString name = targets[i].name;
            const DriveJob job{request,
                               request.ports[qsizetype(i)],
                               targets[i],
                               int(i + 1),
                               g_stop,
                               [&progress, name](const ProgressStep& step) { progress.Show(name, step); },
                               [&progress, name](const QString& text) { progress.Say(name, text); },
                               [](const QString& line) { return PrintOut(line + u'\n'); }};
            reports[i] = job.Run();
            progress.End(name, CodeName(reports[i].code));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    return reports;
}

// The records printed; the exit status, the worst of them.
int EndRun(const CliRequest& request, const RunContext& run, const std::vector<PortReport>& reports)
{
    // A network server that left settings unconfirmed is told on the side,
    // so that what the drive said stays alone on standard output.
    for (const PortReport& report : reports) {
        if (const QString note = report.json.value(QStringLiteral("unconfirmed")).toString(); !note.isEmpty())
            Print(stderr, Words::tr("korvant-cli: %1：%2\n").arg(report.port, note));
    }
    PrintReports(request, run, reports);
    int worst = exitcode::kDone;
    for (const PortReport& report : reports)
        worst = std::max(worst, report.ExitCode());
    // With 2>&1 into a pipe the results go the way of the progress: a reader
    // that took what it wanted and left stops both, and the outcome of the
    // drives' dialogues stands. A poll's or a log's rows are its output.
    const bool progressReaderLeft = Output().Error() == EPIPE && SameStream(STDOUT_FILENO, STDERR_FILENO);
    return WithOutput(worst, progressReaderLeft && !Streams(request));
}

}  // namespace

int main(int argc, char** argv)
{
    HoldClosedStandardDescriptors();
    // A reader that left is a failed write, said and in the exit status;
    // progress to it stops, and the drive's dialogue goes on to its end.
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file size limit a write of a saved block or a backup fails with
    // EFBIG, which the tool reports, instead of ending it mid-dialogue.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication application(argc, argv);
    // The program's traces are for finding faults, not for a production
    // line's log; QT_LOGGING_RULES=korvant.debug.debug=true brings them back.
    QLoggingCategory::setFilterRules(QStringLiteral("korvant.debug.debug=false"));
    // Its words in the language the environment asks for; the window's
    // choice in its menu is the window's own.
    InstallProgramTranslation(LanguageFromEnvironment(), TranslationFolders(QCoreApplication::applicationDirPath()));

    const RunStart start;
    const QStringList arguments = application.arguments().mid(1);
    const CliParse parse = ParseCli(arguments);
    if (parse.outcome == CliParse::Outcome::Help || parse.outcome == CliParse::Outcome::Version)
        return PrintAnswer(parse.message);
    if (parse.outcome == CliParse::Outcome::Usage)
        return Usage(parse.message, parse.json, start, {{}, arguments});
    const CliRequest& request = parse.request;
    const RunContext run{CommandName(request.command), arguments};

    QStringList rejected;
    PortMap::Current() = PortMap::FromSettings(qEnvironmentVariable("KORVANT_PORTS"), {}, &rejected);
    for (const QString& entry : rejected)
        Print(stderr, Words::tr("korvant-cli: KORVANT_PORTS: 略過 %1（不是 COM<n>=<裝置>）\n").arg(entry));
    if (request.command == CliCommand::Ports)
        return ListPortsCommand(request);

    std::vector<PortTarget> targets;
    QStringList names;
    QStringList devices;
    for (const QString& given : request.ports) {
        QString error;
        const std::optional<PortTarget> target = ResolvePort(given, PortMap::Current(), &error);
        if (!target) {
            Print(stderr, QStringLiteral("korvant-cli: %1\n").arg(error));
            if (request.json) {
                PortReport report = start.Ended(OutcomeCode::RefusedPort, error);
                report.given = report.port = given;
                PrintJson(RecordJson(report, run));
            }
            return WithOutput(exitcode::kNotOpened);
        }
        if (names.contains(target->name) && request.file.contains(QStringLiteral("{port}")))
            return Usage(Words::tr("兩個埠都叫 %1：FILE 的 {port} 分不出它們").arg(target->name), request.json, start,
                         run);
        names << target->name;
        devices << target->device;
        targets.push_back(*target);
    }
    // Two jobs on one device would find it held by each other.
    if (const auto same = SameDevice(targets)) {
        const PortTarget& first = targets[same->first];
        const PortTarget& second = targets[same->second];
        return Usage(Words::tr("--port %1（%2）與 --port %3（%4）是同一個裝置")
                         .arg(request.ports[qsizetype(same->first)], first.device,
                              request.ports[qsizetype(same->second)], second.device),
                     request.json, start, run);
    }

    // The jobs share one map of their own: COM<i> is the i-th port given.
    PortMap::Current() = PortMap::FromPaths(devices);
    network::SetConnectTimeout(std::chrono::seconds(request.connectTimeoutSeconds));

    CatchStopSignals();
    g_terminate = std::set_terminate(OnTerminate);
    return EndRun(request, run, RunJobs(request, targets, names));
}
