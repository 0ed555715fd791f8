// Names in the payload are 8-bit text in the Windows-1252 code page; the release machine's file
// names and the setup's texts are UTF-8. Conversion both ways.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Nothing when the text is not valid UTF-8 or holds a character that Windows-1252 lacks.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);
std::string Cp1252ToUtf8(std::string_view text);
