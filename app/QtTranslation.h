#pragma once

#include "platform/Language.h"

#include <QString>

class QCoreApplication;

// The locale whose Qt translation matches the window in `language`: the
// messages locale ("zh_CN.UTF-8", "en_GB") without its codeset and modifier
// when it speaks that language; else zh_TW for Chinese and en for English,
// so that a window in English on a German desktop gets Qt's English.
QString QtTranslationLocale(Language language, const QString& messagesLocale);

// Loads Qt's own texts (qtbase_*.qm: the file dialogs, message-box buttons,
// context menus) in `language` for the messages locale into `application`;
// false when there is no translation for it.
bool InstallQtTranslation(QCoreApplication& application, Language language);
