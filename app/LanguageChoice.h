#pragma once

#include "platform/Language.h"

#include <optional>

class ProgramSettings;
class QCoreApplication;

// The language chosen in the window's "語言" menu, kept in the program's
// settings from one run to the next.
namespace LanguageChoice {

// The language kept; none when the user left it to the environment, and
// when the settings keep none the program speaks.
std::optional<Language> Saved(const ProgramSettings& settings);
// Keeps `language`; none leaves it to the environment again.
void Save(ProgramSettings& settings, std::optional<Language> language);
// The language the program starts in: the one kept, else the environment's.
Language Starting(const ProgramSettings& settings);
// Puts the program's texts and Qt's own into the starting language, from
// the translations beside `application`'s program or in its prefix. Qt's
// stay Chinese, as the program's do, when the program's translation is
// missing; the language the texts are in.
Language InstallStarting(QCoreApplication& application, const ProgramSettings& settings);

} // namespace LanguageChoice
