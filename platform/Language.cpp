#include "platform/Language.h"

#include <QStringList>

QString LanguageCode(const QString& localeName)
{
    // "language_TERRITORY.codeset@modifier".
    const QString code = localeName.section(u'@', 0, 0).section(u'.', 0, 0).section(u'_', 0, 0);
    if (code == QLatin1String("C") || code == QLatin1String("POSIX"))
        return {};
    return code;
}

Language LanguageOfLocale(const QString& localeName)
{
    const QString code = LanguageCode(localeName);
    return code.isEmpty() || code == QLatin1String("zh") ? Language::Chinese : Language::English;
}

Language LanguageFromEnvironment(const QString& languageList, const QString& messagesLocale)
{
    if (!LanguageCode(messagesLocale).isEmpty()) {
        for (const QString& entry : languageList.split(u':', Qt::SkipEmptyParts)) {
            const QString code = LanguageCode(entry);
            if (code == QLatin1String("zh"))
                return Language::Chinese;
            if (code == QLatin1String("en"))
                return Language::English;
        }
    }
    return LanguageOfLocale(messagesLocale);
}

Language LanguageFromEnvironment()
{
    return LanguageFromEnvironment(qEnvironmentVariable("LANGUAGE"), MessagesLocaleName());
}

QString MessagesLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}
