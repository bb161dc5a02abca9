#pragma once

#include "platform/Language.h"

#include <optional>

class QCoreApplication;

// The language chosen in the window's "語言" menu, kept in the program's
// settings from one run to the next.
namespace LanguageChoice {

// The language kept; none when the user left it to the environment, and
// when the settings keep none the program speaks or cannot be read.
std::optional<Language> Saved();
// Keeps `language`; none leaves it to the environment again. A settings
// file that cannot be read is left as it is, and nothing is kept.
void Save(std::optional<Language> language);
// The language the program starts in: the one kept, else the environment's.
Language Starting();
// Puts the program's texts and Qt's own into the starting language, from
// the translations beside `application`'s program or in its prefix. Qt's
// stay Chinese, as the program's do, when the program's translation is
// missing; the language the texts are in.
Language InstallStarting(QCoreApplication& application);

}  // namespace LanguageChoice
