#include "platform/Shell.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void Shell::ShowMessage(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent);
    box.exec();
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

}  // namespace

Shell& Shell::Current()
{
    return *g_currentShell;
}

void Shell::Replace(Shell* shell)
{
    g_currentShell = shell ? shell : &g_desktopShell;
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
