#pragma once

#include "platform/Language.h"

#include <QStringList>

// The folders the program's translations are looked for in, for a program in
// `programFolder`: "translations" beside it (the build folder), then
// share/korvant-configurator/translations in its prefix (as installed).
QStringList TranslationFolders(const QString& programFolder);

// Puts the program's texts into `language` for the whole process, from
// korvant_<code>.qm in the first of `folders` that has it (Chinese, the
// language they are written in, needs none), in place of the language they
// were in. False, and a line on the debugger output, when the file is not
// found or is not a translation: the texts stay as they were.
bool InstallProgramTranslation(Language language, const QStringList& folders);
// The language the program's texts are in: the last one
// InstallProgramTranslation put them into, Chinese before any.
Language ProgramLanguage();

// `text` of `context` in `language`, whatever translation the process has:
// for words that must already speak a language about to be chosen. The
// text itself when the language needs no translation or has none.
QString TranslatedIn(Language language, const char* context, const char* text, const QStringList& folders);
