/*
 * Builds the language menu and stores what the user picks there. The constructor makes the
 * entries, KeepIn later connects them to the settings, and from then on Choose saves each pick and
 * shows a note if the next start would use another language than the running one.
 */
#include "app/LanguageMenu.h"

#include "app/LanguageChoice.h"
#include "app/ProgramSettings.h"
#include "platform/ProgramTranslation.h"
#include "platform/Shell.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenuBar>

namespace {

// The macro only marks the text for translation; the lookup happens in Choose, under the same
// context name.
const char* const kRestartNote = QT_TRANSLATE_NOOP("LanguageMenu", "程式下次啟動時會使用選擇的語言。");

} // namespace

LanguageMenu::LanguageMenu(QMenuBar* menuBar, QWidget* window) : QObject(window), m_window(window)
{
    // Also named in English, so that whoever reads no Chinese finds it.
    QMenu* menu = menuBar->addMenu(tr("語言 (Language)"));
    // An action group is exclusive by default, so checking one entry unchecks the others.
    auto* group = new QActionGroup(menu);
    const auto add = [&](int id, const QString& text, std::optional<Language> language) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::number(id));
        action->setCheckable(true);
        action->setChecked(!language);
        group->addAction(action);
        // triggered fires for the user's clicks but not for setChecked, so KeepIn can set the
        // marks without saving anything.
        connect(action, &QAction::triggered, this, [this, language] { Choose(language); });
        m_entries.append({action, language});
    };
    add(kEnvironmentCommand, tr("依系統設定"), std::nullopt);
    add(kChineseCommand, tr("中文（繁體）"), Language::Chinese);
    add(kEnglishCommand, tr("English"), Language::English);
}

void LanguageMenu::KeepIn(ProgramSettings& settings)
{
    m_settings = &settings;
    const std::optional<Language> saved = LanguageChoice::Saved(settings);
    for (const auto& [action, language] : m_entries)
        action->setChecked(language == saved);
}

void LanguageMenu::Choose(std::optional<Language> language)
{
    // A window without the program's settings keeps none of its own.
    if (!m_settings)
        return;
    LanguageChoice::Save(*m_settings, language);
    const Language next = LanguageChoice::Starting(*m_settings);
    // Compares the resulting languages, not the entries: moving from English to the environment's
    // choice shows no note if the environment asks for English too and the program already runs in
    // it.
    if (next == ProgramLanguage())
        return;
    Shell::Current().ShowMessage(m_window, TranslatedIn(next, "LanguageMenu", kRestartNote,
                                                        TranslationFolders(QCoreApplication::applicationDirPath())));
}
