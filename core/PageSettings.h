#pragma once

#include <QString>

#include <span>

// The settings the two parameter pages show, each an edit of its page and
// where its value sits in the drive's parameter block. Data shared by the
// pages, which fill and write them, and by whatever names a parameter to the
// user.

// How a setting sits in its parameter's value.
enum class SettingKind {
    Whole,         // the whole value, decimal
    Character,     // one character, shown as it is
    DecimalDigit,  // one character read as a decimal digit
    HexDigit,      // one character read as a hexadecimal digit
    HexPair,       // two characters read as a hexadecimal byte, shown in decimal
};

struct PageSetting {
    int edit;
    int parameter;
    SettingKind kind;
    int place;         // the (first) character, 1 to 5 from the left; 0 for a whole value
    const char* name;  // UTF-8: what the page calls it, the caption beside its edit, untranslated
};

// The parameter page (template 105) and parameter page 2 (108), each in the
// order the page fills them from a block.
std::span<const PageSetting> ParameterPageSettings();
std::span<const PageSetting> ParameterPage2Settings();

// What the pages call the settings of parameter n, in the program's
// language, joined with " / ", in page order; with `places` (a bit for each
// character 1 to 5 from the left) only those that sit in one of them, whole
// values always. Empty when no page shows the parameter.
QString SettingNames(int n, unsigned places = 0x3E);
