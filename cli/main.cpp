// korvant-cli: the drive dialogues from scripts and production lines, on
// several drives at once, with no window.

#include "cli/CliRequest.h"
#include "cli/DriveJob.h"
#include "cli/PortListing.h"
#include "cli/ProgressPrinter.h"
#include "cli/TextTable.h"
#include "serial/NetworkOptions.h"
#include "serial/PortMap.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

std::atomic<bool> g_stop{false};

// The first SIGINT or SIGTERM stops every drive's dialogue at its next step;
// a second one ends the program at once.
void OnStopSignal(int)
{
    g_stop = true;
}

void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void Print(std::FILE* out, const QString& text)
{
    std::fputs(text.toUtf8().constData(), out);
}

void PrintJson(const QJsonObject& object)
{
    Print(stdout, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n');
}

// A command line that cannot run: one object for a script with --json.
int Usage(const QString& message, bool json)
{
    Print(stderr, QStringLiteral("korvant-cli: %1\n用法：korvant-cli --help\n").arg(message));
    if (json)
        PrintJson({{QStringLiteral("exit"), exitcode::kUsage}, {QStringLiteral("outcome"), message}});
    return exitcode::kUsage;
}

int ListPortsCommand(const CliRequest& request)
{
    const QList<ListedPort> ports = ListPorts(PortMap::Current());
    if (request.json) {
        for (const ListedPort& port : ports)
            PrintJson(port.ToJson());
    } else if (ports.isEmpty()) {
        Print(stderr, QStringLiteral("沒有找到通訊埠\n"));
    } else {
        Print(stdout, PortTable(ports));
    }
    return exitcode::kDone;
}

// What each port's command found, then a table of how each ended; with
// several ports a heading names the port above what it found.
void PrintReports(const CliRequest& request, const std::vector<PortReport>& reports)
{
    if (request.json || request.pollJson) {
        for (const PortReport& report : reports)
            PrintJson(report.ToJson());
        return;
    }
    // A poll's rows and a log's are the output; what they came to stays out of them.
    std::FILE* out = request.command == CliCommand::ModbusPoll || request.command == CliCommand::Log ? stderr : stdout;
    QList<QStringList> rows{{QStringLiteral("埠"), QStringLiteral("裝置"), QStringLiteral("結束碼"), QStringLiteral("結果")}};
    for (const PortReport& report : reports) {
        if (!report.lines.isEmpty()) {
            if (reports.size() > 1)
                Print(out, QStringLiteral("== %1 ==\n").arg(report.port));
            for (const QString& line : report.lines)
                Print(out, line.endsWith(u'\n') ? line : line + u'\n');
        }
        rows << QStringList{report.port, report.device, QString::number(report.exitCode), report.outcome};
    }
    Print(out, TextTable(rows));
}

}  // namespace

int main(int argc, char** argv)
{
    // Past a file size limit a write of a saved block or a backup fails with
    // EFBIG, which the tool reports, instead of ending it mid-dialogue.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication application(argc, argv);
    // The program's traces are for finding faults, not for a production
    // line's log; QT_LOGGING_RULES=korvant.debug.debug=true brings them back.
    QLoggingCategory::setFilterRules(QStringLiteral("korvant.debug.debug=false"));

    const CliParse parse = ParseCli(application.arguments().mid(1));
    if (parse.outcome == CliParse::Outcome::Help) {
        Print(stdout, parse.message);
        return exitcode::kDone;
    }
    if (parse.outcome == CliParse::Outcome::Usage)
        return Usage(parse.message, parse.json);
    const CliRequest& request = parse.request;

    QStringList rejected;
    PortMap::Current() = PortMap::FromSettings(qEnvironmentVariable("KORVANT_PORTS"), {}, &rejected);
    for (const QString& entry : rejected)
        Print(stderr, QStringLiteral("korvant-cli: KORVANT_PORTS: 略過 %1（不是 COM<n>=<裝置>）\n").arg(entry));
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
            if (request.json)
                PrintJson(PortReport{given, {}, exitcode::kNotOpened, error, {}, {}}.ToJson());
            return exitcode::kNotOpened;
        }
        if (names.contains(target->name) && request.file.contains(QStringLiteral("{port}")))
            return Usage(QStringLiteral("兩個埠都叫 %1：FILE 的 {port} 分不出它們").arg(target->name), request.json);
        names << target->name;
        devices << target->device;
        targets.push_back(*target);
    }
    // Two jobs on one device would find it held by each other.
    if (const auto same = SameDevice(targets)) {
        const PortTarget& first = targets[same->first];
        const PortTarget& second = targets[same->second];
        return Usage(QStringLiteral("--port %1（%2）與 --port %3（%4）是同一個裝置")
                         .arg(request.ports[qsizetype(same->first)], first.device, request.ports[qsizetype(same->second)],
                              second.device),
                     request.json);
    }

    // The jobs share one map of their own: COM<i> is the i-th port given.
    PortMap::Current() = PortMap::FromPaths(devices);
    network::SetConnectTimeout(std::chrono::seconds(request.connectTimeoutSeconds));

    CatchStopSignals();
    ProgressPrinter progress(stderr, ::isatty(STDERR_FILENO) == 1, targets.size() > 1);
    std::vector<PortReport> reports(targets.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        threads.emplace_back([&, i] {
            const QString name = targets[i].name;
            const DriveJob job{request, targets[i], int(i + 1), g_stop,
                               [&progress, name](DialogueHost::Stage stage, qsizetype sent, qsizetype total) {
                                   progress.Show(name, stage, sent, total);
                               },
                               [](const QString& line) {
                                   Print(stdout, line + u'\n');
                                   std::fflush(stdout);
                               }};
            reports[i] = job.Run();
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // A network server that left settings unconfirmed is told on the side,
    // so that what the drive said stays alone on standard output.
    for (const PortReport& report : reports) {
        if (const QString note = report.json.value(QStringLiteral("unconfirmed")).toString(); !note.isEmpty())
            Print(stderr, QStringLiteral("korvant-cli: %1：%2\n").arg(report.port, note));
    }
    PrintReports(request, reports);
    int worst = exitcode::kDone;
    for (const PortReport& report : reports)
        worst = std::max(worst, report.exitCode);
    return worst;
}
