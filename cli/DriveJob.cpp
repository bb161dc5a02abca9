#include "cli/DriveJob.h"

#include "cli/LogJob.h"
#include "cli/ModbusJob.h"
#include "cli/UnsentText.h"
#include "core/Dialogue.h"
#include "core/FirmwareUpdate.h"
#include "core/HexText.h"
#include "core/IntelHex.h"
#include "core/NetworkFailure.h"
#include "core/OpenFailure.h"
#include "core/ParameterBackup.h"
#include "core/ParameterDownload.h"
#include "core/ParameterFile.h"
#include "core/ParameterList.h"
#include "core/ParameterUpload.h"
#include "core/ProgramDownload.h"
#include "core/ProgramFile.h"
#include "core/Session.h"
#include "core/DialogueRunner.h"
#include "core/DriveParameters.h"
#include "core/VersionQuery.h"
#include "core/WholeFile.h"
#include "modbus/CModBus.h"
#include "modbus/WriteRate.h"

#include <QJsonArray>

#include <chrono>

using namespace exitcode;

namespace {

int ExitFor(DialogueEnding ending)
{
    switch (ending) {
    case DialogueEnding::Confirmed:
        return kDone;
    case DialogueEnding::Unconfirmed:
        return kDifference;
    case DialogueEnding::Cancelled:
    case DialogueEnding::PortClosed:
        return kInterrupted;
    case DialogueEnding::DeviceLost:
    case DialogueEnding::WriteCutShort:
        return kNoAnswer;
    case DialogueEnding::NotOpen:
    case DialogueEnding::OpenFailed:
        return kNotOpened;
    case DialogueEnding::NothingToSend:
    case DialogueEnding::FileUnreadable:
    case DialogueEnding::InvalidFile:
    case DialogueEnding::Busy:
        return kUsage;
    }
    return kUsage;
}

QString DifferenceLine(const ParameterDifference& difference)
{
    const QString name = difference.names.isEmpty() ? QString() : QStringLiteral(" ") + difference.names;
    const QString drive = difference.drive.isEmpty() ? QStringLiteral("（沒有此參數）") : QString::fromLatin1(difference.drive);
    const QString note = DownloadNote(difference.number);
    return QStringLiteral("PN%1%2：驅動器 %3，檔案 %4%5")
        .arg(difference.number)
        .arg(name, drive, QString::fromLatin1(difference.file), note);
}

QJsonArray DifferencesJson(const QList<ParameterDifference>& differences)
{
    QJsonArray array;
    for (const ParameterDifference& difference : differences) {
        array.append(QJsonObject{{QStringLiteral("parameter"), difference.number},
                                 {QStringLiteral("names"), difference.names},
                                 {QStringLiteral("drive"), QString::fromLatin1(difference.drive)},
                                 {QStringLiteral("file"), QString::fromLatin1(difference.file)}});
    }
    return array;
}

// One run of a command on an open session: its dialogues one after another
// on this thread.
class Job {
public:
    Job(const DriveJob& job, PortReport& report, Session& session)
        : m_job(job), m_report(report), m_session(session), m_runner(session, &job.stop)
    {
    }

    void End(int exitCode, const QString& outcome)
    {
        m_report.exitCode = std::max(m_report.exitCode, exitCode);
        m_report.outcome = outcome;
    }

    DialogueOutcome Run(DialogueKind kind, const DialogueRunner::Job& dialogue, const QString& note = {})
    {
        DialogueRunner::Request request;
        request.kind = kind;
        request.job = dialogue;
        request.port = m_report.port;
        request.note = note;
        request.progress = m_job.progress;
        return m_runner.Run(request);
    }

    // A drive that sent nothing at all did not answer; one that answered
    // but did not confirm is a dialogue it did not confirm.
    void EndDialogue(const DialogueOutcome& outcome)
    {
        const bool silent = outcome.ending == DialogueEnding::Unconfirmed && !outcome.answered;
        End(silent ? kNoAnswer : ExitFor(outcome.ending), outcome.text);
    }

    // The drive's parameters; nothing (the report says why) when it did not give them.
    std::optional<QList<DriveParameter>> Upload(int timeoutMs = 10000)
    {
        ParameterRead read;
        const DialogueOutcome outcome = Run(DialogueKind::ParameterUpload, [&](DialogueHost& host) {
            return ReadParameters(m_session, host, &read, timeoutMs);
        });
        if (read.ok)
            return read.parameters;
        const bool unanswered = outcome.ending == DialogueEnding::Unconfirmed || outcome.ending == DialogueEnding::Confirmed;
        End(unanswered ? kNoAnswer : ExitFor(outcome.ending), ParameterReadFailure(outcome, read));
        return std::nullopt;
    }

    // Compares the drive with the file's parameters; true when they are equal.
    bool Compare(const QList<DriveParameter>& file, QString* summary)
    {
        const std::optional<QList<DriveParameter>> drive = Upload();
        if (!drive)
            return false;
        const QList<ParameterDifference> differences = CompareParameters(*drive, file);
        for (const ParameterDifference& difference : differences)
            m_report.lines << DifferenceLine(difference);
        m_report.json.insert(QStringLiteral("differences"), DifferencesJson(differences));
        *summary = ComparisonSummary(differences, file.size());
        if (!differences.isEmpty())
            m_report.exitCode = std::max(m_report.exitCode, kDifference);
        return differences.isEmpty();
    }

    void SaveParametersTo(const QString& file)
    {
        const std::optional<QList<DriveParameter>> parameters = Upload();
        if (!parameters)
            return;
        const ParametersSaved saved = SaveParameters(*parameters, file);
        End(saved.ok ? kDone : kUsage, saved.text);
    }

    void LoadParameters(const QByteArray& content, const QList<DriveParameter>& file)
    {
        const QByteArray block = ParameterBlockFromFile(content);
        const DialogueOutcome outcome = Run(DialogueKind::ParameterDownload, [&](DialogueHost& host) {
            return ParameterDownload(m_session, host, block).Run();
        });
        EndDialogue(outcome);
        if (!m_job.request.verify || !RanToTheEnd(outcome.ending))
            return;
        const QString downloaded = m_report.outcome;
        QString summary;
        Compare(file, &summary);
        if (m_report.outcome == downloaded)
            m_report.outcome = VerifiedText(downloaded, summary);
    }

    void DiffParameters(const QList<DriveParameter>& file)
    {
        QString summary;
        if (Compare(file, &summary))
            End(kDone, summary);
        else if (!summary.isEmpty())
            End(kDifference, summary);
    }

    void Version()
    {
        QString text;
        const DialogueOutcome outcome = Run(DialogueKind::VersionQuery, [&](DialogueHost& host) {
            VersionQuery query(m_session, host);
            const DialogueEnding ending = query.Run();
            text = query.Text().trimmed();
            return ending;
        });
        if (outcome.ending == DialogueEnding::Confirmed && text.isEmpty()) {
            End(kNoAnswer, EndingText(DialogueKind::VersionQuery, DialogueEnding::Unconfirmed));
            return;
        }
        if (outcome.ending != DialogueEnding::Confirmed) {
            End(outcome.ending == DialogueEnding::Unconfirmed ? kNoAnswer : ExitFor(outcome.ending),
                EndingText(DialogueKind::VersionQuery, outcome.ending, m_report.port));
            return;
        }
        m_report.lines << text;
        m_report.json.insert(QStringLiteral("text"), text);
        End(kDone, EndingText(DialogueKind::VersionQuery, DialogueEnding::Confirmed));
    }

    void Send()
    {
        const CliRequest& request = m_job.request;
        bool found = false;
        qint64 asked = 0;
        const DialogueOutcome outcome = Run(DialogueKind::VersionQuery, [&](DialogueHost& host) {
            Dialogue dialogue(m_session, host);
            dialogue.EmptyReceived();
            asked = m_session.Received().End();
            if (dialogue.Command(LineBytes(request.text)) &&
                (request.expect.isEmpty() ? dialogue.Pause(request.timeoutMs)
                                          : dialogue.Await(request.expect.toLatin1(), request.timeoutMs, &found)))
                return DialogueEnding::Confirmed;
            return dialogue.Stopped();
        });
        const QString answer = QString::fromLatin1(m_session.Received().CopyFrom(asked));
        if (!answer.isEmpty())
            m_report.lines << answer;
        m_report.json.insert(QStringLiteral("text"), answer);
        if (outcome.ending != DialogueEnding::Confirmed)
            EndDialogue(outcome);
        else if (!request.expect.isEmpty() && !found)
            End(kNoAnswer, QStringLiteral("%1 ms 內沒有收到 %2").arg(request.timeoutMs).arg(request.expect));
        else
            End(kDone, QStringLiteral("已送出"));
    }

    void Program(const QByteArray& content)
    {
        EndDialogue(Run(DialogueKind::ProgramDownload, [&](DialogueHost& host) {
            return ProgramDownload(m_session, host, content).Run();
        }));
    }

    // The drive's parameters kept in a dated backup before the firmware puts
    // them at risk; false (the report says why) when the update must not go
    // on. A drive that gives no block lets it go on, and `note` says so.
    bool BackUp(QString* note)
    {
        ParameterRead read;
        QByteArray block;
        const DialogueOutcome outcome = Run(DialogueKind::ParameterUpload, [&](DialogueHost& host) {
            ParameterUpload upload(m_session, host, kBackupAnswerMs);
            const DialogueEnding ending = upload.Run();
            block = upload.Block();
            return ending;
        });
        if (outcome.ending == DialogueEnding::Unconfirmed) {
            *note = NoBlockToBackUpNote();
            return true;
        }
        if (outcome.ending != DialogueEnding::Confirmed) {
            EndDialogue(outcome);
            return false;
        }
        const KeptBackup kept = KeepDriveBlock(block, m_report.port);
        if (!kept.ok) {
            End(kUsage, BackupFailedText(kept.problem) + QStringLiteral("（沒有更新；--no-backup 不備份就更新）"));
            return false;
        }
        *note = BackupKeptNote(kept.path);
        m_report.json.insert(QStringLiteral("backup"), kept.path);
        return true;
    }

    void Firmware(const QByteArray& content)
    {
        QString note;
        if (!m_job.request.noBackup && !BackUp(&note))
            return;
        bool loaderReached = false;
        bool fileSent = false;
        const DialogueOutcome outcome = Run(
            DialogueKind::FirmwareUpdate,
            [&](DialogueHost& host) {
                FirmwareUpdate update(m_session, host, content);
                const DialogueEnding ending = update.Run();
                loaderReached = update.LoaderReached();
                fileSent = update.FileSent();
                return ending;
            },
            note);
        EndDialogue(outcome);
        const QString aftermath = FirmwareAftermath(outcome.ending, loaderReached, fileSent);
        if (!aftermath.isEmpty())
            m_report.lines << aftermath.split(QLatin1Char('\n'));
    }

    // Once the command is over, everything it handed to the port is on the
    // line before the outcome stands: what did not go out is no "done".
    void Finish()
    {
        const QString unsent = UnsentText(m_runner.Drain());
        if (unsent.isEmpty())
            return;
        m_report.outcome = m_report.exitCode >= kNoAnswer ? m_report.outcome + QStringLiteral("；") + unsent : unsent;
        m_report.exitCode = std::max(m_report.exitCode, kNoAnswer);
    }

private:
    const DriveJob& m_job;
    PortReport& m_report;
    Session& m_session;
    DialogueRunner m_runner;
};

// Writes one register over and over, counting the writes the drive confirms
// in each second.
void ModbusRate(const DriveJob& job, PortReport& report)
{
    const CliRequest& request = job.request;
    CModBus master;
    master.SetOpenPump([&job] { return !job.stop; });
    master.m_S_InitModBusRS485(job.portNumber, request.baud, 'N', 8, 1);
    if (!master.m_F_b_ModBusConnect(request.deviceId)) {
        const OpenFailure failure = DescribeOpenFailure(master.LastError(), job.target.device);
        report.exitCode = kNotOpened;
        report.outcome = failure.reason;
        report.lines << failure.remedy;
        return;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    WriteRate rate(master, 6, request.address, request.value,
                   [start] { return std::chrono::floor<std::chrono::seconds>(Clock::now() - start).count(); });
    QJsonArray rates;
    long long total = 0;
    int second = 0;
    while (second < request.seconds && !job.stop) {
        const std::optional<WriteRate::Second> ended = rate.Step();
        if (job.stop || !ended)
            continue;
        // A write that outlasted a whole second leaves the seconds it covered with none.
        for (long long i = 0; i < ended->passed && second < request.seconds; ++i) {
            const int confirmed = i == 0 ? ended->confirmed : 0;
            ++second;
            total += confirmed;
            rates.append(confirmed);
            report.lines << WriteRate::SecondText(second, confirmed);
        }
    }
    master.m_S_ModBusDisconnect();
    const double mean = rates.isEmpty() ? 0.0 : double(total) / rates.size();
    report.json.insert(QStringLiteral("rates"), rates);
    report.json.insert(QStringLiteral("mean"), mean);
    report.outcome = WriteRate::MeanText(mean);
    report.exitCode = job.stop ? kInterrupted : total > 0 ? kDone : kNoAnswer;
}

}  // namespace

PortReport DriveJob::Run() const
{
    PortReport report;
    report.port = target.name;
    report.device = target.device;
    const auto fail = [&](int exitCode, const QString& outcome) {
        report.exitCode = exitCode;
        report.outcome = outcome;
        return report;
    };

    // Files first, whole and checked: a file that is not what the command
    // takes never gets as far as the drive.
    const CliCommand command = request.command;
    const QString file = FileForPort(request.file, target.name);
    QByteArray content;
    QList<DriveParameter> fileParameters;
    if (command == CliCommand::ParamsLoad || command == CliCommand::ParamsDiff || command == CliCommand::ProgramLoad ||
        command == CliCommand::Firmware) {
        QString error;
        if (!ReadWholeFile(file, &content, &error))
            return fail(kUsage, QStringLiteral("%1：%2").arg(file, error));
    }
    if (command == CliCommand::ParamsLoad || command == CliCommand::ParamsDiff) {
        const ParameterListReading reading = ReadParameterList(content);
        if (!reading.ok)
            return fail(kUsage, QStringLiteral("%1：%2").arg(file, reading.problem));
        fileParameters = reading.parameters;
    }
    if (command == CliCommand::ProgramLoad) {
        const ProgramFileCheck check = CheckProgramFile(content);
        if (!check.ok)
            return fail(kUsage, QStringLiteral("%1：%2（沒有送出任何位元組）").arg(file, check.problem));
    }
    if (command == CliCommand::Firmware) {
        const IntelHexCheck check = CheckIntelHex(content);
        if (!check.ok)
            return fail(kUsage, QStringLiteral("%1：%2（沒有送出任何位元組）").arg(file, check.problem));
    }
    if (command == CliCommand::ModbusRate) {
        ModbusRate(*this, report);
        return report;
    }
    if (IsModbusMasterCommand(command))
        return RunModbusJob(*this, lines);
    if (command == CliCommand::Log)
        return RunLogJob(*this, lines);

    Session session;
    session.SetOpenPump([this] { return !stop; });
    const PortSettings settings{portNumber, request.baud, 'N', 8, 1, 1};
    if (!session.Open(settings)) {
        const OpenFailure& failure = session.LastFailure();
        if (!failure.remedy.isEmpty())
            report.lines << failure.remedy;
        return fail(kNotOpened, failure.reason);
    }
    if (const QString unconfirmed = UnconfirmedSettingsText(settings, session.Port().LastUnconfirmedSettings());
        !unconfirmed.isEmpty())
        report.json.insert(QStringLiteral("unconfirmed"), unconfirmed);
    Job job(*this, report, session);
    switch (command) {
    case CliCommand::ParamsSave:
        job.SaveParametersTo(file);
        break;
    case CliCommand::ParamsLoad:
        job.LoadParameters(content, fileParameters);
        break;
    case CliCommand::ParamsDiff:
        job.DiffParameters(fileParameters);
        break;
    case CliCommand::ProgramLoad:
        job.Program(content);
        break;
    case CliCommand::Firmware:
        job.Firmware(content);
        break;
    case CliCommand::Version:
        job.Version();
        break;
    case CliCommand::Send:
        job.Send();
        break;
    default:
        break;
    }
    job.Finish();
    session.Close();
    return report;
}
