#include "platform/windows/wide.hpp"

#include "base/utf8_text.hpp"

namespace halvicor::platform {

// wchar_t is a UTF-16 code unit on Windows: the text is converted once, in the
// portable code, and only copied between the two character types here.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring widen(std::string_view utf8) {
  const auto wide = utf8_to_utf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

std::string narrow(std::wstring_view wide) { return utf16_to_utf8(std::u16string(wide.begin(), wide.end())); }

}  // namespace halvicor::platform
