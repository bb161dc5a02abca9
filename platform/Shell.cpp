#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

namespace {

// Qt's file dialog sizes its columns for short English texts: Chinese file
// names and the translated sizes, types and dates came out cut short. Each
// time a folder has been read, every column takes the width of what it shows
// (not of what an earlier dialog showed: Qt keeps the columns' widths from
// one dialog to the next), and the dialog grows, within the screen, until
// the list holds them all side by side.
void FitColumnsOnLoad(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model)
        return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &dialog, [&dialog, view] {
        QHeaderView* header = view->header();
        for (int column = 0; column < header->count(); ++column)
            view->resizeColumnToContents(column);
        const int missing = header->length() - view->viewport()->width();
        if (missing <= 0)
            return;
        // Grown on both sides alike, so that it stays over the window that opened it.
        const QRect screen = dialog.screen()->availableGeometry();
        QRect frame = dialog.geometry();
        frame.setWidth(std::min(frame.width() + missing, screen.width()));
        frame.moveLeft(std::clamp(dialog.x() - missing / 2, screen.left(), screen.right() + 1 - frame.width()));
        dialog.setGeometry(frame);
    }, Qt::QueuedConnection);
}

}  // namespace

QString Shell::ChooseFile(QWidget* parent, const FileRequest& request)
{
    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (request.save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = NameFiltersFromText(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!request.startFolder.isEmpty())
        dialog.setDirectory(request.startFolder);
    if (!request.proposedName.isEmpty())
        dialog.selectFile(request.proposedName);
    FitColumnsOnLoad(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void Shell::ShowMessage(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool Shell::AskToGoOn(QWidget* parent, const QString& text, const QString& goOn, const QString& stop)
{
    QMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::NoButton, parent);
    QPushButton* goOnButton = box.addButton(goOn, QMessageBox::AcceptRole);
    QPushButton* stopButton = box.addButton(stop, QMessageBox::RejectRole);
    box.setDefaultButton(stopButton);
    box.setEscapeButton(stopButton);
    box.exec();
    return box.clickedButton() == goOnButton;
}

std::optional<int> Shell::AskNumber(QWidget* parent, const QString& text, int value, int lowest, int highest)
{
    QInputDialog box(parent);
    box.setInputMode(QInputDialog::IntInput);
    box.setLabelText(text);
    box.setIntRange(lowest, highest);
    box.setIntValue(value);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.intValue();
}

void Shell::OpenDocument(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// The desktop's opener hands a text file to the program it uses for plain
// text, its text editor, with the path as one argument.
void Shell::OpenTextFile(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

namespace {

Shell g_desktopShell;
Shell* g_currentShell = &g_desktopShell;
FolderMemory* g_folders = nullptr;

}  // namespace

Shell& Shell::Current()
{
    return *g_currentShell;
}

void Shell::Replace(Shell* shell)
{
    g_currentShell = shell ? shell : &g_desktopShell;
}

QString Shell::Choose(QWidget* parent, FileRequest request)
{
    const bool kept = g_folders && !request.kind.isEmpty();
    if (kept) {
        const QString last = g_folders->LastFolder(request.kind);
        if (!last.isEmpty() && QFileInfo(last).isDir())
            request.startFolder = last;
    }
    const QString path = Current().ChooseFile(parent, request);
    if (kept && !path.isEmpty())
        g_folders->KeepFolder(request.kind, QFileInfo(path).absolutePath());
    return path;
}

void Shell::KeepFoldersIn(FolderMemory* memory)
{
    g_folders = memory;
}

QStringList NameFiltersFromText(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters << parts[i] + QStringLiteral(" (") + patterns + u')';
    }
    return filters;
}
