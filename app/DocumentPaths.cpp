/*
 * Maps menu command ids to document paths and turns such a path into a full one on this machine.
 * DocumentPath supplies the Windows-style relative path, and FullDocumentPath joins its tail to
 * whatever DocumentsFolder finds. The folder is looked up again on each call, so a changed
 * environment variable or a newly created folder takes effect at once.
 */
#include "app/DocumentPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <iterator>

namespace {

struct Document {
    int id;
    const char* path;
};

// The ids are not in ascending order (32785 follows 32779), so the lookup has to be a linear scan
// rather than a binary search. Ids must stay unique, since the first match wins.
constexpr Document kDocuments[] = {
    {32777, "\\file\\NDR-1簡介.pdf"},       {32778, "\\file\\NDR-1接線圖.pdf"},
    {32779, "\\file\\NDR-2簡介.pdf"},       {32785, "\\file\\NDR-2接線圖.pdf"},
    {32780, "\\file\\NDR-3簡介.pdf"},       {32786, "\\file\\NDR-3接線圖.pdf"},
    {32781, "\\file\\NDR-4簡介.pdf"},       {32787, "\\file\\NDR-4接線圖.pdf"},
    {32782, "\\file\\NDR-5簡介.pdf"},       {32788, "\\file\\NDR-5接線圖.pdf"},
    {32783, "\\file\\NDR-6簡介.pdf"},       {32789, "\\file\\NDR-6接線圖.pdf"},
    {32784, "\\file\\NDR-7簡介.pdf"},       {32790, "\\file\\NDR-7接線圖.pdf"},
    {32794, "\\file\\QMT-1簡介.pdf"},       {32795, "\\file\\QMT-1接線圖.pdf"},
    {32796, "\\file\\QMT-2簡介.pdf"},       {32797, "\\file\\QMT-2接線圖.pdf"},
    {32798, "\\file\\QMT-3簡介.pdf"},       {32799, "\\file\\QMT-3接線圖.pdf"},
    {32800, "\\file\\QMT-4簡介.pdf"},       {32801, "\\file\\QMT-4接線圖.pdf"},
    {32802, "\\file\\QMT-5簡介.pdf"},       {32803, "\\file\\QMT-5接線圖.pdf"},
    {32804, "\\file\\QMT-6簡介.pdf"},       {32805, "\\file\\QMT-6接線圖.pdf"},
    {32806, "\\file\\QMT-7簡介.pdf"},       {32807, "\\file\\QMT-7接線圖.pdf"},
    {32809, "\\file\\VEX步進馬達型錄-28.pdf"}, {32810, "\\file\\VEX步進馬達型錄-35.pdf"},
    {32811, "\\file\\VEX步進馬達型錄-39.pdf"}, {32812, "\\file\\VEX步進馬達型錄-42.pdf"},
    {32813, "\\file\\VEX步進馬達型錄-56.pdf"}, {32814, "\\file\\VEX步進馬達型錄-60.pdf"},
    {32792, "\\file\\KELD-RS232-指令表.pdf"}, {32791, "\\file\\MOBUS位置表.pdf"},
    {32808, "\\file\\KELD參數表.pdf"},       {32793, "\\file\\KELD異常表.pdf"},
    {32820, "\\file\\DN狀態表.pdf"},         {32821, "\\file\\MOBUS多軸連線設定.pdf"},
    {32822, "\\file\\KELD多軸連線設定.pdf"},
};

}  // namespace

const char* DocumentPath(int commandId)
{
    for (const Document& document : kDocuments) {
        if (document.id == commandId)
            return document.path;
    }
    return nullptr;
}

QString DocumentsFolder()
{
    return FindDocumentsFolder(qEnvironmentVariable("KORVANT_DOCS_DIR"), QCoreApplication::applicationDirPath());
}

QString FindDocumentsFolder(const QString& overrideFolder, const QString& programFolder)
{
    // The override is taken without checking that it exists, and it stands for the "file" folder
    // itself, not for its parent.
    if (!overrideFolder.isEmpty())
        return overrideFolder;
    const QString beside = programFolder + QStringLiteral("/file");
    if (QFileInfo(beside).isDir())
        return beside;
    // Where the install rules put the documents, relative to the program in
    // bin/, so that a package unpacked anywhere finds its own.
    const QString installed =
        QDir::cleanPath(programFolder + QStringLiteral("/../share/korvant-configurator/file"));
    // For a program in /usr/bin the cleaned path is /usr/share/korvant-configurator/file. The
    // result may name a folder that does not exist, so callers can't take it as proof that the
    // documents are there.
    return QFileInfo(installed).isDir() ? installed : beside;
}

QString FullDocumentPath(const QString& relativePath)
{
    QString rest = relativePath;
    // Separators are converted first because the prefix is matched with a forward slash.
    // "\file\DN狀態表.pdf" becomes "/file/DN狀態表.pdf", then "/DN狀態表.pdf", as the documents folder
    // already stands for "file".
    rest.replace(u'\\', u'/');
    const QString prefix = QStringLiteral("/file");
    if (rest.startsWith(prefix))
        rest.remove(0, prefix.size());
    // No separator is added here, so what is left must begin with a slash.
    return DocumentsFolder() + rest;
}
