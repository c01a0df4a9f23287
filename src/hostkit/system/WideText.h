#pragma once
// Windows only: UTF-8 text to and from the UTF-16 that the system's wide calls take. The system's
// narrow calls read the ANSI code page, which cannot hold every name (a user named "Дмитрий" on a
// Western code page): every call that takes a path or a text goes through these.
#include <string>
#include <string_view>

namespace hostkit::system {

// Bytes that are not UTF-8 become U+FFFD.
std::wstring widen(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);

}  // namespace hostkit::system
