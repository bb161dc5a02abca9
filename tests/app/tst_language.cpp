/*
 * Tests how the program chooses, installs and remembers its language: from the locale variables,
 * through the matching Qt and program translations, to the choice kept in the settings. Most tests
 * are a table and a body that QTest runs once for each row, the body fetching its columns by name.
 * They work on state the whole process shares, namely environment variables, installed translators
 * and the settings file. So cleanup() has to bring all of it back to no locale, Chinese texts and
 * no saved choice, which is where the next test starts.
 */
#include "app/LanguageChoice.h"
#include "app/ProgramSettings.h"
#include "app/QtTranslation.h"
#include "platform/Language.h"
#include "platform/ProgramTranslation.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// Table cells are stored by metatype, so the Language columns below need one.
Q_DECLARE_METATYPE(Language)

namespace {

// Writes all three variables on each call, so nothing of the machine's own locale shows through. A
// null value unsets its variable, while an empty one sets it to the empty string: ({}, {}, "C")
// leaves LANG=C alone.
void SetLocaleEnvironment(const QByteArray& all, const QByteArray& messages, const QByteArray& lang)
{
    // The first pair names the element type; the two plain braces after it take theirs from there.
    for (const auto& [name, value] : {std::pair{"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}}) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

// The folders the program would search if it lay where the test binary lies; the first is
// "translations" beside it.
QStringList BuildTranslations()
{
    return TranslationFolders(QCoreApplication::applicationDirPath());
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // These two names decide which file a default QSettings uses. They give the tests one of
        // their own, which cleanup() may delete without touching a user's settings.
        QCoreApplication::setOrganizationName(QStringLiteral("korvant-tests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_language"));
    }

    // QTest calls this after every test and after every row of a table, also when the test failed.
    void cleanup()
    {
        // Deleting a QTranslator also takes it out of the application, so Qt's texts fall back to
        // English.
        qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>());
        // Chinese is the language the texts are written in, so no folder is given to search.
        InstallProgramTranslation(Language::Chinese, {});
        SetLocaleEnvironment({}, {}, {});
        // SetLocaleEnvironment() does not cover LANGUAGE, which messagesLocaleFromTheEnvironment()
        // sets.
        qunsetenv("LANGUAGE");
        // A choice left in the file would make the next test start with a saved language.
        QFile::remove(QSettings().fileName());
    }

    // gettext's reading: LANGUAGE's first language the program speaks,
    // except under C and POSIX; else the messages locale's.
    void languageFromTheEnvironment_data()
    {
        QTest::addColumn<QString>("languageList");
        QTest::addColumn<QString>("messagesLocale");
        QTest::addColumn<Language>("expected");
        const Language zh = Language::Chinese;
        const Language en = Language::English;
        // C, POSIX and no locale at all stand for the source texts, hence Chinese. A real locale
        // gives Chinese for zh in any of the regions and charsets below, and English for other
        // languages, German and French included.
        QTest::newRow("C") << ""
                           << "C" << zh;
        QTest::newRow("C.UTF-8") << ""
                                 << "C.UTF-8" << zh;
        QTest::newRow("POSIX") << ""
                               << "POSIX" << zh;
        QTest::newRow("none set") << ""
                                  << "" << zh;
        QTest::newRow("zh_TW.UTF-8") << ""
                                     << "zh_TW.UTF-8" << zh;
        QTest::newRow("zh_CN.UTF-8") << ""
                                     << "zh_CN.UTF-8" << zh;
        QTest::newRow("zh_HK.Big5HKSCS") << ""
                                         << "zh_HK.Big5HKSCS" << zh;
        QTest::newRow("en_US.UTF-8") << ""
                                     << "en_US.UTF-8" << en;
        QTest::newRow("de_DE.UTF-8@euro") << ""
                                          << "de_DE.UTF-8@euro" << en;
        QTest::newRow("language alone") << ""
                                        << "fr" << en;
        QTest::newRow("LANGUAGE first") << "en_GB:zh_TW"
                                        << "zh_TW.UTF-8" << en;
        // de is not spoken and is passed over, zh_TW is the first that is, and en is never
        // reached. The locale's en_US has no say once the list has an answer.
        QTest::newRow("LANGUAGE's first spoken") << "de:zh_TW:en"
                                                 << "en_US.UTF-8" << zh;
        QTest::newRow("LANGUAGE speaks none") << "de:fr"
                                              << "zh_TW.UTF-8" << zh;
        // Empty entries between colons are skipped, they do not end the search: "::en" still
        // reaches en.
        QTest::newRow("LANGUAGE empty entries") << "::en"
                                                << "zh_TW.UTF-8" << en;
        // Under C the list is ignored, and a missing locale counts as C in the row after this one.
        // Both stay Chinese although LANGUAGE asks for English.
        QTest::newRow("LANGUAGE under C") << "en"
                                          << "C.UTF-8" << zh;
        QTest::newRow("LANGUAGE without a locale") << "en"
                                                   << "" << zh;
    }
    void languageFromTheEnvironment()
    {
        QFETCH(QString, languageList);
        QFETCH(QString, messagesLocale);
        QFETCH(Language, expected);
        QCOMPARE(LanguageFromEnvironment(languageList, messagesLocale), expected);
    }

    // POSIX order: LC_ALL over LC_MESSAGES over LANG; an empty one counts as unset.
    void messagesLocaleFromTheEnvironment_data()
    {
        // QByteArray and not QString, so that a row can tell an unset variable (null) from one set
        // to nothing (empty).
        QTest::addColumn<QByteArray>("all");
        QTest::addColumn<QByteArray>("messages");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("expected");
        QTest::newRow("LC_ALL first") << QByteArray("de_DE.UTF-8") << QByteArray("fr_FR") << QByteArray("C")
                                      << "de_DE.UTF-8";
        QTest::newRow("LC_MESSAGES next") << QByteArray() << QByteArray("fr_FR") << QByteArray("C") << "fr_FR";
        // QByteArray("") is empty but not null, so LC_ALL really is set here, to nothing, and the
        // search has to go on to LANG.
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
        // The overload without arguments has to read the same two values from the environment.
        // With LANG=zh_TW.UTF-8 both calls give English by the list; in the row without a locale
        // both give Chinese.
        qputenv("LANGUAGE", "en");
        QCOMPARE(LanguageFromEnvironment(), LanguageFromEnvironment(QStringLiteral("en"), expected));
    }

    // Qt's own texts speak the window's language, in the locale's own form
    // of it where the locale speaks it.
    void qtTranslationLocale_data()
    {
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("messagesLocale");
        QTest::addColumn<QString>("expected");
        // The locale decides the form only if it is of the chosen language, and its charset is
        // dropped: Chinese on zh_CN.UTF-8 gives zh_CN. Otherwise a fixed form is used, zh_TW for
        // Chinese and plain en for English.
        QTest::newRow("C") << Language::Chinese << "C"
                           << "zh_TW";
        QTest::newRow("none set") << Language::Chinese << ""
                                  << "zh_TW";
        QTest::newRow("zh_TW.Big5") << Language::Chinese << "zh_TW.Big5"
                                    << "zh_TW";
        QTest::newRow("zh_CN.UTF-8") << Language::Chinese << "zh_CN.UTF-8"
                                     << "zh_CN";
        QTest::newRow("Chinese chosen on en_US") << Language::Chinese << "en_US.UTF-8"
                                                 << "zh_TW";
        QTest::newRow("en_GB.UTF-8") << Language::English << "en_GB.UTF-8"
                                     << "en_GB";
        QTest::newRow("English on de_DE") << Language::English << "de_DE.UTF-8@euro"
                                          << "en";
        QTest::newRow("English chosen under C") << Language::English << "C"
                                                << "en";
        QTest::newRow("English chosen on zh_TW") << Language::English << "zh_TW.UTF-8"
                                                 << "en";
    }
    void qtTranslationLocale()
    {
        QFETCH(Language, language);
        QFETCH(QString, messagesLocale);
        QFETCH(QString, expected);
        QCOMPARE(QtTranslationLocale(language, messagesLocale), expected);
    }

    // Qt's own translations as Debian installs them (qt6-translations-l10n).
    void installsQtsOwnTexts_data()
    {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("cancel");
        // Both Chinese forms write this word alike; which form is picked is checked by
        // qtTranslationLocale().
        QTest::newRow("C: Traditional Chinese") << QByteArray("C") << Language::Chinese << "取消";
        QTest::newRow("zh_TW") << QByteArray("zh_TW.UTF-8") << Language::Chinese << "取消";
        QTest::newRow("zh_CN: Simplified Chinese") << QByteArray("zh_CN.UTF-8") << Language::Chinese << "取消";
        QTest::newRow("English on a German desktop") << QByteArray("de_DE.UTF-8") << Language::English << "Cancel";
        QTest::newRow("Chinese on a German desktop") << QByteArray("de_DE.UTF-8") << Language::Chinese << "取消";
    }
    void installsQtsOwnTexts()
    {
        QFETCH(QByteArray, lang);
        QFETCH(Language, language);
        QFETCH(QString, cancel);
        SetLocaleEnvironment({}, {}, lang);
        // Needs Qt's translation files on the machine. English has to report success too, though
        // its result is the source text itself.
        QVERIFY(InstallQtTranslation(*QCoreApplication::instance(), language));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    }

    void translationFolders()
    {
        // The order is the search order: beside the program first, then the share folder next to
        // bin. The second check shows that a trailing slash is not doubled.
        QCOMPARE(TranslationFolders(QStringLiteral("/usr/bin")),
                 (QStringList{"/usr/bin/translations", "/usr/share/korvant-configurator/translations"}));
        QCOMPARE(TranslationFolders(QStringLiteral("/work/build/")).constFirst(),
                 QStringLiteral("/work/build/translations"));
    }

    // The build's translation, found beside the program as a build folder
    // has it; Chinese puts the texts back as they are written.
    void installsTheProgramsTranslation()
    {
        QCOMPARE(ProgramLanguage(), Language::Chinese);
        QVERIFY(InstallProgramTranslation(Language::English, BuildTranslations()));
        QCOMPARE(ProgramLanguage(), Language::English);
        // The Chinese text is itself the key, looked up in the context "PortPanel"; translate()
        // hands the key back if no installed translator knows it.
        QCOMPARE(QCoreApplication::translate("PortPanel", "開啟"), QStringLiteral("Open"));
        QVERIFY(InstallProgramTranslation(Language::Chinese, BuildTranslations()));
        QCOMPARE(ProgramLanguage(), Language::Chinese);
        QCOMPARE(QCoreApplication::translate("PortPanel", "開啟"), QStringLiteral("開啟"));
    }

    // A folder without the file, or with a file that is no translation: the
    // texts stay in the language they were in.
    void aMissingOrDamagedTranslationLeavesTheTexts_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("not a translation") << QByteArray("<TS>not a .qm</TS>\n");
        QTest::newRow("empty") << QByteArray("");
    }
    void aMissingOrDamagedTranslationLeavesTheTexts()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir folder;
        // A null content is the row without a file; the "empty" row does write one, of zero bytes.
        if (!content.isNull()) {
            QFile file(folder.filePath(QStringLiteral("korvant_en.qm")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed, and so flushed, at the end of this block, before anything tries
            // to load it.
            file.write(content);
        }
        // Two folders are searched, one with the bad file or none and one that does not exist;
        // neither may count as a success.
        QVERIFY(!InstallProgramTranslation(Language::English, {folder.path(), folder.filePath("absent")}));
        QCOMPARE(ProgramLanguage(), Language::Chinese);
        QCOMPARE(QCoreApplication::translate("PortPanel", "開啟"), QStringLiteral("開啟"));
        QCOMPARE(TranslatedIn(Language::English, "PortPanel", "開啟", {folder.path()}), QStringLiteral("開啟"));
    }

    // Words in a language other than the program's, for the box that says a
    // choice holds from the next start.
    void translatesInAnotherLanguage()
    {
        QCOMPARE(TranslatedIn(Language::English, "PortPanel", "開啟", BuildTranslations()), QStringLiteral("Open"));
        QCOMPARE(TranslatedIn(Language::Chinese, "PortPanel", "開啟", BuildTranslations()), QStringLiteral("開啟"));
        // TranslatedIn() must not leave its translator installed: the program's own texts are
        // still Chinese afterwards.
        QCOMPARE(QCoreApplication::translate("PortPanel", "開啟"), QStringLiteral("開啟"));
    }

    void keepsTheChoice()
    {
        ProgramSettings settings;
        QCOMPARE(LanguageChoice::Saved(settings), std::nullopt);
        LanguageChoice::Save(settings, Language::English);
        QCOMPARE(LanguageChoice::Saved(ProgramSettings()), std::optional(Language::English));
        // The saved choice comes before the environment. No locale is set at this point, which
        // alone would give Chinese.
        QCOMPARE(LanguageChoice::Starting(settings), Language::English);
        LanguageChoice::Save(settings, Language::Chinese);
        QCOMPARE(LanguageChoice::Saved(settings), std::optional(Language::Chinese));
        LanguageChoice::Save(settings, std::nullopt);
        QCOMPARE(LanguageChoice::Saved(settings), std::nullopt);
        // Saving no choice removes the key instead of storing a blank.
        QVERIFY(!QSettings().contains(QStringLiteral("language")));
        // Without a choice the environment is read anew on each call, so the same settings object
        // gives English here and Chinese under C.
        SetLocaleEnvironment({}, {}, "en_US.UTF-8");
        QCOMPARE(LanguageChoice::Starting(settings), Language::English);
        SetLocaleEnvironment({}, {}, "C");
        QCOMPARE(LanguageChoice::Starting(settings), Language::Chinese);
    }

    // A value the program does not speak counts for no choice, and a
    // settings file that cannot be read for none (the settings set it
    // aside); the next choice is kept.
    void aChoiceThatCannotBeReadIsNone_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("another language") << QByteArray("[General]\nlanguage=fr\n");
        QTest::newRow("empty value") << QByteArray("[General]\nlanguage=\n");
        // The section header is not closed, yet a language=en line follows. Under LANG=C a Chinese
        // start shows that the line was not taken.
        QTest::newRow("damaged file") << QByteArray("[General\nlanguage=en\n\x01\xff");
    }
    void aChoiceThatCannotBeReadIsNone()
    {
        QFETCH(QByteArray, content);
        const QString path = QSettings().fileName();
        // The settings folder need not exist yet if no test has saved anything.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // The content has to be on disk before ProgramSettings is constructed and reads it.
        file.close();
        SetLocaleEnvironment({}, {}, "C");
        ProgramSettings settings;
        QCOMPARE(LanguageChoice::Saved(settings), std::nullopt);
        QCOMPARE(LanguageChoice::Starting(settings), Language::Chinese);
        LanguageChoice::Save(settings, Language::English);
        QCOMPARE(LanguageChoice::Saved(ProgramSettings()), std::optional(Language::English));
    }
};

// The application made here is a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
