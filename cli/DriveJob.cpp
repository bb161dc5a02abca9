#include "cli/DriveJob.h"

#include "cli/UnsentText.h"
#include "core/Dialogue.h"
#include "core/FirmwareUpdate.h"
#include "core/HexText.h"
#include "core/IntelHex.h"
#include "core/OpenFailure.h"
#include "core/ParameterBackup.h"
#include "core/ParameterDownload.h"
#include "core/ParameterFile.h"
#include "core/ParameterList.h"
#include "core/ParameterUpload.h"
#include "core/ProgramDownload.h"
#include "core/ProgramFile.h"
#include "core/Session.h"
#include "core/SleepingHost.h"
#include "core/VersionQuery.h"
#include "core/FileReplacing.h"
#include "core/WholeFile.h"
#include "modbus/CModBus.h"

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

// One run of a command on an open session.
class Job {
public:
    Job(const DriveJob& job, PortReport& report, Session& session)
        : m_job(job), m_report(report), m_session(session), m_host(session, &job.stop, job.progress)
    {
    }

    void End(int exitCode, const QString& outcome)
    {
        m_report.exitCode = std::max(m_report.exitCode, exitCode);
        m_report.outcome = outcome;
    }

    // A drive that sent nothing at all did not answer; one that answered
    // but did not confirm is a dialogue it did not confirm.
    void EndDialogue(DialogueKind kind, DialogueEnding ending)
    {
        if (ending == DialogueEnding::Unconfirmed && !m_host.DriveAnswered()) {
            End(kNoAnswer, QStringLiteral("驅動器沒有回應（沒有收到任何位元組）"));
            return;
        }
        End(ExitFor(ending), EndingText(kind, ending, m_report.port, m_host.Transfer()));
    }

    // The drive's parameters; nothing (the report says why) when it did not give them.
    std::optional<QList<DriveParameter>> Upload()
    {
        ParameterUpload upload(m_session, m_host);
        const DialogueEnding ending = upload.Run();
        if (ending != DialogueEnding::Confirmed) {
            if (ending == DialogueEnding::Unconfirmed)
                End(kNoAnswer, QStringLiteral("驅動器沒有回應參數區塊（ULC）"));
            else
                EndDialogue(DialogueKind::ParameterDownload, ending);
            return std::nullopt;
        }
        const ParameterListReading reading = ReadDriveParameters(upload.Block());
        if (!reading.ok) {
            End(kNoAnswer, QStringLiteral("驅動器的回應不是參數區塊：%1").arg(reading.problem));
            return std::nullopt;
        }
        return reading.parameters;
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
        *summary = differences.isEmpty() ? QStringLiteral("%1 個參數全部相同").arg(file.size())
                                         : QStringLiteral("%1 個參數不同").arg(differences.size());
        if (!differences.isEmpty())
            m_report.exitCode = std::max(m_report.exitCode, kDifference);
        return differences.isEmpty();
    }

    void SaveParameters(const QString& file)
    {
        const std::optional<QList<DriveParameter>> parameters = Upload();
        if (!parameters)
            return;
        QString error;
        if (!ReplaceFile(file, ParameterBlockText(*parameters), &error)) {
            End(kUsage, QStringLiteral("無法寫入 %1：%2").arg(file, error));
            return;
        }
        End(kDone, SavedParametersText(parameters->size(), file));
    }

    void LoadParameters(const QByteArray& content, const QList<DriveParameter>& file)
    {
        const DialogueEnding ending = ParameterDownload(m_session, m_host, ParameterBlockFromFile(content)).Run();
        EndDialogue(DialogueKind::ParameterDownload, ending);
        if (!m_job.request.verify || !RanToTheEnd(ending))
            return;
        const QString downloaded = m_report.outcome;
        QString summary;
        Compare(file, &summary);
        if (m_report.outcome == downloaded)
            m_report.outcome = QStringLiteral("%1，讀回驗證：%2").arg(downloaded, summary);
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
        VersionQuery query(m_session, m_host);
        const DialogueEnding ending = query.Run();
        const QString text = query.Text().trimmed();
        if (ending == DialogueEnding::Unconfirmed || (ending == DialogueEnding::Confirmed && text.isEmpty())) {
            End(kNoAnswer, QStringLiteral("驅動器沒有回應 ?VER"));
            return;
        }
        if (ending != DialogueEnding::Confirmed) {
            EndDialogue(DialogueKind::VersionQuery, ending);
            return;
        }
        m_report.lines << text;
        m_report.json.insert(QStringLiteral("text"), text);
        End(kDone, QStringLiteral("版本已讀取"));
    }

    void Send()
    {
        const CliRequest& request = m_job.request;
        Dialogue dialogue(m_session, m_host);
        dialogue.EmptyReceived();
        const qint64 asked = m_session.Received().End();
        bool found = false;
        const bool on = dialogue.Command(LineBytes(request.text)) &&
                        (request.expect.isEmpty() ? dialogue.Pause(request.timeoutMs)
                                                  : dialogue.Await(request.expect.toLatin1(), request.timeoutMs, &found));
        const QString answer = QString::fromLatin1(m_session.Received().CopyFrom(asked));
        if (!answer.isEmpty())
            m_report.lines << answer;
        m_report.json.insert(QStringLiteral("text"), answer);
        if (!on)
            EndDialogue(DialogueKind::VersionQuery, dialogue.Stopped());
        else if (!request.expect.isEmpty() && !found)
            End(kNoAnswer, QStringLiteral("%1 ms 內沒有收到 %2").arg(request.timeoutMs).arg(request.expect));
        else
            End(kDone, QStringLiteral("已送出"));
    }

    void Program(const QByteArray& content)
    {
        EndDialogue(DialogueKind::ProgramDownload, ProgramDownload(m_session, m_host, content).Run());
    }

    // The drive's parameters kept in a dated backup before the firmware puts
    // them at risk; false (the report says why) when the update must not go
    // on. A drive that gives no block lets it go on, and `note` says so.
    bool BackUp(QString* note)
    {
        ParameterUpload upload(m_session, m_host, kBackupAnswerMs);
        const DialogueEnding ending = upload.Run();
        if (ending == DialogueEnding::Unconfirmed) {
            *note = QStringLiteral("驅動器沒有回應參數區塊，參數沒有備份");
            return true;
        }
        if (ending != DialogueEnding::Confirmed) {
            EndDialogue(DialogueKind::ParameterUpload, ending);
            return false;
        }
        const KeptBackup kept = KeepDriveBlock(upload.Block(), m_report.port);
        if (!kept.ok) {
            End(kUsage, QStringLiteral("參數無法備份：%1（沒有更新；--no-backup 不備份就更新）").arg(kept.problem));
            return false;
        }
        *note = QStringLiteral("參數已備份到 %1").arg(kept.path);
        m_report.json.insert(QStringLiteral("backup"), kept.path);
        return true;
    }

    void Firmware(const QByteArray& content)
    {
        QString note;
        if (!m_job.request.noBackup && !BackUp(&note))
            return;
        FirmwareUpdate update(m_session, m_host, content);
        const DialogueEnding ending = update.Run();
        EndDialogue(DialogueKind::FirmwareUpdate, ending);
        if (!note.isEmpty())
            m_report.outcome += QStringLiteral("（%1）").arg(note);
        if (ending == DialogueEnding::Confirmed) {
            m_report.lines << QStringLiteral("請重新開機驅動器。");
        } else if (update.LoaderReached()) {
            if (update.FileSent() && !RanToTheEnd(ending))
                m_report.lines << QStringLiteral("韌體檔已全部送出，驅動器沒有確認完成。");
            m_report.lines << QStringLiteral("驅動器仍在載入程式中等待，可以再更新一次。");
        }
    }

    // Once the command is over, everything it handed to the port is on the
    // line before the outcome stands: what did not go out is no "done".
    void Finish()
    {
        const QString unsent = UnsentText(m_host.Drain());
        if (unsent.isEmpty())
            return;
        m_report.outcome = m_report.exitCode >= kNoAnswer ? m_report.outcome + QStringLiteral("；") + unsent : unsent;
        m_report.exitCode = std::max(m_report.exitCode, kNoAnswer);
    }

private:
    const DriveJob& m_job;
    PortReport& m_report;
    Session& m_session;
    SleepingHost m_host;
};

// Writes one register over and over, counting the writes the drive confirms
// in each second.
void ModbusRate(const DriveJob& job, PortReport& report)
{
    const CliRequest& request = job.request;
    CModBus master;
    master.m_S_InitModBusRS485(job.portNumber, request.baud, 'N', 8, 1);
    if (!master.m_F_b_ModBusConnect(request.deviceId)) {
        const OpenFailure failure = DescribeOpenFailure(master.LastError(), job.target.device);
        report.exitCode = kNotOpened;
        report.outcome = failure.reason;
        report.lines << failure.remedy;
        return;
    }
    using Clock = std::chrono::steady_clock;
    QJsonArray rates;
    long long total = 0;
    const Clock::time_point start = Clock::now();
    for (int second = 1; second <= request.seconds && !job.stop; ++second) {
        int confirmed = 0;
        while (Clock::now() < start + std::chrono::seconds(second) && !job.stop)
            confirmed += master.m_F_n_WriteRegister(request.address, request.value);
        if (job.stop)
            break;
        total += confirmed;
        rates.append(confirmed);
        report.lines << QStringLiteral("第 %1 秒：%2 次").arg(second).arg(confirmed);
    }
    master.m_S_ModBusDisconnect();
    const double mean = rates.isEmpty() ? 0.0 : double(total) / rates.size();
    report.json.insert(QStringLiteral("rates"), rates);
    report.json.insert(QStringLiteral("mean"), mean);
    report.outcome = QStringLiteral("平均每秒 %1 次").arg(mean, 0, 'f', 1);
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

    Session session;
    if (!session.Open(PortSettings{portNumber, request.baud, 'N', 8, 1, 1})) {
        const OpenFailure& failure = session.LastFailure();
        if (!failure.remedy.isEmpty())
            report.lines << failure.remedy;
        return fail(kNotOpened, failure.reason);
    }
    Job job(*this, report, session);
    switch (command) {
    case CliCommand::ParamsSave:
        job.SaveParameters(file);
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
    case CliCommand::Ports:
    case CliCommand::ModbusRate:
        break;
    }
    job.Finish();
    session.Close();
    return report;
}
