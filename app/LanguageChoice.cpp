#include "app/LanguageChoice.h"

#include "app/QtTranslation.h"
#include "platform/ProgramTranslation.h"

#include <QCoreApplication>
#include <QSettings>

#include <atomic>

namespace {

const QString kKey = QStringLiteral("language");
const QString kChinese = QStringLiteral("zh_TW");
const QString kEnglish = QStringLiteral("en");

// Qt says a settings file cannot be read only to the first reader after it
// changed (the next ones get what it made of it), so once is remembered for
// the process.
std::atomic<bool> g_unreadable{false};

bool Readable(const QSettings& settings)
{
    if (settings.status() != QSettings::NoError)
        g_unreadable = true;
    return !g_unreadable;
}

}  // namespace

namespace LanguageChoice {

std::optional<Language> Saved()
{
    const QSettings settings;
    if (!Readable(settings))
        return std::nullopt;
    const QString kept = settings.value(kKey).toString();
    if (kept == kChinese)
        return Language::Chinese;
    if (kept == kEnglish)
        return Language::English;
    return std::nullopt;
}

void Save(std::optional<Language> language)
{
    QSettings settings;
    // A file that cannot be read is not written over: what it holds is not
    // this choice's to lose.
    if (!Readable(settings))
        return;
    if (!language)
        settings.remove(kKey);
    else
        settings.setValue(kKey, *language == Language::Chinese ? kChinese : kEnglish);
}

Language Starting()
{
    return Saved().value_or(LanguageFromEnvironment());
}

Language InstallStarting(QCoreApplication& application)
{
    const Language starting = Starting();
    const Language language = InstallProgramTranslation(starting, TranslationFolders(application.applicationDirPath()))
                                  ? starting
                                  : Language::Chinese;
    InstallQtTranslation(application, language);
    return language;
}

}  // namespace LanguageChoice
