#include "platform/Shell.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>

namespace {

// Runs Shell's file dialog on `folder` and hands the dialog to `look` while
// it is open; the dialog is cancelled after.
void LookAtFileDialog(const QString& folder, const std::function<void(QFileDialog&)>& look)
{
    QTimer::singleShot(0, [&look] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        look(*dialog);
        dialog->reject();
    });
    Shell shell;
    Shell::FileRequest request;
    request.filter = QStringLiteral("Text File(*.txt)|*.txt||");
    request.startFolder = folder;
    QCOMPARE(shell.ChooseFile(nullptr, request), QString());
}

void MakeFile(const QTemporaryDir& folder, const QString& name)
{
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(12345, 'x')) == 12345);
}

// Every column at least as wide as what it shows, and the list wide enough
// for all of them.
bool ColumnsFit(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view || view->model()->rowCount(view->rootIndex()) == 0)
        return false;
    QHeaderView* header = view->header();
    const QAbstractItemView* items = view;
    for (int column = 0; column < header->count(); ++column) {
        if (header->sectionSize(column) < items->sizeHintForColumn(column))
            return false;
    }
    return header->length() <= view->viewport()->width();
}

}  // namespace

class TestFileDialog : public QObject {
    Q_OBJECT

    // Qt keeps the file dialog's history and column widths in the user's
    // settings: here in a folder of the test's own.
    QTemporaryDir m_settings;

private slots:
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_settings.path()));
    }

    void opensWideEnoughForItsColumns()
    {
        QTemporaryDir folder;
        MakeFile(folder, QStringLiteral("參數備份-NDR4-馬達一號機-正式版本-第二次調整.txt"));
        MakeFile(folder, QStringLiteral("a.txt"));
        bool fitted = false;
        LookAtFileDialog(folder.path(), [&](QFileDialog& dialog) {
            fitted = QTest::qWaitFor([&] { return ColumnsFit(dialog); });
        });
        QVERIFY(fitted);
    }

    // A name longer than the screen is wide grows the dialog to the screen's
    // width, no further; the list scrolls.
    void growsNoWiderThanTheScreen()
    {
        QTemporaryDir folder;
        MakeFile(folder, QString(80, u'長') + QStringLiteral(".txt"));
        bool atScreenWidth = false;
        int width = 0;
        int screenWidth = 0;
        LookAtFileDialog(folder.path(), [&](QFileDialog& dialog) {
            screenWidth = dialog.screen()->availableGeometry().width();
            atScreenWidth = QTest::qWaitFor([&] { return dialog.width() == screenWidth; });
            width = dialog.width();
        });
        QVERIFY2(atScreenWidth, qPrintable(QStringLiteral("%1 of %2").arg(width).arg(screenWidth)));
    }

    // The next dialog starts from the columns the last one left: a short
    // name no longer needs the long one's width.
    void aLongNameSeenBeforeWidensNoOtherFolder()
    {
        QTemporaryDir folder;
        MakeFile(folder, QStringLiteral("a.txt"));
        bool fitted = false;
        int width = 0;
        int screenWidth = 0;
        LookAtFileDialog(folder.path(), [&](QFileDialog& dialog) {
            screenWidth = dialog.screen()->availableGeometry().width();
            fitted = QTest::qWaitFor([&] { return ColumnsFit(dialog); });
            width = dialog.width();
        });
        QVERIFY(fitted);
        QVERIFY2(width < screenWidth, qPrintable(QStringLiteral("%1 of %2").arg(width).arg(screenWidth)));
    }
};

QTEST_MAIN(TestFileDialog)
#include "tst_file_dialog.moc"
