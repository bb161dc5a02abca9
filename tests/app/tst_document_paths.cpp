/*
 * Checks the order in which FindDocumentsFolder picks the documents folder. Each row creates its
 * folders and files under a fresh temporary prefix, passes the prefix's bin as the program's
 * folder and compares the returned path, so nothing installed on the machine matters.
 */
#include "app/DocumentPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Where the documents folder is found: the override, the folder beside the
// program (a build folder), the installed share folder, on real folders.
class TestDocumentPaths : public QObject {
    Q_OBJECT

private slots:
    void findsTheFolder_data()
    {
        QTest::addColumn<QString>("override");
        QTest::addColumn<QStringList>("folders");  // made under the prefix
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");     // relative to the prefix, or absolute

        const QStringList both{QStringLiteral("bin/file"), QStringLiteral("share/korvant-configurator/file")};
        // Nothing here creates /srv/maker docs: the override is returned as given, without having
        // to exist.
        QTest::newRow("override wins over both")
            << QStringLiteral("/srv/maker docs") << both << QStringList{} << QStringLiteral("/srv/maker docs");
        QTest::newRow("beside the program wins over the installed one")
            << QString() << both << QStringList{} << QStringLiteral("bin/file");
        QTest::newRow("installed")
            << QString() << QStringList{QStringLiteral("share/korvant-configurator/file")} << QStringList{}
            << QStringLiteral("share/korvant-configurator/file");
        // A plain file takes up the name, so a check for mere existence would pick the wrong path.
        QTest::newRow("a file named file beside the program is no folder")
            << QString() << QStringList{QStringLiteral("share/korvant-configurator/file")}
            << QStringList{QStringLiteral("bin/file")} << QStringLiteral("share/korvant-configurator/file");
        // The result is a path even when no folder exists, so callers cannot take it as proof of
        // one.
        QTest::newRow("neither: beside the program, as before")
            << QString() << QStringList{} << QStringList{} << QStringLiteral("bin/file");
    }
    void findsTheFolder()
    {
        QFETCH(QString, override);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        QTemporaryDir prefix;
        // bin has to exist first, since opening a file for writing does not create its parent
        // folder.
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
        for (const QString& folder : folders)
            QVERIFY(QDir(prefix.path()).mkpath(folder));
        for (const QString& file : files) {
            QFile made(prefix.filePath(file));
            QVERIFY(made.open(QIODevice::WriteOnly));
        }

        const QString found = FindDocumentsFolder(override, prefix.filePath(QStringLiteral("bin")));
        // Relative results are placed under the prefix, whose name changes with each run; only the
        // override row is absolute.
        QCOMPARE(found, QDir::isAbsolutePath(expected) ? expected : prefix.filePath(expected));
    }
};

QTEST_GUILESS_MAIN(TestDocumentPaths)
#include "tst_document_paths.moc"
