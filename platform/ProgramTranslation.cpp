#include "platform/ProgramTranslation.h"

#include "platform/DebugOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTranslator>

#include <atomic>
#include <memory>

namespace {

std::atomic<Language> g_language{Language::Chinese};
// The translation installed last, owned by the application object.
QPointer<QTranslator> g_installed;

// The translation file's name without its folder and ending; empty for the
// language the texts are written in.
QString TranslationName(Language language)
{
    return language == Language::English ? QStringLiteral("korvant_en") : QString();
}

std::unique_ptr<QTranslator> LoadTranslation(Language language, const QStringList& folders)
{
    const QString name = TranslationName(language);
    auto translator = std::make_unique<QTranslator>();
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(name + QStringLiteral(".qm"));
        if (QFile::exists(path) && translator->load(path))
            return translator;
    }
    DebugOutput(QStringLiteral("no translation %1.qm in %2").arg(name, folders.join(QStringLiteral(", "))));
    return nullptr;
}

} // namespace

QStringList TranslationFolders(const QString& programFolder)
{
    const QDir folder(programFolder);
    return {QDir::cleanPath(folder.filePath(QStringLiteral("translations"))),
            QDir::cleanPath(folder.filePath(QStringLiteral("../share/korvant-configurator/translations")))};
}

bool InstallProgramTranslation(Language language, const QStringList& folders)
{
    std::unique_ptr<QTranslator> translator;
    if (!TranslationName(language).isEmpty()) {
        translator = LoadTranslation(language, folders);
        if (!translator)
            return false;
    }
    delete g_installed;
    if (translator) {
        translator->setParent(QCoreApplication::instance());
        g_installed = translator.get();
        QCoreApplication::installTranslator(translator.release());
    }
    g_language = language;
    return true;
}

Language ProgramLanguage()
{
    return g_language;
}

QString TranslatedIn(Language language, const char* context, const char* text, const QStringList& folders)
{
    if (!TranslationName(language).isEmpty()) {
        if (const std::unique_ptr<QTranslator> translator = LoadTranslation(language, folders)) {
            const QString translated = translator->translate(context, text);
            if (!translated.isEmpty())
                return translated;
        }
    }
    return QString::fromUtf8(text);
}
