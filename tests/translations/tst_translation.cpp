/*
 * Checks the English translation file in three ways: lupdate, run on a copy, must leave it
 * unchanged and find each text translated; each English text must keep the marks of its source;
 * and the installed translation must give back at run time what the file says. ReadTs() turns the
 * file into a list of messages for all three tests, and the helpers after it count or collect the
 * marks that are compared. The paths to the file, the source list and the lupdate program come in
 * as macros from the build.
 */
#include "platform/ProgramTranslation.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// The English translation against the program's sources: every text the
// sources give lupdate has its English, and each English keeps what the
// program relies on in the text it stands for.
namespace {

// One <message> of the file. For a plural text `translations` holds the forms in file order, for
// any other text exactly one entry, which is empty when nothing was translated.
struct Message {
    QString context;
    QString source;
    QStringList translations; // one, or a plural's forms
    bool finished = true;
};

// Reads the file as a stream, in one pass. A file that cannot be opened and one with broken XML
// both give an empty list, so callers must check for that or their loops would pass over nothing.
QList<Message> ReadTs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Message> messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A context's name comes before its messages, so it is kept and given to each message
        // until the next name.
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // The message is appended as soon as it opens; the source and translation elements
            // that follow fill in the last entry.
            messages.append({context, {}, {}, true});
        } else if (xml.name() == QLatin1String("source")) {
            messages.last().source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // A finished translation carries no type attribute. With any type, "unfinished" among
            // them, the message counts as not finished.
            const QStringView type = xml.attributes().value(QLatin1String("type"));
            messages.last().finished = type.isEmpty();
            QStringList forms;
            QString text;
            // Reads on to the translation's own end tag. readElementText() consumes the end tag of
            // each plural form, and the white space between forms lands in `text`, which is
            // dropped when there are forms.
            while (xml.readNext() != QXmlStreamReader::EndElement || xml.name() != QLatin1String("translation")) {
                if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                    forms << xml.readElementText();
                else if (xml.isCharacters())
                    text += xml.text();
            }
            messages.last().translations = forms.isEmpty() ? QStringList{text} : forms;
        }
    }
    return xml.hasError() ? QList<Message>{} : messages;
}

// The placeholders of a text ("%1", "%L2", "%n"), sorted.
QStringList Placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%L?(?:[1-9][0-9]?|n)"));
    QStringList found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found << match.captured();
    // Sorted because word order differs between the languages: "%2 of %1" must compare equal to a
    // source that names %1 first.
    found.sort();
    return found;
}

bool HasChinese(const QString& text)
{
    // Looks for CJK characters and their punctuation, compatibility forms and full-width forms.
    // Any surrogate counts as well, which covers the rarer ideographs outside the 16-bit range.
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF) ||
               c.isSurrogate();
    });
}

int LeadingLineEnds(const QString& text)
{
    int count = 0;
    while (count < text.size() && text[count] == u'\n')
        ++count;
    return count;
}

int TrailingLineEnds(const QString& text)
{
    int count = 0;
    while (count < text.size() && text[text.size() - 1 - count] == u'\n')
        ++count;
    return count;
}

// A menu's or a button's key letter: "&" before anything but another "&".
int Mnemonics(const QString& text)
{
    static const QRegularExpression mnemonic(QStringLiteral("&[^&]"));
    return int(text.count(mnemonic));
}

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    // lupdate, run on the sources as `update_translations` runs it, finds
    // nothing to add and nothing gone: every text has its English, and the
    // file holds no other.
    void theTranslationHoldsEveryTextOfTheSources()
    {
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("korvant_en.ts"));
        // lupdate rewrites the file it is given, so it gets a copy and the kept file stays as it
        // is for the comparison at the end.
        QVERIFY(QFile::copy(QStringLiteral(KORVANT_TS_FILE), copy));
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(KORVANT_LUPDATE),
                      {QStringLiteral("@" KORVANT_TRANSLATED_SOURCES), QStringLiteral("-ts"), copy,
                       QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-no-obsolete"),
                       QStringLiteral("-source-language"), QStringLiteral("zh_TW")});
        QVERIFY(lupdate.waitForFinished(60'000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());

        QStringList untranslated;
        const QList<Message> messages = ReadTs(copy);
        QVERIFY(!messages.isEmpty());
        for (const Message& message : messages) {
            // An empty entry counts as untranslated even when the message is marked finished, and
            // for a plural one empty form is enough.
            if (!message.finished || message.translations.contains(QString()))
                untranslated << message.context + QStringLiteral(": ") + message.source;
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(QStringLiteral("texts without their English (build "
                                                                   "update_translations, then translate them):\n") +
                                                    untranslated.join(u'\n')));
        QFile made(copy);
        QFile kept(QStringLiteral(KORVANT_TS_FILE));
        QVERIFY(made.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
        // New texts were caught above as untranslated; what is left for this comparison is mostly
        // texts dropped from the sources. Without locations in the file, moving a text to another
        // line changes no byte.
        QVERIFY2(made.readAll() == kept.readAll(),
                 "korvant_en.ts holds texts the sources no longer have: build update_translations");
    }

    // Each English keeps its text's placeholders, line ends, key letter,
    // closing ellipsis and file-filter fields, and holds no Chinese. The
    // command-line help is flowing text for a terminal's width, longer in
    // English: it keeps its paragraphs, not its count of lines.
    void eachEnglishKeepsItsTextsMarks_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("english");
        const QList<Message> messages = ReadTs(QStringLiteral(KORVANT_TS_FILE));
        QVERIFY(!messages.isEmpty());
        for (const Message& message : messages) {
            // Line ends are spelled out so that each row's name stays on one line of the test's
            // output.
            const QString name =
                message.context + QStringLiteral(": ") + QString(message.source).replace(u'\n', QLatin1String("\\n"));
            // Each plural form gets a row of its own and must keep all marks, so the singular has
            // to contain %n too if its source does.
            for (const QString& form : message.translations)
                QTest::newRow(qPrintable(name)) << message.context << message.source << form;
        }
    }
    void eachEnglishKeepsItsTextsMarks()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, english);
        QVERIFY2(!HasChinese(english), qPrintable(english));
        QCOMPARE(Placeholders(english), Placeholders(source));
        // One line end or none in the source is still compared exactly; the looser count of blank
        // lines applies from two line ends on.
        if (context == QLatin1String("CliRequest") && source.count(u'\n') > 1) {
            QCOMPARE(english.count(QLatin1String("\n\n")), source.count(QLatin1String("\n\n")));
        } else {
            QCOMPARE(english.count(u'\n'), source.count(u'\n'));
        }
        QCOMPARE(LeadingLineEnds(english), LeadingLineEnds(source));
        QCOMPARE(TrailingLineEnds(english), TrailingLineEnds(source));
        QCOMPARE(Mnemonics(english), Mnemonics(source));
        QCOMPARE(english.endsWith(u'…'), source.endsWith(u'…'));
        QCOMPARE(english.endsWith(QLatin1String("...")), source.endsWith(QLatin1String("...")));
        QCOMPARE(english.count(u'|'), source.count(u'|'));
    }

    // The built translation, found beside the program as the programs find
    // it, says what the file says, plural forms included.
    void theProgramReadsTheTranslation()
    {
        QVERIFY(
            InstallProgramTranslation(Language::English, TranslationFolders(QCoreApplication::applicationDirPath())));
        const QList<Message> messages = ReadTs(QStringLiteral(KORVANT_TS_FILE));
        QVERIFY(!messages.isEmpty());
        for (const Message& message : messages) {
            const QByteArray context = message.context.toUtf8();
            const QByteArray source = message.source.toUtf8();
            if (message.translations.size() == 1) {
                QCOMPARE(QCoreApplication::translate(context, source), message.translations.constFirst());
                continue;
            }
            // English has two forms, the first for 1 and the second for other numbers, so 1 and 2
            // reach both. translate() puts the number in place of %n, and the expected text gets
            // the same replacement.
            for (int n : {1, 2}) {
                QString expected = message.translations.value(n == 1 ? 0 : 1);
                expected.replace(QLatin1String("%n"), QString::number(n));
                QCOMPARE(QCoreApplication::translate(context, source, nullptr, n), expected);
            }
        }
        InstallProgramTranslation(Language::Chinese, {});
    }
};

// The test needs an application object for its folder and the translators, but no windows.
QTEST_GUILESS_MAIN(TestTranslation)
#include "tst_translation.moc"
