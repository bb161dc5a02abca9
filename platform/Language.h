#pragma once

#include <QString>

// The languages the program speaks: its texts are written in Traditional
// Chinese, and translated into English.
enum class Language {
    Chinese,
    English,
};

// The language a locale name asks for ("zh_TW.UTF-8", "en_GB", "de_DE@euro",
// "C"): Chinese for a Chinese locale and for one that names no language (C,
// POSIX, none), English for any other.
Language LanguageOfLocale(const QString& localeName);

// The language the environment asks for, as gettext reads it: the first
// entry of `languageList` (LANGUAGE, "de:en_GB:zh_TW") that the program
// speaks, unless the messages locale is C or POSIX (where LANGUAGE counts
// for nothing); else the messages locale's (LanguageOfLocale).
Language LanguageFromEnvironment(const QString& languageList, const QString& messagesLocale);
// The same for the process's environment (LANGUAGE and MessagesLocaleName).
Language LanguageFromEnvironment();

// The messages locale as the environment sets it: LC_ALL, else LC_MESSAGES,
// else LANG, the first that is not empty.
QString MessagesLocaleName();

// The language code of a locale name: "zh" from "zh_TW.UTF-8", "" for C,
// POSIX or none.
QString LanguageCode(const QString& localeName);
