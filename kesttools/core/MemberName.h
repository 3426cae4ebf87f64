#pragma once
#include <string>
#include <string_view>

namespace kest {

// Turns a ZIP member name of unknown encoding into UTF-8 text for messages and
// records: UTF-8 when it is valid, else the first of code pages 936, 932 and
// 950 that converts cleanly ("[Used CP %d] %s"), else "--INVALID CHARS-- "
// followed by the archive's name.
std::string ConvertMemberName(std::string_view raw, std::string_view archiveName);

// UTF-16LE (a 7z directory's names) to UTF-8; lone surrogates become U+FFFD.
std::string Utf16ToUtf8(const char16_t *text, size_t length);

// The last component of a path whose separators may be "/" or "\".
std::string_view LastPathComponent(std::string_view path);

// True when text is valid UTF-8 holding none of U+FFFD to U+FFFF.
bool IsCleanUtf8(std::string_view text);

} // namespace kest
