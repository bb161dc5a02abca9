/*
 * Keeps the language choice as a short code under one settings key and works out from it which
 * language to start in. Save writes what Saved reads back, and removing the key stands for "no
 * choice", which makes Starting ask the environment.
 */
#include "app/LanguageChoice.h"

#include "app/ProgramSettings.h"
#include "app/QtTranslation.h"
#include "platform/ProgramTranslation.h"

#include <QCoreApplication>

namespace {

const QString kKey = QStringLiteral("language");
const QString kChinese = QStringLiteral("zh_TW");
const QString kEnglish = QStringLiteral("en");

} // namespace

namespace LanguageChoice {

std::optional<Language> Saved(const ProgramSettings& settings)
{
    const QString kept = settings.Value(kKey).toString();
    if (kept == kChinese)
        return Language::Chinese;
    if (kept == kEnglish)
        return Language::English;
    // A missing key and an unfamiliar code end alike: "fr" counts as no choice.
    return std::nullopt;
}

void Save(ProgramSettings& settings, std::optional<Language> language)
{
    if (!language)
        settings.Remove(kKey);
    else
        settings.SetValue(kKey, *language == Language::Chinese ? kChinese : kEnglish);
}

Language Starting(const ProgramSettings& settings)
{
    return Saved(settings).value_or(LanguageFromEnvironment());
}

Language InstallStarting(QCoreApplication& application, const ProgramSettings& settings)
{
    const Language starting = Starting(settings);
    // The program's translation goes first because its success decides the language that Qt's
    // texts then get.
    const Language language = InstallProgramTranslation(starting, TranslationFolders(application.applicationDirPath()))
                                  ? starting
                                  : Language::Chinese;
    InstallQtTranslation(application, language);
    return language;
}

} // namespace LanguageChoice
