#pragma once

#include <string>
#include <string_view>

// Text from outside as a message quotes it: printable ASCII as it is, any other byte as
// '?', and cut short after 40 characters, so that a quotation can neither act on the
// terminal that shows the message nor make it run on without end.
std::string shownText(std::string_view text);
