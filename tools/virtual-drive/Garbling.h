#pragma once

#include <string>
#include <string_view>

// A prompt as the garbled drive sends it: its last letter replaced by the next one in the
// alphabet, in the same case, 'z' by 'a' ("Ok" becomes "Ol", "Continue? (Y/N)" becomes
// "Continue? (Y/O)"). Whether a reader compares the whole text or looks for it inside
// what came, with or without regard to case, it no longer finds the prompt. Text without
// a letter stays as it is.
std::string garbled(std::string_view prompt);
