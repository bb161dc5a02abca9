#include "cli/DriveJob.h"

#include "cli/LogJob.h"
#include "cli/ModbusJob.h"
#include "cli/UnsentText.h"
#include "core/Dialogue.h"
#include "core/DialogueRunner.h"
#include "core/DriveParameters.h"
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
#include "core/VersionQuery.h"
#include "core/WholeFile.h"
#include "modbus/CModBus.h"
#include "modbus/WriteRate.h"
#include "platform/WritablePath.h"
#include "serial/DeviceInfo.h"
#include "serial/NetworkAddress.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <chrono>

namespace {

// This file's texts, in the program's language.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(DriveJob)
};

// What each part of a command is called while it runs, translated where it
// is said (the program's language is set after these are made).
const char* const kReadTask = QT_TRANSLATE_NOOP("DriveJob", "讀取參數");
const char* const kVerifyTask = QT_TRANSLATE_NOOP("DriveJob", "讀回驗證");
const char* const kBackupTask = QT_TRANSLATE_NOOP("DriveJob", "備份參數");
const char* const kDownloadTask = QT_TRANSLATE_NOOP("DriveJob", "參數下載");
const char* const kProgramTask = QT_TRANSLATE_NOOP("DriveJob", "程式下載");
const char* const kFirmwareTask = QT_TRANSLATE_NOOP("DriveJob", "韌體更新");
const char* const kVersionTask = QT_TRANSLATE_NOOP("DriveJob", "讀取版本");
const char* const kSendTask = QT_TRANSLATE_NOOP("DriveJob", "送出");

OutcomeCode CodeFor(DialogueEnding ending)
{
    switch (ending) {
    case DialogueEnding::Confirmed:
        return OutcomeCode::Done;
    case DialogueEnding::Unconfirmed:
        return OutcomeCode::Unconfirmed;
    case DialogueEnding::Cancelled:
    case DialogueEnding::PortClosed:
        return OutcomeCode::Cancelled;
    case DialogueEnding::DeviceLost:
        return OutcomeCode::DeviceLost;
    case DialogueEnding::WriteCutShort:
        return OutcomeCode::NotSent;
    case DialogueEnding::PromptMissing:
        return OutcomeCode::NoAnswer;
    case DialogueEnding::NotOpen:
    case DialogueEnding::OpenFailed:
        return OutcomeCode::RefusedPort;
    case DialogueEnding::NothingToSend:
    case DialogueEnding::FileUnreadable:
    case DialogueEnding::InvalidFile:
        return OutcomeCode::RefusedFile;
    case DialogueEnding::Busy:
        return OutcomeCode::Usage;
    }
    return OutcomeCode::Usage;
}

QString DifferenceLine(const ParameterDifference& difference)
{
    const QString name = difference.names.isEmpty() ? QString() : QStringLiteral(" ") + difference.names;
    const QString drive =
        difference.drive.isEmpty() ? Words::tr("（沒有此參數）") : QString::fromLatin1(difference.drive);
    const QString note = DownloadNote(difference.number);
    return Words::tr("PN%1%2：驅動器 %3，檔案 %4%5")
        .arg(difference.number)
        .arg(name, drive, QString::fromLatin1(difference.file), note);
}

// A prompt that stopped the dialogue: bytes that were not it are a bad
// answer; silence after the data had gone out whole leaves it unconfirmed,
// silence before that is no answer.
OutcomeCode MissingPromptCode(const MissingPrompt& missing)
{
    if (missing.received > 0)
        return OutcomeCode::BadAnswer;
    return missing.afterData ? OutcomeCode::Unconfirmed : OutcomeCode::NoAnswer;
}

QJsonArray MissingPromptsJson(DialogueKind kind, const QList<MissingPrompt>& missing)
{
    QJsonArray array;
    for (const MissingPrompt& each : missing) {
        QJsonArray sent;
        for (const SentStep& step : each.sent)
            sent.append(SentStepText(kind, step));
        array.append(QJsonObject{{QStringLiteral("prompt"), QString::fromLatin1(each.prompt)},
                                 {QStringLiteral("waited_ms"), each.waitedMs},
                                 {QStringLiteral("received"), each.received},
                                 {QStringLiteral("sent"), sent}});
    }
    return array;
}

// Gives an empty array when nothing differs, so the JSON of a completed comparison has the same
// key either way. A parameter the drive lacks has an empty "drive" string.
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

    DialogueOutcome Run(DialogueKind kind, const QString& task, const DialogueRunner::Job& dialogue, const QString& note = {})
    {
        DialogueRunner::Request request;
        request.kind = kind;
        request.job = dialogue;
        request.port = m_report.port;
        request.note = note;
        request.stopsAtMissingPrompt = !m_job.request.goOnWithoutPrompts;
        request.progress = [this, kind, task](DialogueHost::Stage stage, qsizetype sent, qsizetype total) {
            // The loader runs as the drive starts: the user has to know at once.
            if (kind == DialogueKind::FirmwareUpdate && stage == DialogueHost::Stage::WaitingForDrive) {
                m_job.say(LoaderWaitText());
                m_job.progress({task + Words::tr("：等待載入程式"), std::nullopt});
                return;
            }
            m_job.progress({task, stage, sent, total});
        };
        m_job.progress({task, std::nullopt});
        return m_runner.Run(request);
    }

    // A drive that sent nothing at all did not answer; one that answered
    // but did not confirm is a dialogue it did not confirm. The prompts
    // that did not come go into the record.
    void EndDialogue(const DialogueOutcome& outcome)
    {
        const bool silent = outcome.ending == DialogueEnding::Unconfirmed && !outcome.answered;
        OutcomeCode code = silent ? OutcomeCode::NoAnswer : CodeFor(outcome.ending);
        if (outcome.ending == DialogueEnding::PromptMissing && !outcome.missing.isEmpty())
            code = MissingPromptCode(outcome.missing.last());
        m_stoppedAtPrompt = m_stoppedAtPrompt || outcome.ending == DialogueEnding::PromptMissing;
        if (!outcome.missing.isEmpty())
            m_report.json.insert(QStringLiteral("missing_prompts"), MissingPromptsJson(outcome.kind, outcome.missing));
        m_report.End(code, outcome.text);
    }

    // The drive's parameters; nothing (the report says why) when it did not give them.
    std::optional<QList<DriveParameter>> Upload(const QString& task, int timeoutMs = 10000)
    {
        ParameterRead read;
        const DialogueOutcome outcome = Run(DialogueKind::ParameterUpload, task, [&](DialogueHost& host) {
            return ReadParameters(m_session, host, &read, timeoutMs);
        });
        if (read.ok)
            return read.parameters;
        OutcomeCode code = CodeFor(outcome.ending);
        // Bytes that never made a whole block are an answer, but not the one asked for.
        if (outcome.ending == DialogueEnding::Unconfirmed)
            code = read.received > 0 ? OutcomeCode::BadAnswer : OutcomeCode::NoAnswer;
        else if (outcome.ending == DialogueEnding::Confirmed)
            code = OutcomeCode::BadAnswer;
        m_report.End(code, ParameterReadFailure(outcome, read));
        return std::nullopt;
    }

    // Compares the drive with the file's parameters; true when they are equal.
    bool Compare(const QList<DriveParameter>& file, const QString& task, QString* summary)
    {
        const std::optional<QList<DriveParameter>> drive = Upload(task);
        if (!drive)
            return false;
        const QList<ParameterDifference> differences = CompareParameters(*drive, file);
        for (const ParameterDifference& difference : differences)
            m_report.lines << DifferenceLine(difference);
        m_report.differences = DifferencesJson(differences);
        *summary = ComparisonSummary(differences, file.size());
        if (!differences.isEmpty())
            m_report.Worsen(OutcomeCode::Differences);
        return differences.isEmpty();
    }

    void SaveParametersTo(const QString& file)
    {
        const std::optional<QList<DriveParameter>> parameters = Upload(Words::tr(kReadTask));
        if (!parameters)
            return;
        const ParametersSaved saved = SaveParameters(*parameters, file);
        m_report.files << FileRecord{QStringLiteral("saved"), file, saved.ok ? std::optional(saved.content) : std::nullopt};
        m_report.End(saved.ok ? OutcomeCode::Done : OutcomeCode::RefusedFile, saved.text);
    }

    void LoadParameters(const QByteArray& content, const QList<DriveParameter>& file)
    {
        const QByteArray block = ParameterBlockFromFile(content);
        // Paced a line at a time, the block's lines that went out before
        // the line was lost are known, as a program's are.
        const DialogueOutcome outcome =
            Run(DialogueKind::ParameterDownload, Words::tr(kDownloadTask), [&](DialogueHost& host) {
                return ParameterDownload(m_session, host, block, ParameterDownload::Pace::LineByLine).Run();
            });
        m_report.transfer = CountTransfer(block, outcome.transfer.sent);
        EndDialogue(outcome);
        if (!m_job.request.verify || !RanToTheEnd(outcome.ending))
            return;
        // The download writes only some of a file's parameters: the drive
        // keeps the others as they were, which a file saved earlier need
        // not hold.
        const VerifiedParameters verified = ParametersToVerify(file, m_job.request.verifyAll);
        const QString downloaded = m_report.outcome;
        QString summary;
        Compare(verified.compared, Words::tr(kVerifyTask), &summary);
        // No summary: the block did not come back, and the outcome says why.
        if (summary.isEmpty())
            return;
        m_report.notCompared = verified.notCompared;
        if (!verified.notCompared.isEmpty())
            m_report.lines << NotComparedLine(verified.notCompared);
        m_report.outcome = VerifiedText(downloaded, summary + NotComparedNote(verified.notCompared));
    }

    void DiffParameters(const QList<DriveParameter>& file)
    {
        QString summary;
        if (Compare(file, Words::tr(kReadTask), &summary))
            m_report.End(OutcomeCode::Done, summary);
        else if (!summary.isEmpty())
            m_report.End(OutcomeCode::Differences, summary);
    }

    // The drive's version text; nothing, with the outcome that says why,
    // when the drive did not give one.
    std::optional<QString> ReadVersion(DialogueOutcome* outcome)
    {
        QString text;
        *outcome = Run(DialogueKind::VersionQuery, Words::tr(kVersionTask), [&](DialogueHost& host) {
            VersionQuery query(m_session, host);
            const DialogueEnding ending = query.Run();
            text = query.Text().trimmed();
            return ending;
        });
        if (outcome->ending == DialogueEnding::Confirmed && !text.isEmpty())
            return text;
        return std::nullopt;
    }

    void Version()
    {
        DialogueOutcome outcome;
        const std::optional<QString> text = ReadVersion(&outcome);
        if (!text) {
            const bool silent = outcome.ending == DialogueEnding::Confirmed || outcome.ending == DialogueEnding::Unconfirmed;
            m_report.End(silent ? OutcomeCode::NoAnswer : CodeFor(outcome.ending),
                         EndingText(DialogueKind::VersionQuery, silent ? DialogueEnding::Unconfirmed : outcome.ending,
                                    m_report.port));
            return;
        }
        m_report.lines << *text;
        m_report.json.insert(QStringLiteral("text"), *text);
        m_report.driveVersion = *text;
        m_report.End(OutcomeCode::Done, EndingText(DialogueKind::VersionQuery, DialogueEnding::Confirmed));
    }

    // --read-version, once the command is over: the version goes into the
    // record, and one the drive does not give is said beside the outcome
    // without changing it. Not after a prompt that did not come: the drive
    // may still wait for an answer, and nothing more is sent.
    void ReadVersionAfter()
    {
        if (m_report.driveVersion || m_job.stop || m_stoppedAtPrompt || m_session.DeviceLost() ||
            !m_session.IsOpen())
            return;
        DialogueOutcome outcome;
        if (const std::optional<QString> text = ReadVersion(&outcome))
            m_report.driveVersion = *text;
        else
            m_report.outcome += Words::tr("；") + EndingText(DialogueKind::VersionQuery, DialogueEnding::Unconfirmed);
    }

    void Send()
    {
        const CliRequest& request = m_job.request;
        bool found = false;
        qint64 asked = 0;
        const DialogueOutcome outcome = Run(DialogueKind::VersionQuery, Words::tr(kSendTask), [&](DialogueHost& host) {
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
            m_report.End(OutcomeCode::NoAnswer,
                         Words::tr("%1 ms 內沒有收到 %2").arg(request.timeoutMs).arg(request.expect));
        else
            m_report.End(OutcomeCode::Done, Words::tr("已送出"));
    }

    void Program(const QByteArray& content)
    {
        const DialogueOutcome outcome =
            Run(DialogueKind::ProgramDownload, Words::tr(kProgramTask),
                [&](DialogueHost& host) { return ProgramDownload(m_session, host, content).Run(); });
        m_report.transfer = CountTransfer(content, outcome.transfer.sent);
        EndDialogue(outcome);
    }

    // The drive's parameters kept in a dated backup before the firmware puts
    // them at risk; false (the report says why) when the update must not go
    // on. A drive that gives no block lets it go on, and `note` says so.
    bool BackUp(QString* note)
    {
        QByteArray block;
        const DialogueOutcome outcome =
            Run(DialogueKind::ParameterUpload, Words::tr(kBackupTask), [&](DialogueHost& host) {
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
            m_report.End(OutcomeCode::RefusedFile,
                         BackupFailedText(kept.problem) + Words::tr("（沒有更新；--no-backup 不備份就更新）"));
            return false;
        }
        *note = BackupKeptNote(kept.path);
        m_report.json.insert(QStringLiteral("backup"), kept.path);
        m_report.files << FileRecord{QStringLiteral("backup"), kept.path, kept.content};
        return true;
    }

    void Firmware(const QByteArray& content)
    {
        QString note;
        if (!m_job.request.noBackup && !BackUp(&note))
            return;
        const int waitMs = m_job.request.timeoutMs;
        bool loaderReached = false;
        bool fileSent = false;
        const DialogueOutcome outcome = Run(
            DialogueKind::FirmwareUpdate, Words::tr(kFirmwareTask),
            [&](DialogueHost& host) {
                FirmwareUpdate update(m_session, host, content, waitMs, waitMs);
                const DialogueEnding ending = update.Run();
                loaderReached = update.LoaderReached();
                fileSent = update.FileSent();
                return ending;
            },
            note);
        m_report.transfer = CountTransfer(content, outcome.transfer.sent);
        if (outcome.ending == DialogueEnding::Unconfirmed && !loaderReached) {
            const QString silent = LoaderSilentText(waitMs);
            m_report.End(OutcomeCode::NoAnswer, note.isEmpty() ? silent : Words::tr("%1（%2）").arg(silent, note));
            return;
        }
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
        m_report.outcome =
            m_report.ExitCode() >= exitcode::kNoAnswer ? m_report.outcome + Words::tr("；") + unsent : unsent;
        m_report.Worsen(OutcomeCode::NotSent);
    }

private:
    const DriveJob& m_job;
    PortReport& m_report;
    Session& m_session;
    DialogueRunner m_runner;
    bool m_stoppedAtPrompt = false;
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
        const OpenFailure failure = DescribeOpenFailure(master.LastError(), job.target.device, master.LastProblem());
        report.End(job.stop ? OutcomeCode::Cancelled : OutcomeCode::RefusedPort, failure.reason);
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
    report.End(job.stop ? OutcomeCode::Cancelled : total > 0 ? OutcomeCode::Done : OutcomeCode::NoAnswer,
               WriteRate::MeanText(mean));
}

// What the record says of the device beyond its path; nothing for a
// network port.
void DescribeDevice(const QString& device, PortReport& report)
{
    if (ParseNetworkAddress(device))
        return;
    const SerialDeviceInfo info = DescribeSerialDevice(device);
    report.realDevice = info.realPath;
    report.byId = info.byId;
    if (info.IsUsb())
        report.usb = QStringLiteral("%1:%2").arg(info.vendorId, info.productId);
    report.serial = info.serial;
}

bool TakesFile(CliCommand command)
{
    return command == CliCommand::ParamsLoad || command == CliCommand::ParamsDiff || command == CliCommand::ProgramLoad ||
           command == CliCommand::Firmware;
}

}  // namespace

PortReport DriveJob::Run() const
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point began = Clock::now();
    PortReport report;
    report.started = QDateTime::currentDateTime();
    report.given = given;
    report.port = target.name;
    report.device = target.device;
    DescribeDevice(target.device, report);
    RunCommand(report);
    report.ended = QDateTime::currentDateTime();
    report.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count();
    return report;
}

void DriveJob::RunCommand(PortReport& report) const
{
    // Files first, whole and checked: a file that is not what the command
    // takes never gets as far as the drive.
    const CliCommand command = request.command;
    const QString file = FileForPort(request.file, target.name);
    QByteArray content;
    QList<DriveParameter> fileParameters;
    if (TakesFile(command)) {
        QString error;
        const bool read = ReadWholeFile(file, &content, &error);
        report.files << FileRecord{QStringLiteral("input"), file, read ? std::optional(content) : std::nullopt};
        if (!read)
            return report.End(OutcomeCode::RefusedFile, Words::tr("%1：%2").arg(file, error));
    }
    // A file the parameters cannot go to (a device, a named pipe) is said
    // before the drive is asked for them.
    if (QString why; command == CliCommand::ParamsSave && !MayWriteFile(file, &why)) {
        report.files << FileRecord{QStringLiteral("saved"), file, std::nullopt};
        return report.End(OutcomeCode::RefusedFile, Words::tr("%1：%2").arg(file, why));
    }
    if (command == CliCommand::ParamsLoad || command == CliCommand::ParamsDiff) {
        const ParameterListReading reading = ReadParameterList(content);
        if (!reading.ok)
            return report.End(OutcomeCode::RefusedFile, Words::tr("%1：%2").arg(file, reading.problem));
        fileParameters = reading.parameters;
    }
    if (command == CliCommand::ProgramLoad) {
        const ProgramFileCheck check = CheckProgramFile(content);
        if (!check.ok)
            return report.End(OutcomeCode::RefusedFile,
                              Words::tr("%1：%2（沒有送出任何位元組）").arg(file, check.problem));
    }
    if (command == CliCommand::Firmware) {
        const IntelHexCheck check = CheckIntelHex(content);
        if (!check.ok)
            return report.End(OutcomeCode::RefusedFile,
                              Words::tr("%1：%2（沒有送出任何位元組）").arg(file, check.problem));
    }
    if (command == CliCommand::ModbusRate)
        return ModbusRate(*this, report);
    if (IsModbusMasterCommand(command))
        return RunModbusJob(*this, report, lines);
    if (command == CliCommand::Log)
        return RunLogJob(*this, report, lines);

    Session session;
    session.SetOpenPump([this] { return !stop; });
    const PortSettings settings{portNumber, request.baud, 'N', 8, 1, 1};
    progress({Words::tr("開啟通訊埠"), std::nullopt});
    if (!session.Open(settings)) {
        const OpenFailure& failure = session.LastFailure();
        if (!failure.remedy.isEmpty())
            report.lines << failure.remedy;
        return report.End(stop ? OutcomeCode::Cancelled : OutcomeCode::RefusedPort, failure.reason);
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
    if (request.readVersion)
        job.ReadVersionAfter();
    // A network port says why it went.
    if (const QString why = LostConnectionText(session.Port());
        report.code == OutcomeCode::DeviceLost && !why.isEmpty())
        report.outcome += Words::tr("；") + why;
    job.Finish();
    session.Close();
}
