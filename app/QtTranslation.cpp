/*
 * Picks the locale for Qt's own texts from the environment and installs the matching translator.
 * InstallQtTranslation chains the other two functions: the variable's value is cut down to a
 * locale name, which then selects the file to load.
 */
#include "app/QtTranslation.h"

#include "platform/DebugOutput.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// "de_DE.UTF-8@euro" gives "de_DE"; "C.UTF-8" is first cut to "C" and so gives zh_TW.
QString QtTranslationLocale(const QString& messagesLocale)
{
    // "language_TERRITORY.codeset@modifier": the codeset and the modifier
    // choose no other translation.
    const QString name = messagesLocale.section(u'@', 0, 0).section(u'.', 0, 0);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return QStringLiteral("zh_TW");
    return name;
}

QString MessagesLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        // A variable set to an empty string counts as unset, so the next one is asked.
        if (!value.isEmpty())
            return value;
    }
    return {};
}

bool InstallQtTranslation(QCoreApplication& application)
{
    const QString locale = QtTranslationLocale(MessagesLocaleName());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&application);
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        DebugOutput(QStringLiteral("no Qt translation for %1 in %2").arg(locale, folder));
        // As a child of the application it would otherwise stay until exit, though never
        // installed.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
