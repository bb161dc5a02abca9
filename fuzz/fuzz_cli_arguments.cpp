// korvant-cli's command line: the arguments are the input's NUL-separated
// pieces, read as the program reads its own. Whatever they are, the reading
// gives the same answer twice, explains every refusal, and a request it
// accepts holds only what each command may run with: a Modbus request only
// what the master can send whole.
#include "cli/CliRequest.h"
#include "cli/PortTarget.h"
#include "modbus/BusScan.h"
#include "modbus/PollSetup.h"

#include "FuzzCheck.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>

namespace {

bool TakesFile(CliCommand command)
{
    return command == CliCommand::ParamsSave || command == CliCommand::ParamsLoad || command == CliCommand::ParamsDiff ||
           command == CliCommand::ProgramLoad || command == CliCommand::Firmware;
}

// Whether `port` was given to --port, as the next argument or after "=".
bool GivenAsPort(const QStringList& arguments, const QString& port)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--port=") + port)
            return true;
        if (arguments[i] == QStringLiteral("--port") && i + 1 < arguments.size() && arguments[i + 1] == port)
            return true;
    }
    return false;
}

void CheckModbusRequest(const CliRequest& request)
{
    const CliCommand command = request.command;
    FUZZ_CHECK(request.parity == 'N' || request.parity == 'E' || request.parity == 'O');
    FUZZ_CHECK(request.dataBits == 7 || request.dataBits == 8);
    FUZZ_CHECK(request.stopBits == 1 || request.stopBits == 2);
    FUZZ_CHECK(command == CliCommand::ModbusWrite || (request.values.isEmpty() && !request.coils && !request.multiple));
    FUZZ_CHECK(command == CliCommand::ModbusPoll || (request.rows.isEmpty() && request.polls == 0));
    // --format json: a poll's cycles or a log's samples.
    FUZZ_CHECK(!request.pollJson || command == CliCommand::ModbusPoll || command == CliCommand::Log);
    if (!IsModbusMasterCommand(command))
        return;
    FUZZ_CHECK(request.timeoutMs >= 1 && request.timeoutMs <= 60'000);
    QString why;
    switch (command) {
    case CliCommand::ModbusRead:
        FUZZ_CHECK(RowProblem(request.row).isEmpty());
        break;
    case CliCommand::ModbusWrite: {
        FUZZ_CHECK(!request.values.isEmpty());
        const std::optional<ModbusWrite> write = BuildWrite(request.row.id, request.address, request.coils, request.values,
                                                            request.row.format, request.multiple, &why);
        FUZZ_CHECK(write && write->values.size() >= std::size_t(request.values.size()));
        FUZZ_CHECK(write->Function() == (request.coils ? (write->values.size() > 1 || request.multiple ? 15 : 5)
                                                       : (write->values.size() > 1 || request.multiple ? 16 : 6)));
        break;
    }
    case CliCommand::ModbusScan:
        FUZZ_CHECK(ScanProblem(BusScan{request.scanFrom, request.scanTo, std::chrono::milliseconds(request.limitMs)}).isEmpty());
        break;
    case CliCommand::ModbusPoll:
        FUZZ_CHECK(!request.rows.isEmpty() && request.rows.size() <= kMostRows);
        for (const PollRow& row : request.rows)
            FUZZ_CHECK(RowProblem(row).isEmpty());
        FUZZ_CHECK(request.periodMs >= 0 && request.periodMs <= kLongestPeriodMs);
        FUZZ_CHECK(request.polls >= 0 && request.ports.size() == 1 && !request.json);
        break;
    default:
        break;
    }
}

void CheckRequest(const QStringList& arguments, const CliRequest& request)
{
    FUZZ_CHECK((request.command == CliCommand::Ports) == request.ports.isEmpty());
    QStringList distinct = request.ports;
    FUZZ_CHECK(distinct.removeDuplicates() == 0);
    for (const QString& port : request.ports) {
        FUZZ_CHECK(!port.isEmpty());
        // A COM name or a device path: nothing else gets as far as a port.
        FUZZ_CHECK(ComNumber(port) || port.contains(u'/'));
        FUZZ_CHECK(GivenAsPort(arguments, port));
        // Each drive's file is the file with the port named in it, nothing else.
        const QString file = FileForPort(request.file, port);
        if (!port.contains(u'{') && !port.contains(u'}'))
            FUZZ_CHECK(!file.contains(QStringLiteral("{port}")));
        FUZZ_CHECK(file.size() == request.file.size() + request.file.count(QStringLiteral("{port}")) * (port.size() - 6));
    }
    FUZZ_CHECK(TakesFile(request.command) == !request.file.isEmpty());
    FUZZ_CHECK(request.command == CliCommand::Send || request.text.isEmpty());
    FUZZ_CHECK(!request.verify || request.command == CliCommand::ParamsLoad);
    // --verify=all is a --verify, and only from an argument that is just that.
    FUZZ_CHECK(!request.verifyAll || (request.verify && arguments.contains(QStringLiteral("--verify=all"))));
    FUZZ_CHECK(!request.readVersion || TakesReadVersion(request.command));
    FUZZ_CHECK(!request.quiet || arguments.contains(QStringLiteral("--quiet")));
    FUZZ_CHECK(!request.noBackup || request.command == CliCommand::Firmware);
    const int bauds[] = {4800, 9600, 19200, 38400, 57600, 115200};
    FUZZ_CHECK(std::find(std::begin(bauds), std::end(bauds), request.baud) != std::end(bauds));
    // A firmware update may wait as long as it is told; a send up to an hour.
    FUZZ_CHECK(request.timeoutMs >= 0 && (request.command == CliCommand::Firmware || request.timeoutMs <= 3'600'000));
    // 0: a log until it is stopped.
    FUZZ_CHECK((request.seconds >= 1 || (request.command == CliCommand::Log && request.seconds == 0)) &&
               request.seconds <= 86'400);
    FUZZ_CHECK(request.command != CliCommand::Log || request.ports.size() == 1);
    FUZZ_CHECK(request.deviceId >= 1 && request.deviceId <= 247);
    FUZZ_CHECK(request.value >= 0 && request.value <= 65535);
    // Several drives never save into one file.
    FUZZ_CHECK(request.command != CliCommand::ParamsSave || request.ports.size() < 2 ||
               request.file.contains(QStringLiteral("{port}")));
    CheckModbusRequest(request);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QStringList arguments;
    if (size > 0) {
        for (const QByteArray& piece : QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0'))
            arguments << QString::fromUtf8(piece);
    }
    const CliParse parse = ParseCli(arguments);
    const CliParse again = ParseCli(arguments);
    FUZZ_CHECK(parse.outcome == again.outcome && parse.message == again.message && parse.json == again.json);
    // --json is told however the rest reads, and only from an argument that is just that.
    if (parse.json)
        FUZZ_CHECK(arguments.contains(QStringLiteral("--json")));
    switch (parse.outcome) {
    case CliParse::Outcome::Usage:
    case CliParse::Outcome::Help:
        FUZZ_CHECK(!parse.message.trimmed().isEmpty());
        break;
    case CliParse::Outcome::Version:
        FUZZ_CHECK(parse.message.startsWith(QStringLiteral("korvant-cli ")) && arguments.contains(QStringLiteral("--version")));
        break;
    case CliParse::Outcome::Run:
        FUZZ_CHECK(parse.json == parse.request.json);
        CheckRequest(arguments, parse.request);
        break;
    }
    return 0;
}
