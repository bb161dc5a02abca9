#pragma once

#include <QString>

class QCoreApplication;

// The locale whose Qt translation matches the window, from the name of the
// locale the program's messages run in ("de_DE.UTF-8", "zh_TW", "C"): its
// language and territory; zh_TW where the name sets no language (C, POSIX,
// none), since the window is Traditional Chinese whatever the locale.
QString QtTranslationLocale(const QString& messagesLocale);

// The messages locale as the environment sets it: LC_ALL, else LC_MESSAGES,
// else LANG, the first that is not empty.
QString MessagesLocaleName();

// Loads Qt's own texts (qtbase_*.qm: the file dialogs, message-box buttons,
// context menus) for the messages locale into `application`; false when
// there is no translation for it.
bool InstallQtTranslation(QCoreApplication& application);
