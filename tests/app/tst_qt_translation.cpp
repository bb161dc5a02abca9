/*
 * Checks the three steps that give Qt's own texts a language: MessagesLocaleName picks a name from
 * the environment, QtTranslationLocale reduces it to a translation's locale, and
 * InstallQtTranslation loads that translation into the application. The first two are tested
 * alone, the last through a text that Qt translates itself. Environment and translators belong to
 * the whole process, so cleanup resets both after every row.
 */
#include "app/QtTranslation.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

namespace {

void RemoveTranslations()
{
    // Finds translators that are children of the application; deleting a QTranslator also takes it
    // out of the application's lookup.
    qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>());
}

// A null array unsets the variable, while an empty but non-null one sets it to an empty value. The
// rows below need both cases, so the two must not be merged into an isEmpty() test.
void SetLocaleEnvironment(const QByteArray& all, const QByteArray& messages, const QByteArray& lang)
{
    for (const auto& [name, value] : {std::pair{"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}}) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

}  // namespace

class TestQtTranslation : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Qt Test calls cleanup after each data row, so a row cannot inherit the translator or the
        // variables of the one before. The {} arguments are null arrays, which unset all three.
        RemoveTranslations();
        SetLocaleEnvironment({}, {}, {});
    }

    // The encoding after the dot and the modifier after the @ are dropped, so "de_DE.UTF-8@euro"
    // becomes "de_DE". C and POSIX name no language and give zh_TW.
    void localeToLoad_data()
    {
        QTest::addColumn<QString>("messagesLocale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("C") << "C" << "zh_TW";
        QTest::newRow("C.UTF-8") << "C.UTF-8" << "zh_TW";
        QTest::newRow("POSIX") << "POSIX" << "zh_TW";
        QTest::newRow("none set") << "" << "zh_TW";
        QTest::newRow("zh_TW.UTF-8") << "zh_TW.UTF-8" << "zh_TW";
        QTest::newRow("zh_TW.Big5") << "zh_TW.Big5" << "zh_TW";
        QTest::newRow("zh_CN.UTF-8") << "zh_CN.UTF-8" << "zh_CN";
        QTest::newRow("de_DE.UTF-8@euro") << "de_DE.UTF-8@euro" << "de_DE";
        QTest::newRow("en_US") << "en_US" << "en_US";
        QTest::newRow("language alone") << "fr" << "fr";
    }
    void localeToLoad()
    {
        QFETCH(QString, messagesLocale);
        QFETCH(QString, expected);
        QCOMPARE(QtTranslationLocale(messagesLocale), expected);
    }

    // POSIX order: LC_ALL over LC_MESSAGES over LANG; an empty one counts as unset.
    void messagesLocaleFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("all");
        QTest::addColumn<QByteArray>("messages");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("expected");
        // The three values differ, so the result shows which variable it came from.
        QTest::newRow("LC_ALL first") << QByteArray("de_DE.UTF-8") << QByteArray("fr_FR") << QByteArray("C") << "de_DE.UTF-8";
        QTest::newRow("LC_MESSAGES next") << QByteArray() << QByteArray("fr_FR") << QByteArray("C") << "fr_FR";
        QTest::newRow("empty LC_ALL skipped") << QByteArray("") << QByteArray() << QByteArray("ja_JP") << "ja_JP";
        QTest::newRow("LANG last") << QByteArray() << QByteArray() << QByteArray("zh_TW.UTF-8") << "zh_TW.UTF-8";
        QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << "";
    }
    void messagesLocaleFromTheEnvironment()
    {
        QFETCH(QByteArray, all);
        QFETCH(QByteArray, messages);
        QFETCH(QByteArray, lang);
        QFETCH(QString, expected);
        SetLocaleEnvironment(all, messages, lang);
        QCOMPARE(MessagesLocaleName(), expected);
    }

    // Qt's own translations as Debian installs them (qt6-translations-l10n).
    void installsQtsOwnTexts_data()
    {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("C: Traditional Chinese") << QByteArray("C") << true << "取消";
        QTest::newRow("POSIX: Traditional Chinese") << QByteArray("POSIX") << true << "取消";
        QTest::newRow("zh_TW") << QByteArray("zh_TW.UTF-8") << true << "取消";
        QTest::newRow("German") << QByteArray("de_DE.UTF-8") << true << "Abbrechen";
        QTest::newRow("no translation: Qt's English") << QByteArray("xx_YY.UTF-8") << false << "Cancel";
    }
    void installsQtsOwnTexts()
    {
        QFETCH(QByteArray, lang);
        QFETCH(bool, installed);
        QFETCH(QString, cancel);
        // With LC_ALL and LC_MESSAGES unset, LANG alone decides.
        SetLocaleEnvironment({}, {}, lang);
        QCOMPARE(InstallQtTranslation(*QCoreApplication::instance()), installed);
        // translate() returns the source text when no translator knows it, which is why the
        // unknown locale xx_YY yields "Cancel".
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    }
};

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestQtTranslation)
#include "tst_qt_translation.moc"
