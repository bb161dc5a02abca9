#pragma once

#include "platform/Language.h"

#include <QObject>

#include <optional>

class ProgramSettings;
class QAction;
class QMenuBar;
class QWidget;

// The "語言" menu, after the others: the program's texts in Chinese, in
// English, or in the language the environment asks for. The choice is kept
// in the program's settings, once the window has them, and holds from the
// program's next start, which a box says in the language chosen.
class LanguageMenu : public QObject {
    Q_OBJECT

public:
    static constexpr int kEnvironmentCommand = 32960;
    static constexpr int kChineseCommand = 32961;
    static constexpr int kEnglishCommand = 32962;

    LanguageMenu(QMenuBar* menuBar, QWidget* window);

    // Shows the choice `settings` keep, and keeps the next one there.
    void KeepIn(ProgramSettings& settings);

private:
    void Choose(std::optional<Language> language);

    QWidget* m_window;
    ProgramSettings* m_settings = nullptr;
    QList<std::pair<QAction*, std::optional<Language>>> m_entries;
};
