/*
 * Picks the locale whose Qt texts suit the window's language and installs the matching qtbase
 * translator on the application.
 */
#include "app/QtTranslation.h"

#include "platform/DebugOutput.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString QtTranslationLocale(Language language, const QString& messagesLocale)
{
    const QString code = LanguageCode(messagesLocale);
    // The modifier is cut first, then the codeset: in an English window "en_GB.UTF-8@euro" becomes
    // "en_GB.UTF-8", then "en_GB".
    if (code == (language == Language::Chinese ? QLatin1String("zh") : QLatin1String("en")))
        return messagesLocale.section(u'@', 0, 0).section(u'.', 0, 0);
    return language == Language::Chinese ? QStringLiteral("zh_TW") : QStringLiteral("en");
}

bool InstallQtTranslation(QCoreApplication& application, Language language)
{
    const QString locale = QtTranslationLocale(language, MessagesLocaleName());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&application);
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        DebugOutput(QStringLiteral("no Qt translation for %1 in %2").arg(locale, folder));
        // Its parent would otherwise keep the empty translator until the application ends.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
