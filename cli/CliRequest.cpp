/*
 * Turns the command line of korvant-cli into one CliParse: a request ready to run, a help or
 * version text, or a refusal with its message. ParseCli hands the arguments to a Reader, which
 * first sorts them into words, bare flags and options with values, then lets the words choose the
 * command, and only then checks flags and values against that command. The order matters because
 * an option may stand before the command it belongs to, and the same option can have another range
 * or meaning for another command. The modbus commands other than modbus-rate get a further check
 * once all options are read. The helpers at the end name a command, tell which commands share a
 * trait, and fill a port name into a file name.
 */
#include "cli/CliRequest.h"

#include "cli/CommandText.h"
#include "cli/PortTarget.h"
#include "cli/ToolVersion.h"
#include "core/FirmwareUpdate.h"
#include "modbus/BusScan.h"
#include "modbus/PollSetup.h"
#include "modbus/RegisterAddress.h"
#include "serial/NetworkAddress.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <QCoreApplication>

namespace {

// This file's texts, in the program's language.
struct Words {
    // The context set here has to equal the one in the QT_TRANSLATE_NOOP texts below. With another
    // name, tr() would find no translation for them and would give back the source text.
    Q_DECLARE_TR_FUNCTIONS(CliRequest)
};

// The rates --baud accepts. The refusal message in Complete and its upper bound of 115200 are
// written out separately, so a new rate has to be added there too.
constexpr int kBauds[] = {4800, 9600, 19200, 38400, 57600, 115200};

// QT_TRANSLATE_NOOP only marks the text for the translation tools; the translation is looked up
// when Words::tr(kUsage) runs. The ranges and defaults in the text are plain words, not taken from
// the checks below: "1-120" for --connect-timeout, for instance, stands again as numbers in
// Complete. Change both together.
const char* const kUsage = QT_TRANSLATE_NOOP(
    "CliRequest", "用法：\n"
                  "  korvant-cli ports [--json]\n"
                  "  korvant-cli --port P [--port P]... [--baud N] [--connect-timeout S] [--json] [--quiet]\n"
                  "              [--read-version] COMMAND\n"
                  "  korvant-cli --version\n"
                  "\n"
                  "COMMAND：\n"
                  "  params save FILE            讀取驅動器的參數區塊，寫入 FILE\n"
                  "  params load FILE [--verify[=all]]\n"
                  "                              下載 FILE 的參數；--verify 之後再讀回，比較參數下載寫入的參數\n"
                  "                              （--verify=all：每一個）\n"
                  "  params diff FILE            比較驅動器與 FILE 的參數\n"
                  "  program load FILE           下載程式檔\n"
                  "  firmware FILE [--no-backup] [--timeout MS]\n"
                  "                              以 Intel HEX 檔更新驅動器韌體（先備份參數）\n"
                  "  version                     顯示驅動器的版本\n"
                  "  send TEXT [--expect PROMPT] [--timeout MS]\n"
                  "                              送出一行命令，顯示回應\n"
                  "  modbus-rate [--seconds N] [--id N] [--address A] [--value V]\n"
                  "                              Modbus 寫入暫存器的每秒次數\n"
                  "  modbus read --function 1|2|3|4 --address A --count N [--id ID] [--format F]\n"
                  "  modbus write --address A [--coil] [--multiple] [--id ID] [--format F] VALUE...\n"
                  "  modbus scan [--from A] [--to B] [--limit-ms MS]\n"
                  "  modbus poll --row ID:FUNCTION:ADDRESS:COUNT[:F]... --period MS (--count N | --seconds S)\n"
                  "              [--format csv|json]\n"
                  "                              Modbus RTU 主站：讀取、寫入、掃描匯流排、輪詢\n"
                  "  log [--seconds S] [--format csv|json]\n"
                  "                              記錄驅動器印出的數值（pos:1234,vel:56 或 12 34）\n"
                  "\n"
                  "P 是通訊埠清單中的 COM 名稱（KORVANT_PORTS，或程式找到的順序；com1 即 COM1），\n"
                  "或裝置路徑（含 /，照給的樣子使用）。只開啟終端機裝置：一般檔案、具名管道或其他\n"
                  "裝置不會被開啟。P 也可以是網路上的通訊埠：rfc2217://主機:埠（RFC 2217 伺服器，\n"
                  "例如 ser2net 或 labgrid）或 tcp://主機:埠（原始 TCP，線路設定由伺服器決定），\n"
                  "或 COMn=裝置或位址（以 COMn 為名）。同一個裝置不可給兩次。--connect-timeout：\n"
                  "網路通訊埠開啟時最多等伺服器幾秒（1-120，預設 5）。RFC 2217 與原始 TCP 不加密、\n"
                  "不驗證身分。\n"
                  "--port 可給多次：每台驅動器同時執行，各用一個執行緒；FILE 中的 {port}\n"
                  "換成各埠的名稱（COM 名稱或裝置檔名）。--baud 預設 9600（8 位元、無同位、\n"
                  "1 停止位元、XON/XOFF）。結果在標準輸出：找到的內容，然後一張表列出各埠的結束碼\n"
                  "與結果；--json 時每個埠一行 JSON 記錄：工具與版本、命令與引數、埠與裝置、開始與\n"
                  "結束的時間、每個檔案的大小與 SHA-256、送出的行數與位元組數、結果碼 code 與結果\n"
                  "（欄位見 man korvant-cli；用法錯誤時也有一個記錄）。送出的每個位元組都離開通訊埠\n"
                  "後才結束。進度在標準錯誤：終端機上每台驅動器一行，就地更新；不是終端機時每個階段\n"
                  "一行，檔案每送出十分之一一行；--quiet 不顯示進度與說明，只有結果。--read-version：\n"
                  "命令結束後再讀取驅動器的版本（記錄的 drive_version）。--version：工具的版本與授權。\n"
                  "\n"
                  "結束碼：0 完成（diff、--verify：相同）；1 有差異或驅動器沒有確認（modbus：例外回應）；\n"
                  "2 用法或檔案錯誤；3 通訊埠無法開啟；4 驅動器沒有回應（一個位元組也沒有收到；modbus：\n"
                  "逾時或回應有錯）、連線中斷或有位元組沒有送出；5 無法寫入標準輸出；130 被中斷。\n"
                  "多個埠時取其中最大的。各命令的說明：korvant-cli COMMAND --help\n");

// Pairs a command with its untranslated help text, which HelpOf translates when it is asked for.
struct CommandHelp {
    CliCommand command;
    const char* text;
};

// Searched from the front by HelpOf, so the order of the entries has no effect on the result. A
// command left out here would be answered with the whole usage text instead.
constexpr CommandHelp kHelp[] = {
    {CliCommand::Ports,
     QT_TRANSLATE_NOOP("CliRequest", "korvant-cli ports [--json]\n"
                                     "列出通訊埠：COM 名稱、裝置、/dev/serial/by-id 名稱、USB 廠商:產品與序號，\n"
                                     "以及目前的使用者能否開啟。KORVANT_PORTS 中的網路通訊埠列出它的位址，\n"
                                     "「可開啟」一欄為「網路」（伺服器是否回應，開啟時才知道）。\n")},
    {CliCommand::ParamsSave,
     QT_TRANSLATE_NOOP("CliRequest",
                       "korvant-cli --port P params save FILE\n"
                       "送出 ULC，把驅動器的參數區塊（{ 到 }，每行 CR LF）寫入 FILE；\n"
                       "寫成的檔案可由 params load 與視窗的參數下載讀回。檔案只在完整寫好後取代舊檔。\n")},
    {CliCommand::ParamsLoad,
     QT_TRANSLATE_NOOP("CliRequest",
                       "korvant-cli --port P params load FILE [--verify[=all]] [--go-on-without-prompts]\n"
                       "以參數下載的對話把 FILE 的參數區塊下載到驅動器（與視窗送出的位元組相同，\n"
                       "每 20 ms 一行），然後 SAVE C。--verify：再讀回參數區塊，逐一比較 FILE 中\n"
                       "參數下載寫入的參數（1 到 51、66 與 76），其他的列為沒有比較（驅動器保留它們\n"
                       "原來的值）；--verify=all：比較 FILE 中的每個參數。驅動器沒有送出等待的提示時\n"
                       "就此結束，不再送出；--go-on-without-prompts：像視窗一樣繼續送下去。\n")},
    {CliCommand::ParamsDiff,
     QT_TRANSLATE_NOOP("CliRequest", "korvant-cli --port P params diff FILE\n"
                                     "讀取驅動器的參數區塊，與 FILE 逐一比較：每個不同的參數一行，\n"
                                     "PN 編號、頁面上的設定名稱、驅動器的值與檔案的值。相同時結束碼 0，不同時 1。\n")},
    {CliCommand::ProgramLoad,
     QT_TRANSLATE_NOOP("CliRequest", "korvant-cli --port P program load FILE [--go-on-without-prompts]\n"
                                     "以程式下載的對話把程式檔下載到驅動器，然後 SAVE P。進度顯示在標準錯誤。\n"
                                     "驅動器沒有送出等待的提示時就此結束，不再送出；--go-on-without-prompts：\n"
                                     "像視窗一樣繼續送下去。\n"
                                     "空的程式檔（只有空白行）或不是文字的檔案（含 NUL 或控制字元）不送出任何位元組：\n"
                                     "SAVE P 會把它存成驅動器的程式。\n")},
    {CliCommand::Firmware,
     QT_TRANSLATE_NOOP("CliRequest",
                       "korvant-cli --port P firmware FILE [--no-backup] [--timeout MS] [--go-on-without-prompts]\n"
                       "先檢查 FILE 是完整的 Intel HEX 檔；不是的話不送出任何位元組。接著讀取驅動器的\n"
                       "參數區塊，備份到 $XDG_DATA_HOME/korvant/backups（沒有回應的驅動器不備份，照常更新；\n"
                       "備份檔寫不成時停止，除非給了 --no-backup，那就完全不備份）。之後以 38400\n"
                       "baud 與 XON/XOFF 呼叫驅動器的載入程式，並立刻說明：請現在關閉驅動器的電源，\n"
                       "再重新開啟。載入程式 MS 毫秒內沒有回應時結束（no-answer，結束碼 4，韌體沒有\n"
                       "更新）；送出檔案後最多再等 MS 毫秒確認。MS 預設 1200000（20 分鐘，與視窗相同），\n"
                       "0 以上都可以。不用 --read-version：更新後驅動器要重新開機。載入程式沒有要求\n"
                       "檔案時不送出檔案；--go-on-without-prompts：像視窗一樣照樣送出。\n")},
    {CliCommand::Version,
     QT_TRANSLATE_NOOP("CliRequest",
                       "korvant-cli --port P version\n送出 ?VER，顯示驅動器的版本文字（記錄的 drive_version）。\n")},
    {CliCommand::Send,
     QT_TRANSLATE_NOOP("CliRequest", "korvant-cli --port P send TEXT [--expect PROMPT] [--timeout MS]\n"
                                     "送出 TEXT（補上 CR LF），顯示回應：有 --expect 時直到收到 PROMPT 或逾時\n"
                                     "（預設 10000 ms，沒收到時結束碼 4），否則等 --timeout（預設 1000 ms）。\n")},
    {CliCommand::ModbusRead,
     QT_TRANSLATE_NOOP(
         "CliRequest",
         "korvant-cli --port P modbus read --function 1|2|3|4 --address A --count N [--id ID] [--format F]\n"
         "讀取裝置 ID（1-247，預設 1）從位址 A（0-65535，線上的位址）起的 N 個：功能 1 線圈、\n"
         "2 離散輸入（最多 2000），3 保持暫存器、4 輸入暫存器（最多 125）。每個值一行\n"
         "「位址 值」。F 是值的格式：unsigned（預設）、signed、hex、binary，或 32 位元的\n"
         "int32-abcd、int32-cdab、int32-badc、int32-dcba、float-abcd、float-cdab、\n"
         "float-badc、float-dcba（A 是最高位元組；每個值兩個暫存器，N 要是偶數）。\n"
         "共用選項：--baud、--parity N|E|O、--data-bits 7|8、--stop-bits 1|2（預設 8N1）、\n"
         "--timeout MS（等回應，預設 1000）。結束碼 0 有回應，1 例外回應，4 逾時或回應有錯。\n")},
    {CliCommand::ModbusWrite,
     QT_TRANSLATE_NOOP(
         "CliRequest",
         "korvant-cli --port P modbus write --address A [--coil] [--multiple] [--id ID] [--format F] VALUE...\n"
         "從位址 A 起寫入 VALUE（格式 F，與 read 相同；--coil：線圈，0 或 1）。一個值：功能 06\n"
         "（--coil：05）；幾個值或 32 位元格式：16（15）；--multiple：一個值也用 16（15），給只收\n"
         "16 的裝置。最多 123 個暫存器或 1968 個線圈。裝置確認了才是完成。\n")},
    {CliCommand::ModbusScan,
     QT_TRANSLATE_NOOP("CliRequest", "korvant-cli --port P modbus scan [--from A] [--to B] [--limit-ms MS]\n"
                                     "對裝置 ID A 到 B（預設 1 到 247）各送一個短的要求（讀取保持暫存器 0），\n"
                                     "每個等 MS 毫秒（預設 100），一行列出一個回應的 ID；例外回應也算在。\n"
                                     "有 ID 回應時結束碼 0，沒有時 4。\n")},
    {CliCommand::ModbusPoll,
     QT_TRANSLATE_NOOP("CliRequest",
                       "korvant-cli --port P modbus poll --row ID:FUNCTION:ADDRESS:COUNT[:F]... --period MS\n"
                       "                                 (--count N | --seconds S) [--format csv|json]\n"
                       "每 MS 毫秒依序讀取每一列（--row 可給多次，欄位與 read 相同），共 N 次或 S 秒。\n"
                       "每次一行，寫在標準輸出：csv（預設，第一行是欄位名稱：time 與每個值的\n"
                       "ID/功能/位址）或 json（每次一個物件）；最後的結果表在標準錯誤（json 時在標準輸出，\n"
                       "一個物件）。只用一個 --port。結束碼取所有要求中最差的。\n")},
    {CliCommand::Log,
     QT_TRANSLATE_NOOP("CliRequest",
                       "korvant-cli --port P log [--seconds S] [--format csv|json]\n"
                       "讀取驅動器程式印出的數值行，S 秒（1-86400）或直到 Ctrl-C，每行一個樣本寫在標準輸出：\n"
                       "一行中以逗號、空白或 tab 分開的 name:value、name=value（名稱即數列名稱）或純數字\n"
                       "（數列 1、2、…）；沒有數字的行略過。csv（預設）：第一行是欄位名稱 time 與各數列，\n"
                       "出現新的數列時再寫一次；json：每個樣本一個物件 {\"time\":…,\"values\":{…}}。\n"
                       "time 是行尾到達的本地時間，含毫秒。最後的結果在標準錯誤（json 時在標準輸出）。\n"
                       "只用一個 --port。結束碼 0 完成（沒有 --seconds 時 Ctrl-C 也是），130 在 S 秒之前\n"
                       "被中斷，4 連線中斷。\n")},
    {CliCommand::ModbusRate,
     QT_TRANSLATE_NOOP("CliRequest",
                       "korvant-cli --port P modbus-rate [--seconds N] [--id N] [--address A] [--value V]\n"
                       "以 Modbus RTU 反覆寫入一個保持暫存器（功能 06），顯示每秒確認的次數與平均。\n"
                       "預設 10 秒、裝置 ID 1（1-247）、位址 40400、值 1。\n")},
};

// Gives the translated help of one command. The texts end in a line break, so that ModbusHelp and
// Help can join several of them without a separator.
QString HelpOf(CliCommand command)
{
    // A linear search is enough for a table this short that is read once or a few times in a run.
    for (const CommandHelp& help : kHelp) {
        if (help.command == command)
            return Words::tr(help.text);
    }
    // Reached only for a command that has no entry in the table.
    return Words::tr(kUsage);
}

// What is wrong with a --port that is, or names, a network address: it is
// written as one and is not one. Empty when it is none or a valid one.
QString PortProblem(const QString& given)
{
    const qsizetype equals = given.indexOf(u'=');
    const QString device = equals > 0 && ComNumber(given.left(equals)) ? given.mid(equals + 1) : given;
    // Says that a COM name was given with nothing after its equals sign.
    if (device.isEmpty())
        return Words::tr("--port %1 沒有裝置").arg(given);
    // Only a text that looks like a network address is refused for not being one; device paths and
    // plain COM names pass through here without a word.
    if (LooksLikeNetworkAddress(device) && !ParseNetworkAddress(device))
        return Words::tr("--port %1：%2 不是網路通訊埠的位址（rfc2217://主機:埠 或 tcp://主機:埠）").arg(given, device);
    return {};
}

// Reads a decimal number from least to most, both ends included. Anything else gives nullopt: an
// empty text, 0x10, a number too large for int, or +5, which toInt alone would take. Callers test
// the optional and not the number, because 0 is a valid value for several options.
std::optional<int> WholeNumber(const QString& text, int least, int most)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok || text.startsWith(u'+') || value < least || value > most)
        return std::nullopt;
    return value;
}

// Reads one command line in two steps. Read goes through the arguments once and fills the members;
// Interpret and Complete then use what was gathered. The members are never cleared, so an object
// serves for a single Read.
class Reader {
public:
    // Keeps a reference, not a copy: the argument list has to live until Read has returned.
    explicit Reader(const QStringList& arguments) : m_arguments(arguments) {}

    // Reads every argument, also after one that is wrong: whether --json was
    // given decides how even a refusal is answered.
    CliParse Read()
    {
        // The arguments that are no options, in the order given: the command, its second word if
        // it has one, then its file, text or values.
        QStringList words;
        std::optional<CliParse> refused;
        // Keeps the first refusal only, so the message is about the earliest mistake even when
        // later arguments are wrong as well.
        const auto refuse = [&](const QString& message) {
            if (!refused)
                refused = Usage(message);
        };
        for (qsizetype i = 0; i < m_arguments.size(); ++i) {
            const QString& argument = m_arguments[i];
            QString name = argument;
            std::optional<QString> attached;
            // Splits at the first equals sign only, so that a value may hold more of them:
            // --port=COM3=/dev/ttyS0 gives the name --port and the value COM3=/dev/ttyS0. An
            // attached value may be empty, which is not the same as none: the optional is set
            // then.
            if (argument.startsWith(QStringLiteral("--")) && argument.contains(u'=')) {
                name = argument.section(u'=', 0, 0);
                attached = argument.section(u'=', 1);
            }
            // After a bare -- everything is a word, whatever it begins with. This is how send can
            // be given a text such as --help.
            if (name == QStringLiteral("--") ) {
                words += m_arguments.mid(i + 1);
                break;
            }
            // A single dash does not make an option, so a negative number such as -5 arrives as a
            // word and can be a value of modbus write.
            if (!name.startsWith(QStringLiteral("--")) || name.size() == 2) {
                words << argument;
                continue;
            }
            // Only noted here, since the command the help is for may come later on the line.
            if (name == QStringLiteral("--help")) {
                m_help = true;
                continue;
            }
            if (name == QStringLiteral("--version")) {
                if (attached)
                    refuse(Words::tr("--version 不接受值"));
                // Noted, not answered at once: the arguments that follow are still read, and a
                // refusal among them goes before the version.
                m_version = true;
                continue;
            }
            // --verify, or --verify=all.
            if (name == QStringLiteral("--verify")) {
                // The value counts only when attached. In "params load FILE --verify all" the last
                // part is a word of its own, and Complete refuses it as one argument too many.
                if (attached && *attached != QStringLiteral("all"))
                    refuse(Words::tr("--verify 只接受 --verify=all，不是 %1").arg(argument));
                else
                    m_flags << (attached ? QStringLiteral("--verify=all") : name);
                continue;
            }
            // Flags without a value. Here they are only collected; whether the command may take
            // them is decided in Complete. They are looked up with contains, so giving one twice
            // is the same as giving it once.
            if (name == QStringLiteral("--json") || name == QStringLiteral("--no-backup") ||
                name == QStringLiteral("--coil") || name == QStringLiteral("--multiple") ||
                name == QStringLiteral("--quiet") || name == QStringLiteral("--read-version") ||
                name == QStringLiteral("--go-on-without-prompts")) {
                if (attached)
                    refuse(Words::tr("%1 不接受值").arg(name));
                else
                    m_flags << name;
                continue;
            }
            // An unknown option does not take the next argument with it, as there is no telling
            // whether it wanted one. That argument may then end up among the words, which does no
            // harm: the refusal is already set.
            if (!IsValued(name)) {
                refuse(Words::tr("不認得的選項 %1").arg(name));
                continue;
            }
            QString value;
            if (attached) {
                value = *attached;
            } else if (i + 1 < m_arguments.size()) {
                // The next argument is taken as the value whatever it looks like, also when it
                // begins with two dashes. Moving i on keeps the loop from reading it a second
                // time.
                value = m_arguments[++i];
            } else {
                refuse(Words::tr("%1 需要一個值").arg(name));
                continue;
            }
            // Kept as pairs in the order given, because --port and --row may be repeated. For the
            // other options Complete goes through the pairs in turn, so the last one given
            // decides, but each one has to be valid.
            m_values << std::pair{name, value};
        }
        // The order of precedence: a refusal, then --version, then the command. Help is answered
        // inside Interpret, so a line with both --help and an unknown option is refused.
        CliParse parse = refused ? *refused : m_version ? VersionAnswer() : Interpret(words);
        // Set last and from the flags, because the parse may be a fresh one made by Usage, Help or
        // VersionAnswer that knows nothing of --json.
        parse.json = m_flags.contains(QStringLiteral("--json"));
        return parse;
    }

private:
    // The options that take a value. A new one has to be listed here, or Read refuses it as
    // unknown, and also needs a branch in Complete or ModbusOption, or it is refused as not
    // belonging to the command.
    static bool IsValued(const QString& name)
    {
        for (const char* valued : {"--port", "--baud", "--expect", "--timeout", "--seconds", "--id", "--address", "--value",
                                   "--parity", "--data-bits", "--stop-bits", "--function", "--count", "--format", "--from",
                                   "--to", "--limit-ms", "--period", "--row", "--connect-timeout"})
            if (name == QLatin1String(valued))
                return true;
        return false;
    }

    // The answer to --version: the text alone, with the request left at its defaults since nothing
    // is to be run.
    static CliParse VersionAnswer()
    {
        CliParse parse;
        parse.outcome = CliParse::Outcome::Version;
        parse.message = VersionStatement();
        return parse;
    }

    // Builds the refusal from a new CliParse, so nothing of a half-filled request goes back to the
    // caller.
    CliParse Usage(const QString& message) const
    {
        CliParse parse;
        parse.outcome = CliParse::Outcome::Usage;
        parse.message = message;
        return parse;
    }

    // Picks the command from the first word, and from the second for params, program and modbus.
    // What is left in rest belongs to the command itself and goes on to Complete.
    CliParse Interpret(const QStringList& words)
    {
        CliParse parse;
        CliRequest& request = parse.request;
        // Without any command, --help gives the whole usage text; otherwise a command is required.
        if (words.isEmpty()) {
            if (m_help) {
                parse.outcome = CliParse::Outcome::Help;
                parse.message = Words::tr(kUsage);
                return parse;
            }
            return Usage(Words::tr("沒有命令"));
        }
        const QString first = words[0];
        QStringList rest = words.mid(1);
        if (first == QStringLiteral("params")) {
            if (rest.isEmpty())
                return m_help ? Help(CliCommand::ParamsSave, true)
                              : Usage(Words::tr("params 之後要有 save、load 或 diff"));
            // takeFirst removes the second word, so that Complete finds only the file in rest.
            const QString what = rest.takeFirst();
            if (what == QStringLiteral("save"))
                request.command = CliCommand::ParamsSave;
            else if (what == QStringLiteral("load"))
                request.command = CliCommand::ParamsLoad;
            else if (what == QStringLiteral("diff"))
                request.command = CliCommand::ParamsDiff;
            else
                return Usage(Words::tr("params 之後要有 save、load 或 diff，不是 %1").arg(what));
        } else if (first == QStringLiteral("program")) {
            // The test for an empty list has to come first, since takeFirst needs an element. It
            // also removes "load" when it is there. With --help, a missing or wrong second word
            // still gets the help, as program has only this one form.
            if (rest.isEmpty() || rest.takeFirst() != QStringLiteral("load"))
                return m_help ? Help(CliCommand::ProgramLoad) : Usage(Words::tr("program 之後要有 load"));
            request.command = CliCommand::ProgramLoad;
        } else if (first == QStringLiteral("firmware")) {
            request.command = CliCommand::Firmware;
        } else if (first == QStringLiteral("version")) {
            request.command = CliCommand::Version;
        } else if (first == QStringLiteral("send")) {
            request.command = CliCommand::Send;
        } else if (first == QStringLiteral("modbus-rate")) {
            request.command = CliCommand::ModbusRate;
        } else if (first == QStringLiteral("modbus")) {
            // An empty text stands for "no second word" in the branches below: with --help it
            // gives the help of all four modbus commands, without it a refusal that quotes no
            // word. A wrong second word is refused even with --help.
            const QString what = rest.isEmpty() ? QString() : rest.takeFirst();
            if (what == QStringLiteral("read"))
                request.command = CliCommand::ModbusRead;
            else if (what == QStringLiteral("write"))
                request.command = CliCommand::ModbusWrite;
            else if (what == QStringLiteral("scan"))
                request.command = CliCommand::ModbusScan;
            else if (what == QStringLiteral("poll"))
                request.command = CliCommand::ModbusPoll;
            else if (m_help && what.isEmpty())
                return ModbusHelp();
            else
                return Usage(what.isEmpty()
                                 ? Words::tr("modbus 之後要有 read、write、scan 或 poll")
                                 : Words::tr("modbus 之後要有 read、write、scan 或 poll，不是 %1").arg(what));
        } else if (first == QStringLiteral("log")) {
            request.command = CliCommand::Log;
        } else if (first == QStringLiteral("ports")) {
            request.command = CliCommand::Ports;
        } else {
            return Usage(Words::tr("不認得的命令 %1").arg(first));
        }
        // Comes before Complete, so that "firmware --help" needs neither a FILE nor a --port and
        // its option values are not checked.
        if (m_help)
            return Help(request.command);
        return Complete(parse, rest);
    }

    // Joins the help of the four modbus commands into one answer, for "modbus --help" without a
    // second word.
    CliParse ModbusHelp() const
    {
        CliParse parse;
        parse.outcome = CliParse::Outcome::Help;
        for (CliCommand command : {CliCommand::ModbusRead, CliCommand::ModbusWrite, CliCommand::ModbusScan, CliCommand::ModbusPoll})
            parse.message += HelpOf(command);
        return parse;
    }

    // With allParams the given command is not looked at and the help of all three params commands
    // is joined, for "params --help".
    CliParse Help(CliCommand command, bool allParams = false) const
    {
        CliParse parse;
        parse.outcome = CliParse::Outcome::Help;
        parse.message = allParams ? HelpOf(CliCommand::ParamsSave) + HelpOf(CliCommand::ParamsLoad) + HelpOf(CliCommand::ParamsDiff)
                                  : HelpOf(command);
        return parse;
    }

    // The options ModbusOption deals with. --timeout and --seconds are not among them although
    // some modbus commands take them: other commands share them, so Complete reads them itself.
    static bool IsModbusOption(const QString& name)
    {
        for (const char* option : {"--parity", "--data-bits", "--stop-bits", "--id", "--function", "--address", "--count",
                                   "--format", "--from", "--to", "--limit-ms", "--period", "--row"})
            if (name == QLatin1String(option))
                return true;
        return false;
    }

    // Which of the master's options each command takes.
    static bool TakesModbusOption(CliCommand command, const QString& name)
    {
        // The line settings go with every command this is asked about: Complete calls it for the
        // master's commands only.
        if (name == QStringLiteral("--parity") || name == QStringLiteral("--data-bits") || name == QStringLiteral("--stop-bits"))
            return true;
        switch (command) {
        case CliCommand::ModbusRead:
            return name == QStringLiteral("--id") || name == QStringLiteral("--function") || name == QStringLiteral("--address") ||
                   name == QStringLiteral("--count") || name == QStringLiteral("--format");
        // Neither --function nor --count: a write is described by its values together with --coil
        // and --multiple.
        case CliCommand::ModbusWrite:
            return name == QStringLiteral("--id") || name == QStringLiteral("--address") || name == QStringLiteral("--format");
        case CliCommand::ModbusScan:
            return name == QStringLiteral("--from") || name == QStringLiteral("--to") || name == QStringLiteral("--limit-ms");
        case CliCommand::ModbusPoll:
            return name == QStringLiteral("--row") || name == QStringLiteral("--period") || name == QStringLiteral("--count") ||
                   name == QStringLiteral("--format");
        default:
            return false;
        }
    }

    // A row of a poll, "ID:FUNCTION:ADDRESS:COUNT[:FORMAT]".
    static std::optional<PollRow> ReadRow(const QString& text, QString* why)
    {
        // split keeps empty fields, so "1:3:100:" has four of them and fails at the count, not
        // here. For "1:3:100:2:hex" the fields are ID 1, function 3, address 100, count 2 and the
        // format hex.
        const QStringList fields = text.split(u':');
        if (fields.size() != 4 && fields.size() != 5) {
            *why = Words::tr("--row %1 不是 ID:功能:位址:數量[:格式]").arg(text);
            return std::nullopt;
        }
        PollRow row;
        // These ranges are wider than a request allows. They make sure of whole numbers from 0 up;
        // an ID of 300 passes here and is left to RowProblem, which can say what is wrong with it.
        const std::optional<int> id = WholeNumber(fields[0], 0, 65535);
        const std::optional<int> function = WholeNumber(fields[1], 0, 65535);
        const std::optional<int> address = WholeNumber(fields[2], 0, 1'000'000);
        const std::optional<int> count = WholeNumber(fields[3], 0, 1'000'000);
        if (!id || !function || !address || !count) {
            *why = Words::tr("--row %1：ID、功能、位址與數量都要是整數").arg(text);
            return std::nullopt;
        }
        row.id = *id;
        row.function = *function;
        row.address = *address;
        row.count = *count;
        if (fields.size() == 5) {
            // Without a fifth field the row keeps its default format; a fifth field that is there
            // has to name one, so an empty one is not taken for the default.
            const std::optional<ValueFormat> format = FormatNamed(fields[4]);
            if (!format) {
                *why = Words::tr("--row %1：格式 %2 不是 %3 之一").arg(text, fields[4], FormatNames());
                return std::nullopt;
            }
            row.format = *format;
        }
        // Judged last, when the format is known as well, because the row is checked as a whole. An
        // empty text means that nothing is wrong.
        if (const QString problem = RowProblem(row); !problem.isEmpty()) {
            *why = Words::tr("--row %1：%2（沒有送出任何要求）").arg(text, problem);
            return std::nullopt;
        }
        return row;
    }

    // One of the master's options; false, with the refusal in `refused`, when
    // its value is wrong. Options it does not know are left alone.
    bool ModbusOption(const QString& name, const QString& value, CliRequest& request, bool* functionGiven, bool* addressGiven,
                      bool* countGiven, bool* periodGiven, std::optional<QString>* format, CliParse* refused) const
    {
        // True means "not refused", not "handled". An option that is not for this command also
        // comes back as true, and the caller goes on to its remaining branches and refuses it at
        // the end.
        if (!IsModbusOption(name) || !TakesModbusOption(request.command, name))
            return true;
        // Returns false so that a branch can store the message and leave in one statement.
        const auto refuse = [&](const QString& message) {
            *refused = Usage(message);
            return false;
        };
        std::optional<int> number;
        if (name == QStringLiteral("--parity")) {
            if (value != QStringLiteral("N") && value != QStringLiteral("E") && value != QStringLiteral("O"))
                return refuse(Words::tr("--parity 必須是 N、E 或 O，不是 %1").arg(value));
            // The value is exactly one of three single letters by now, so there is a first
            // character to take.
            request.parity = value.at(0).toLatin1();
        } else if (name == QStringLiteral("--data-bits")) {
            if (value != QStringLiteral("7") && value != QStringLiteral("8"))
                return refuse(Words::tr("--data-bits 必須是 7 或 8，不是 %1").arg(value));
            request.dataBits = value.toInt();
        } else if (name == QStringLiteral("--stop-bits")) {
            if (value != QStringLiteral("1") && value != QStringLiteral("2"))
                return refuse(Words::tr("--stop-bits 必須是 1 或 2，不是 %1").arg(value));
            request.stopBits = value.toInt();
        } else if (name == QStringLiteral("--id")) {
            // Assigns and tests in one step: the condition is about whether the optional holds a
            // number. Zero is kept out because on the bus it addresses every device.
            if (!(number = WholeNumber(value, 1, kHighestDeviceId)))
                return refuse(Words::tr("--id 必須是 1 到 247（0 是匯流排上的每一台），不是 %1").arg(value));
            // Written to both places because the readers differ: the checks of modbus read and
            // write take the ID from the row, while modbus-rate keeps its own in deviceId.
            request.row.id = request.deviceId = *number;
        } else if (name == QStringLiteral("--function")) {
            if (!(number = WholeNumber(value, 1, 4)))
                return refuse(Words::tr("--function 必須是 1、2、3 或 4，不是 %1").arg(value));
            request.row.function = *number;
            *functionGiven = true;
        } else if (name == QStringLiteral("--address")) {
            if (!(number = WholeNumber(value, 0, 65535)))
                return refuse(Words::tr("--address 必須是 0 到 65535（線上的位址），不是 %1").arg(value));
            // Both are needed: modbus read is checked through the row, modbus write is built from
            // request.address.
            request.row.address = request.address = *number;
            *addressGiven = true;
        } else if (name == QStringLiteral("--count")) {
            // One option with two meanings. For a poll it is the number of rounds, up to
            // 1,000,000,000; for a read it is the number of items, where 2000 is only the outer
            // limit and RowProblem judges the count together with the function and format.
            const int most = request.command == CliCommand::ModbusPoll ? 1'000'000'000 : 2000;
            if (!(number = WholeNumber(value, 1, most)))
                return refuse(Words::tr("--count 必須是 1 到 %1，不是 %2").arg(most).arg(value));
            if (request.command == CliCommand::ModbusPoll)
                request.polls = *number;
            else
                request.row.count = *number;
            *countGiven = true;
        } else if (name == QStringLiteral("--format")) {
            *format = value;
        } else if (name == QStringLiteral("--from") || name == QStringLiteral("--to")) {
            // Each end is checked by itself. Whether they are in order can only be told when both
            // are read, so that is left to CheckModbus.
            if (!(number = WholeNumber(value, 1, kHighestDeviceId)))
                return refuse(Words::tr("%1 必須是 1 到 247，不是 %2").arg(name, value));
            (name == QStringLiteral("--from") ? request.scanFrom : request.scanTo) = *number;
        } else if (name == QStringLiteral("--limit-ms")) {
            if (!(number = WholeNumber(value, 1, 60'000)))
                return refuse(Words::tr("--limit-ms 必須是 1 到 60000，不是 %1").arg(value));
            request.limitMs = *number;
        } else if (name == QStringLiteral("--period")) {
            // Zero is accepted here, so --period has to be marked as given on its own: the number
            // alone does not tell.
            if (!(number = WholeNumber(value, 0, kLongestPeriodMs)))
                return refuse(Words::tr("--period 必須是 0 到 3600000 毫秒，不是 %1").arg(value));
            request.periodMs = *number;
            *periodGiven = true;
        } else if (name == QStringLiteral("--row")) {
            QString why;
            const std::optional<PollRow> row = ReadRow(value, &why);
            if (!row)
                return refuse(why);
            // Tested before the row is added, so the list never grows beyond kMostRows.
            if (request.rows.size() >= kMostRows)
                return refuse(Words::tr("最多 %1 個 --row").arg(kMostRows));
            request.rows << *row;
        }
        return true;
    }

    // What the master's command needs, checked once every option is read:
    // nothing goes out for a request that cannot be sent whole.
    CliParse CheckModbus(CliParse parse, bool functionGiven, bool addressGiven, bool countGiven, bool secondsGiven,
                         bool periodGiven, const std::optional<QString>& format) const
    {
        // Works on a copy of the parse. It comes back marked to run, or is dropped for the new one
        // that Usage makes.
        CliRequest& request = parse.request;
        parse.outcome = CliParse::Outcome::Run;
        switch (request.command) {
        case CliCommand::ModbusRead: {
            if (!functionGiven || !addressGiven || !countGiven)
                return Usage(Words::tr("modbus read 需要 --function、--address 與 --count"));
            // The text of --format was stored unread, because it names a value format for read and
            // write but csv or json for a poll. Here the command is known, so it can be
            // interpreted.
            if (format) {
                const std::optional<ValueFormat> named = FormatNamed(*format);
                if (!named)
                    return Usage(Words::tr("--format %1 不是 %2 之一").arg(*format, FormatNames()));
                request.row.format = *named;
            }
            // Has to follow the format: a count can be right for one-register values and wrong for
            // 32-bit ones, which take two registers each.
            if (const QString problem = RowProblem(request.row); !problem.isEmpty())
                return Usage(problem + Words::tr("（沒有送出任何要求）"));
            break;
        }
        case CliCommand::ModbusWrite: {
            if (!addressGiven)
                return Usage(Words::tr("modbus write 需要 --address"));
            if (format) {
                const std::optional<ValueFormat> named = FormatNamed(*format);
                if (!named)
                    return Usage(Words::tr("--format %1 不是 %2 之一").arg(*format, FormatNames()));
                request.row.format = *named;
            }
            QString why;
            // A trial run: only whether the request can be built is of interest here, and the
            // result is not kept. The values stay in the request as they were typed. A value that
            // does not fit is thus refused before a port is opened.
            if (!BuildWrite(request.row.id, request.address, request.coils, request.values, request.row.format,
                            request.multiple, &why))
                return Usage(why + Words::tr("（沒有送出任何要求）"));
            break;
        }
        case CliCommand::ModbusScan:
            // Also covers the case where only one end was given, which is then compared with the
            // default of the other. Equal ends are allowed and mean a single ID.
            if (request.scanFrom > request.scanTo)
                return Usage(Words::tr("--from %1 大於 --to %2").arg(request.scanFrom).arg(request.scanTo));
            break;
        case CliCommand::ModbusPoll:
            if (request.rows.isEmpty())
                return Usage(Words::tr("modbus poll 需要至少一個 --row"));
            if (!periodGiven)
                return Usage(Words::tr("modbus poll 需要 --period"));
            // True when both were given and when neither was; exactly one of them has to set the
            // length of the poll.
            if (countGiven == secondsGiven)
                return Usage(Words::tr("modbus poll 需要 --count 或 --seconds，其中一個"));
            // Zero rounds marks that --seconds sets the length instead.
            if (!countGiven)
                request.polls = 0;
            if (format && *format != QStringLiteral("csv") && *format != QStringLiteral("json"))
                return Usage(Words::tr("modbus poll 的 --format 是 csv 或 json，不是 %1").arg(*format));
            // Without --format the optional is empty and compares unequal to any text, so csv is
            // the default.
            request.pollJson = format == QStringLiteral("json");
            break;
        default:
            break;
        }
        return parse;
    }

    // The command's own words and options, and the options it may not take.
    CliParse Complete(CliParse parse, const QStringList& rest)
    {
        // A reference into the local parse, so what is filled in below is part of what is returned
        // at the end.
        CliRequest& request = parse.request;
        const CliCommand command = request.command;
        const bool takesFile = command == CliCommand::ParamsSave || command == CliCommand::ParamsLoad ||
                               command == CliCommand::ParamsDiff || command == CliCommand::ProgramLoad ||
                               command == CliCommand::Firmware;
        // How many words the command takes after its name: one for a file or the text of send,
        // otherwise none. modbus write is the exception, with one or more values.
        const int words = takesFile || command == CliCommand::Send ? 1 : 0;
        if (command == CliCommand::ModbusWrite) {
            if (rest.isEmpty())
                return Usage(Words::tr("modbus write 需要要寫入的值 VALUE"));
            request.values = rest;
        } else if (rest.size() != words) {
            // Too few words can only happen where one is needed, so the message has to tell just
            // the text of send from a file.
            if (rest.size() < words)
                return Usage(command == CliCommand::Send ? Words::tr("send 需要要送出的文字")
                                                         : Words::tr("需要檔案 FILE"));
            // The first word too many is at index words. For "ports x" words is 0, so x is named.
            return Usage(Words::tr("多餘的引數 %1").arg(rest.at(words)));
        }
        if (takesFile) {
            request.file = rest[0];
            if (request.file.isEmpty())
                return Usage(Words::tr("FILE 不可為空"));
        }
        if (command == CliCommand::Send) {
            request.text = rest[0];
            // The second argument is the name the message uses for what is wrong: TEXT here, the
            // option's name for --expect.
            if (const QString problem = ByteCharacterProblem(request.text, QStringLiteral("TEXT")); !problem.isEmpty())
                return Usage(problem);
        }
        request.json = m_flags.contains(QStringLiteral("--json"));
        // --verify=all is a flag text of its own, and it implies the plain --verify. When both are
        // given, the wider one holds.
        request.verifyAll = m_flags.contains(QStringLiteral("--verify=all"));
        request.verify = request.verifyAll || m_flags.contains(QStringLiteral("--verify"));
        if (request.verify && command != CliCommand::ParamsLoad)
            return Usage(Words::tr("--verify 只用於 params load"));
        request.quiet = m_flags.contains(QStringLiteral("--quiet"));
        request.readVersion = m_flags.contains(QStringLiteral("--read-version"));
        // Ahead of the general test below, which would refuse firmware too but could not give the
        // reason: the drive has to be restarted after an update before its version can be read.
        if (request.readVersion && command == CliCommand::Firmware)
            return Usage(Words::tr("--read-version 不用於 firmware：更新後驅動器要重新開機，才能讀取版本"));
        if (request.readVersion && !TakesReadVersion(command))
            return Usage(Words::tr("--read-version 只用於 params、program、version 與 send"));
        request.goOnWithoutPrompts = m_flags.contains(QStringLiteral("--go-on-without-prompts"));
        if (request.goOnWithoutPrompts && command != CliCommand::ParamsLoad && command != CliCommand::ProgramLoad &&
            command != CliCommand::Firmware)
            return Usage(Words::tr("--go-on-without-prompts 只用於 params load、program load 與 firmware"));
        request.noBackup = m_flags.contains(QStringLiteral("--no-backup"));
        if (request.noBackup && command != CliCommand::Firmware)
            return Usage(Words::tr("--no-backup 只用於 firmware"));
        request.coils = m_flags.contains(QStringLiteral("--coil"));
        request.multiple = m_flags.contains(QStringLiteral("--multiple"));
        if ((request.coils || request.multiple) && command != CliCommand::ModbusWrite)
            return Usage(Words::tr("%1 只用於 modbus write")
                             .arg(request.coils ? QStringLiteral("--coil") : QStringLiteral("--multiple")));
        // modbus poll and log choose their output with --format, which sets pollJson, so --json is
        // refused rather than being a second way to say it.
        if (request.json && command == CliCommand::ModbusPoll)
            return Usage(Words::tr("modbus poll 不用 --json：用 --format json"));
        if (request.json && command == CliCommand::Log)
            return Usage(Words::tr("log 不用 --json：用 --format json"));
        const bool modbus = IsModbusMasterCommand(command);
        // These tell an option that was given from a default. The request cannot: its fields hold
        // a number either way.
        bool functionGiven = false;
        bool addressGiven = false;
        bool countGiven = false;
        bool secondsGiven = false;
        bool periodGiven = false;
        std::optional<QString> format;

        bool timeoutGiven = false;
        // The branches are tried in order, and one with a command in its condition is passed over
        // for other commands. An option no branch takes reaches the last else: "modbus scan
        // --timeout 500" is refused there, since a scan has --limit-ms for that.
        for (const auto& [name, value] : m_values) {
            const auto only = [&](CliCommand allowed) { return command == allowed; };
            std::optional<int> number;
            if (name == QStringLiteral("--port")) {
                if (value.isEmpty())
                    return Usage(Words::tr("--port 不可為空"));
                // Either a COM name or something with a slash, which covers device paths, network
                // addresses and COM3=/dev/ttyS0. A bare ttyS0 is refused, so a forgotten /dev/ is
                // noticed here.
                if (!ComNumber(value) && !value.contains(u'/'))
                    return Usage(Words::tr("--port %1 不是 COM 名稱，也不是裝置路徑").arg(value));
                if (const QString problem = PortProblem(value); !problem.isEmpty())
                    return Usage(problem);
                if (request.ports.contains(value))
                    return Usage(Words::tr("--port %1 給了兩次").arg(value));
                request.ports << value;
            } else if (name == QStringLiteral("--baud")) {
                // The range only keeps out what cannot be a rate; the list decides. 14400 lies
                // within the range and is refused by the list.
                number = WholeNumber(value, 1, 115200);
                if (!number || std::find(std::begin(kBauds), std::end(kBauds), *number) == std::end(kBauds))
                    return Usage(
                        Words::tr("--baud 必須是 4800、9600、19200、38400、57600 或 115200，不是 %1").arg(value));
                request.baud = *number;
            } else if (name == QStringLiteral("--connect-timeout")) {
                if (!(number = WholeNumber(value, 1, 120)))
                    return Usage(Words::tr("--connect-timeout 必須是 1 到 120 秒，不是 %1").arg(value));
                request.connectTimeoutSeconds = *number;
            } else if (name == QStringLiteral("--expect") && only(CliCommand::Send)) {
                // An empty prompt cannot be allowed: an empty expect is how the request says that
                // no --expect was given, and the default timeout below depends on it.
                if (value.isEmpty())
                    return Usage(Words::tr("--expect 不可為空"));
                if (const QString problem = ByteCharacterProblem(value, name); !problem.isEmpty())
                    return Usage(problem);
                request.expect = value;
            } else if (name == QStringLiteral("--timeout") && only(CliCommand::Send)) {
                if (!(number = WholeNumber(value, 0, 3'600'000)))
                    return Usage(Words::tr("--timeout 必須是 0 到 3600000 的毫秒數，不是 %1").arg(value));
                request.timeoutMs = *number;
                timeoutGiven = true;
            } else if (name == QStringLiteral("--timeout") && only(CliCommand::Firmware)) {
                // Up to the largest int, unlike the hour that send allows: someone has to switch
                // the drive off and on while the update waits.
                if (!(number = WholeNumber(value, 0, std::numeric_limits<int>::max())))
                    return Usage(Words::tr("--timeout 必須是 0 以上的毫秒數，不是 %1").arg(value));
                request.timeoutMs = *number;
                timeoutGiven = true;
            } else if (name == QStringLiteral("--timeout") && modbus && command != CliCommand::ModbusScan) {
                // At least 1 ms here, where send and firmware also take 0.
                if (!(number = WholeNumber(value, 1, 60'000)))
                    return Usage(Words::tr("--timeout 必須是 1 到 60000 的毫秒數，不是 %1").arg(value));
                request.timeoutMs = *number;
                timeoutGiven = true;
            } else if (name == QStringLiteral("--format") && only(CliCommand::Log)) {
                if (value != QStringLiteral("csv") && value != QStringLiteral("json"))
                    return Usage(Words::tr("log 的 --format 是 csv 或 json，不是 %1").arg(value));
                // log shares this field with modbus poll, but reads its --format here, as it is
                // not one of the master's commands.
                request.pollJson = value == QStringLiteral("json");
            } else if (name == QStringLiteral("--seconds") &&
                       (only(CliCommand::ModbusRate) || only(CliCommand::ModbusPoll) || only(CliCommand::Log))) {
                if (!(number = WholeNumber(value, 1, 86'400)))
                    return Usage(Words::tr("--seconds 必須是 1 到 86400，不是 %1").arg(value));
                request.seconds = *number;
                secondsGiven = true;
            } else if (modbus && !ModbusOption(name, value, parse.request, &functionGiven, &addressGiven, &countGiven,
                                               &periodGiven, &format, &parse)) {
                // ModbusOption has replaced the whole parse with the refusal, so it can be
                // returned as it is.
                return parse;
            } else if (modbus && IsModbusOption(name) && TakesModbusOption(command, name)) {
                // The option was already stored by the call in the condition above. This branch
                // only keeps it from falling through to the refusal at the end.
                continue;
            } else if (name == QStringLiteral("--id") && only(CliCommand::ModbusRate)) {
                if (!(number = WholeNumber(value, 1, 247)))
                    return Usage(Words::tr("--id 必須是 1 到 247（0 會寫到匯流排上的每一台），不是 %1").arg(value));
                request.deviceId = *number;
            } else if (name == QStringLiteral("--address") && only(CliCommand::ModbusRate)) {
                // The range goes from the lowest to the highest address of the three forms the
                // message lists, and RegisterAddress rejects what lies in the gaps between them.
                // The number is stored as typed, not converted.
                number = WholeNumber(value, 0, 465536);
                if (!number || !RegisterAddress(*number))
                    return Usage(
                        Words::tr("--address %1 不是暫存器位址（40001-49999、400001-465536 或 0-40000）").arg(value));
                request.address = *number;
            } else if (name == QStringLiteral("--value") && only(CliCommand::ModbusRate)) {
                if (!(number = WholeNumber(value, 0, 65535)))
                    return Usage(Words::tr("--value 必須是 0 到 65535，不是 %1").arg(value));
                request.value = *number;
            } else {
                // The option is a known one, since Read refuses the others, but this command has
                // no use for it.
                return Usage(Words::tr("%1 不用於這個命令").arg(name));
            }
        }
        // Zero stands for no time limit: log then goes on until it is interrupted.
        if (command == CliCommand::Log && !secondsGiven)
            request.seconds = 0;
        // Can only be settled after the loop, because --expect may come after other options.
        // firmware gets the update's own waiting time; send waits 1000 ms, or 10000 ms when there
        // is a prompt to wait for. The other commands never have a prompt and so get 1000 ms.
        if (!timeoutGiven)
            request.timeoutMs = command == CliCommand::Firmware ? FirmwareUpdate::kFinishWaitMs
                                : request.expect.isEmpty()     ? 1000
                                                               : 10000;
        if (modbus) {
            // Assigns into the same object, so the reference request still refers to the checked
            // request afterwards.
            parse = CheckModbus(parse, functionGiven, addressGiven, countGiven, secondsGiven, periodGiven, format);
            if (parse.outcome == CliParse::Outcome::Usage)
                return parse;
        }
        if (command == CliCommand::Ports && !request.ports.isEmpty())
            return Usage(Words::tr("ports 不用 --port"));
        // Looks in the list of given options, because the request holds a timeout whether or not
        // one was given.
        if (command == CliCommand::Ports && std::any_of(m_values.cbegin(), m_values.cend(), [](const auto& value) {
                return value.first == QStringLiteral("--connect-timeout");
            }))
            return Usage(Words::tr("ports 不用 --connect-timeout"));
        // Listing the ports is the one command that works without a port.
        if (command != CliCommand::Ports && request.ports.isEmpty())
            return Usage(Words::tr("需要 --port"));
        // The samples of a poll go to standard output as one table or stream, so there is room for
        // one port only; log is limited in the same way below.
        if (command == CliCommand::ModbusPoll && request.ports.size() > 1)
            return Usage(Words::tr("modbus poll 只用一個 --port"));
        if (command == CliCommand::Log && request.ports.size() > 1)
            return Usage(Words::tr("log 只用一個 --port"));
        // FileForPort puts each port's name in place of {port}. Without it, all the drives would
        // be saved to one and the same file. A single port needs no placeholder.
        if (command == CliCommand::ParamsSave && request.ports.size() > 1 && !request.file.contains(QStringLiteral("{port}")))
            return Usage(Words::tr("從幾台驅動器儲存時 FILE 要含 {port}，否則每台都寫到同一個檔案"));
        parse.outcome = CliParse::Outcome::Run;
        return parse;
    }

    // Belongs to the caller of ParseCli and is only read here.
    const QStringList& m_arguments;
    bool m_help = false;
    bool m_version = false;
    // The bare flags as typed, with --verify=all as an entry different from --verify.
    QStringList m_flags;
    // Option name and value in the order given, repeated options included. The values are
    // unchecked text until Complete reads them.
    QList<std::pair<QString, QString>> m_values;
};

}  // namespace

// The four commands that share the line settings and go through ModbusOption and CheckModbus.
// modbus-rate is not one of them: it has its own checks for --id and --address and takes no
// --parity, --data-bits or --stop-bits.
bool IsModbusMasterCommand(CliCommand command)
{
    return command == CliCommand::ModbusRead || command == CliCommand::ModbusWrite || command == CliCommand::ModbusScan ||
           command == CliCommand::ModbusPoll;
}

// The Reader lives only for this one call and the result is returned by value, so nothing keeps a
// reference to the arguments afterwards.
CliParse ParseCli(const QStringList& arguments)
{
    return Reader(arguments).Read();
}

// The command as it is typed, its second word included; the same words are compared in Interpret,
// so a renamed command has to be changed in both. The switch has no default, which lets a compiler
// warn about a command that was added without a name.
QString CommandName(CliCommand command)
{
    switch (command) {
    case CliCommand::Ports:
        return QStringLiteral("ports");
    case CliCommand::ParamsSave:
        return QStringLiteral("params save");
    case CliCommand::ParamsLoad:
        return QStringLiteral("params load");
    case CliCommand::ParamsDiff:
        return QStringLiteral("params diff");
    case CliCommand::ProgramLoad:
        return QStringLiteral("program load");
    case CliCommand::Firmware:
        return QStringLiteral("firmware");
    case CliCommand::Version:
        return QStringLiteral("version");
    case CliCommand::Send:
        return QStringLiteral("send");
    case CliCommand::ModbusRate:
        return QStringLiteral("modbus-rate");
    case CliCommand::ModbusRead:
        return QStringLiteral("modbus read");
    case CliCommand::ModbusWrite:
        return QStringLiteral("modbus write");
    case CliCommand::ModbusScan:
        return QStringLiteral("modbus scan");
    case CliCommand::ModbusPoll:
        return QStringLiteral("modbus poll");
    case CliCommand::Log:
        return QStringLiteral("log");
    }
    // Only for a value that is none of the enumerators; the result is then an empty string.
    return {};
}

// The commands after which --read-version may ask for the drive's version. Complete refuses the
// flag for the others, and gives firmware a message of its own.
bool TakesReadVersion(CliCommand command)
{
    return command == CliCommand::ParamsSave || command == CliCommand::ParamsLoad || command == CliCommand::ParamsDiff ||
           command == CliCommand::ProgramLoad || command == CliCommand::Version || command == CliCommand::Send;
}

// Replaces every {port} in the name: "save-{port}.txt" becomes "save-COM3.txt" for COM3. A name
// without the placeholder comes back unchanged. The copy is needed because replace alters the
// string it is called on.
QString FileForPort(const QString& file, const QString& portName)
{
    return QString(file).replace(QStringLiteral("{port}"), portName);
}
