/*
 * Turns archive member names into UTF-8. Names that pass IsCleanUtf8 are kept as they are.
 * Otherwise ConvertMemberName retries the raw bytes through iconv in three code pages and keeps
 * the first result that passes the same check. Utf16ToUtf8 encodes 7z names, pairing surrogates
 * and encoding each code point with AppendUtf8.
 */
#include "core/MemberName.h"

#include <cerrno>
#include <iconv.h>
#include <vector>

namespace kest {
namespace {

// Picks 1 to 4 bytes by range; e.g. U+00E9 gives 0xC3 (0xC0|3) then 0xA9 (0x80|0x29).
void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Converts with iconv; false when any byte sequence is not valid in the code page.
bool ConvertFrom(const char *codePage, std::string_view raw, std::string &out)
{
    iconv_t cd = iconv_open("UTF-8", codePage);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Each input byte gets room for four output bytes, plus slack, so a single iconv call has
    // space for the whole name.
    std::vector<char> buffer(raw.size() * 4 + 16);
    char *in = const_cast<char *>(raw.data());
    size_t inLeft = raw.size();
    char *outPtr = buffer.data();
    size_t outLeft = buffer.size();
    const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // The second call flushes any pending shift state. Failure or unconsumed input, as from a
    // truncated multibyte sequence, rejects the whole conversion.
    const bool ok = rc != static_cast<size_t>(-1) && inLeft == 0 &&
                    iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok)
        return false;
    out.assign(buffer.data(), buffer.size() - outLeft);
    return true;
}

} // namespace

bool IsCleanUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        char32_t c;
        // 0xC0 and 0xC1 are refused as lead bytes since they could only start overlong two-byte
        // forms; leads above 0xF4 would pass U+10FFFF.
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            c = b & 0x07;
        } else {
            return false;
        }
        if (text.size() - i < len)
            return false;
        for (size_t k = 1; k < len; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (t & 0x3F);
        }
        // Rejects overlong three- and four-byte forms, surrogates and values past U+10FFFF; e.g.
        // E0 80 80 decodes to 0, below 0x800, and fails.
        if ((len == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)))
            return false;
        // U+FFFD is refused so text already carrying replacement characters counts as unclean;
        // this also covers U+FFFE and U+FFFF.
        if (c >= 0xFFFD && c <= 0xFFFF)
            return false;
        i += len;
    }
    return true;
}

std::string ConvertMemberName(std::string_view raw, std::string_view archiveName)
{
    if (IsCleanUtf8(raw))
        return std::string(raw);
    static const struct {
        int number;
        const char *name;
    } kCodePages[] = {{936, "CP936"}, {932, "CP932"}, {950, "CP950"}};
    for (const auto &cp : kCodePages) {
        std::string converted;
        if (ConvertFrom(cp.name, raw, converted) && IsCleanUtf8(converted))
            return "[Used CP " + std::to_string(cp.number) + "] " + converted;
    }
    return "--INVALID CHARS-- " + std::string(archiveName);
}

std::string Utf16ToUtf8(const char16_t *text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one is combined; e.g. D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = U+1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string_view LastPathComponent(std::string_view path)
{
    // A path with no separator is returned whole; a trailing separator yields an empty view.
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

} // namespace kest
