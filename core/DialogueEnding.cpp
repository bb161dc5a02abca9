/*
 * Turns a dialogue's kind and ending into two texts: a translated status line and an English trace
 * line. EndingText takes the bare sentence for the ending first and then, for a transfer stopped
 * after its file began, joins on what TransferLeft says went out. EndingTrace needs no translation
 * and joins two fixed names. Nothing is kept between calls, so each result depends on the
 * arguments and, for the status line, on the language in use.
 */
#include "core/DialogueEnding.h"

#include <QCoreApplication>

namespace {

// This file's texts, in the program's language.
struct Words {
    // Gives tr() the context "DialogueEnding". The QT_TRANSLATE_NOOP marks below name the same
    // context; if the two differed, the marked texts would be looked up in the wrong place and
    // stay untranslated.
    Q_DECLARE_TR_FUNCTIONS(DialogueEnding)
};

// Both pointers refer to string literals, which live as long as the program, so the pair can be
// returned by value.
struct Texts {
    const char* confirmed;
    const char* unconfirmed;
};

// The texts are only marked for translation here; BareEndingText passes the chosen one through
// tr() at the moment it is shown, so it follows the language then in use.
Texts CompletionTexts(DialogueKind kind)
{
    switch (kind) {
    case DialogueKind::ParameterDownload:
        return {QT_TRANSLATE_NOOP("DialogueEnding", "參數下載完成"),
                QT_TRANSLATE_NOOP("DialogueEnding", "參數下載未確認")};
    case DialogueKind::ProgramDownload:
        return {QT_TRANSLATE_NOOP("DialogueEnding", "程式下載完成"),
                QT_TRANSLATE_NOOP("DialogueEnding", "程式下載未確認")};
    case DialogueKind::MotorSetup:
        return {QT_TRANSLATE_NOOP("DialogueEnding", "馬達機種設定完成"),
                QT_TRANSLATE_NOOP("DialogueEnding", "馬達機種設定未確認")};
    case DialogueKind::FirmwareUpdate:
        // Without a confirmation a firmware update is reported as failed, where the other
        // downloads are only called unconfirmed.
        return {QT_TRANSLATE_NOOP("DialogueEnding", "驅動器韌體上傳完成"),
                QT_TRANSLATE_NOOP("DialogueEnding", "驅動器韌體上傳失敗")};
    case DialogueKind::ParameterUpload:
        return {QT_TRANSLATE_NOOP("DialogueEnding", "參數已讀取"),
                QT_TRANSLATE_NOOP("DialogueEnding", "驅動器沒有回應參數區塊")};
    case DialogueKind::VersionQuery:
        return {QT_TRANSLATE_NOOP("DialogueEnding", "版本已讀取"),
                QT_TRANSLATE_NOOP("DialogueEnding", "驅動器沒有回應 ?VER")};
    case DialogueKind::PortOpening:
        return {QT_TRANSLATE_NOOP("DialogueEnding", "已開啟"), QT_TRANSLATE_NOOP("DialogueEnding", "開啟失敗")};
    }
    return {"", ""};
}

const char* KindName(DialogueKind kind)
{
    switch (kind) {
    case DialogueKind::ParameterDownload:
        return "parameter download";
    case DialogueKind::ProgramDownload:
        return "program download";
    case DialogueKind::MotorSetup:
        return "motor setup";
    case DialogueKind::FirmwareUpdate:
        return "firmware update";
    case DialogueKind::VersionQuery:
        return "version query";
    case DialogueKind::ParameterUpload:
        return "parameter upload";
    case DialogueKind::PortOpening:
        return "port opening";
    }
    return "";
}

const char* EndingName(DialogueEnding ending)
{
    switch (ending) {
    case DialogueEnding::Confirmed:
        return "confirmed";
    case DialogueEnding::Unconfirmed:
        return "not confirmed by the drive";
    case DialogueEnding::Cancelled:
        return "cancelled";
    case DialogueEnding::PortClosed:
        return "cancelled: the port was closed";
    case DialogueEnding::DeviceLost:
        return "device lost, nothing more sent";
    case DialogueEnding::WriteCutShort:
        return "a write did not go out whole, nothing more sent";
    case DialogueEnding::PromptMissing:
        return "a prompt did not come, nothing more sent";
    case DialogueEnding::NotOpen:
        return "no port open, nothing sent";
    case DialogueEnding::NothingToSend:
        return "no parameter block in the file, nothing sent";
    case DialogueEnding::FileUnreadable:
        return "the file cannot be read, nothing sent";
    case DialogueEnding::InvalidFile:
        return "a file the dialogue cannot take, nothing sent";
    case DialogueEnding::OpenFailed:
        return "the port did not open";
    case DialogueEnding::Busy:
        return "another dialogue is running, not started";
    }
    return "";
}

// What a stopped transfer left in the drive.
QString TransferLeft(DialogueKind kind, TransferProgress progress)
{
    // 12 of 12 lines counts as whole, 5 of 12 as partial. A total of 0 would count as whole too,
    // but EndingText returns before asking about a transfer without lines.
    const bool whole = progress.sent >= progress.total;
    switch (kind) {
    case DialogueKind::ParameterDownload:
        return whole ? Words::tr("參數區塊已全部送出，沒有存檔")
                     : Words::tr("參數區塊只送出 %1/%2 行，沒有存檔").arg(progress.sent).arg(progress.total);
    case DialogueKind::ProgramDownload:
        return whole ? Words::tr("程式已全部送出，沒有存檔")
                     : Words::tr("程式只送出 %1/%2 行，沒有存檔").arg(progress.sent).arg(progress.total);
    case DialogueKind::FirmwareUpdate:
        return whole ? Words::tr("韌體檔已全部送出，驅動器沒有確認")
                     : Words::tr("韌體只送出 %1/%2 行").arg(progress.sent).arg(progress.total);
    default:
        return {};
    }
}

QString BareEndingText(DialogueKind kind, DialogueEnding ending, const QString& port)
{
    switch (ending) {
    case DialogueEnding::Confirmed:
        return Words::tr(CompletionTexts(kind).confirmed);
    case DialogueEnding::Unconfirmed:
        return Words::tr(CompletionTexts(kind).unconfirmed);
    case DialogueEnding::Cancelled:
    // The user reads the same word for both endings; only the trace from EndingName tells a closed
    // port from a cancelled dialogue.
    case DialogueEnding::PortClosed:
        return Words::tr("已取消");
    case DialogueEnding::DeviceLost:
        return Words::tr("%1 已斷線").arg(port);
    case DialogueEnding::WriteCutShort:
        return Words::tr("傳送受阻，沒有送完");
    case DialogueEnding::PromptMissing:
        return Words::tr("驅動器沒有送出等待的回應，沒有再送出任何位元組");
    case DialogueEnding::NotOpen:
        return Words::tr("未連線");
    case DialogueEnding::NothingToSend:
        return Words::tr("參數檔沒有參數區塊，沒有下載");
    case DialogueEnding::FileUnreadable:
        return Words::tr("檔案無法讀取，沒有下載");
    case DialogueEnding::InvalidFile:
        // Only a program download gets the program wording. Any other kind ending this way is told
        // that its file is not Intel HEX.
        return kind == DialogueKind::ProgramDownload ? Words::tr("不是可下載的程式檔，沒有下載")
                                                     : Words::tr("不是 Intel HEX 檔，沒有下載");
    case DialogueEnding::OpenFailed:
        return Words::tr("開啟失敗");
    case DialogueEnding::Busy:
        return Words::tr("另一個作業進行中");
    }
    return {};
}

}  // namespace

QString EndingText(DialogueKind kind, DialogueEnding ending, const QString& port, TransferProgress progress)
{
    const QString text = BareEndingText(kind, ending, port);
    // PromptMissing is not among these endings, so its text stays bare even when part of a file
    // went out.
    const bool stopped = ending == DialogueEnding::Cancelled || ending == DialogueEnding::PortClosed ||
                         ending == DialogueEnding::DeviceLost || ending == DialogueEnding::WriteCutShort;
    if (!stopped || progress.total <= 0)
        return text;
    // Both arguments go in with one arg() call, so a percent sign inside the first text is not
    // taken for a place to fill. A parameter download that loses COM1 after 5 of 12 lines gives
    // "COM1 已斷線：參數區塊只送出 5/12 行，沒有存檔".
    return Words::tr("%1：%2").arg(text, TransferLeft(kind, progress));
}

QString EndingTrace(DialogueKind kind, DialogueEnding ending)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(KindName(kind)), QLatin1String(EndingName(ending)));
}

bool RanToTheEnd(DialogueEnding ending)
{
    // An ending added to the enum counts as stopped or refused until it is named here.
    return ending == DialogueEnding::Confirmed || ending == DialogueEnding::Unconfirmed;
}
