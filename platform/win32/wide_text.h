// Between the program's UTF-8 and the UTF-16 in which Windows names files,
// takes its command line and writes to a console.
#pragma once

#include <string>
#include <string_view>

// A sequence that is not UTF-8 becomes U+FFFD, as does a lone surrogate the
// other way.
std::wstring wide_from_utf8(std::string_view utf8);
std::string utf8_from_wide(std::wstring_view wide);
