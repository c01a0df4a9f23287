/*
 * Each conversion asks Windows twice: the first call, given no buffer, returns the length needed,
 * and the second fills a string of that size.
 */
#include <windows.h>

#include "hostkit/system/WideText.h"

namespace hostkit::system {

std::wstring widen(std::string_view utf8) {
  // Windows treats a source length of zero as an error, so empty text returns before the call.
  if (utf8.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(std::size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
  return wide;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string text(std::size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), int(utf16.size()), text.data(), length, nullptr, nullptr);
  return text;
}

}  // namespace hostkit::system
