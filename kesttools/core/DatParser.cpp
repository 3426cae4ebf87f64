#include "core/DatParser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_set>

namespace kest {

namespace {

struct SyntaxError {
    int line;
    std::string message;
};

bool ParseHex(const std::string &text, std::size_t digits, uint32_t *words, std::size_t wordCount)
{
    if (text.size() != digits)
        return false;
    for (std::size_t w = 0; w < wordCount; ++w) {
        uint32_t v = 0;
        for (std::size_t k = 0; k < 8 && w * 8 + k < digits; ++k) {
            char ch = text[w * 8 + k];
            if (!std::isxdigit(static_cast<unsigned char>(ch)))
                return false;
            v = (v << 4) | static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : (std::tolower(ch) - 'a' + 10));
        }
        words[w] = v;
    }
    return true;
}

// A game as read, before it becomes an entry.
struct GameRead {
    std::string name;
    int line = 0;
    int roms = 0;
    bool haveCrc = false, haveSha = false;
    std::string romCrc, romSha;
    int romLine = 0;
};

void FinishGame(const GameRead &g, const std::string &file, std::vector<DatEntry> &out, std::vector<std::string> &warnings)
{
    std::string where = file + ":" + std::to_string(g.line) + ": ";
    if (g.name.empty())
        throw SyntaxError{g.line, "game without a name"};
    if (g.roms == 0) {
        warnings.push_back(where + "game \"" + g.name + "\" has no rom, skipped");
        return;
    }
    if (g.roms > 1)
        warnings.push_back(where + "game \"" + g.name + "\" has " + std::to_string(g.roms) +
                           " roms, only the first is used");
    DatEntry e;
    e.name = g.name;
    if (!g.haveCrc || !g.haveSha) {
        warnings.push_back(where + "game \"" + g.name + "\" lacks a crc or sha1, skipped");
        return;
    }
    if (!ParseHex(g.romCrc, 8, &e.crc, 1))
        throw SyntaxError{g.romLine, "bad crc \"" + g.romCrc + "\""};
    if (!ParseHex(g.romSha, 40, e.sha1, 5))
        throw SyntaxError{g.romLine, "bad sha1 \"" + g.romSha + "\""};
    out.push_back(e);
}

// ---- clrmamepro text format: key value pairs and ( ) blocks

struct Token {
    enum Kind { Open, Close, Word, String, End } kind;
    std::string text;
    int line;
};

class Lexer {
public:
    explicit Lexer(const std::string &t) : text_(t) {}
    Token Next()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            if (text_[pos_] == '\n')
                ++line_;
            ++pos_;
        }
        if (pos_ >= text_.size())
            return {Token::End, "", line_};
        char ch = text_[pos_];
        if (ch == '(') { ++pos_; return {Token::Open, "(", line_}; }
        if (ch == ')') { ++pos_; return {Token::Close, ")", line_}; }
        if (ch == '"') {
            std::size_t end = pos_ + 1;
            while (end < text_.size() && text_[end] != '"' && text_[end] != '\n')
                ++end;
            if (end >= text_.size() || text_[end] != '"')
                throw SyntaxError{line_, "unterminated string"};
            Token t{Token::String, text_.substr(pos_ + 1, end - pos_ - 1), line_};
            pos_ = end + 1;
            return t;
        }
        std::size_t end = pos_;
        while (end < text_.size() && !std::isspace(static_cast<unsigned char>(text_[end])) && text_[end] != '(' &&
               text_[end] != ')' && text_[end] != '"')
            ++end;
        Token t{Token::Word, text_.substr(pos_, end - pos_), line_};
        pos_ = end;
        return t;
    }

private:
    const std::string &text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

std::string Lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads key/value pairs up to the closing parenthesis; `onPair` gets scalars, `onBlock` nested
// blocks (it must consume the block through ReadBlock or SkipBlock).
template <typename Pair, typename Block>
void ReadBlock(Lexer &lx, Pair onPair, Block onBlock)
{
    while (true) {
        Token key = lx.Next();
        if (key.kind == Token::Close)
            return;
        if (key.kind == Token::End)
            throw SyntaxError{key.line, "missing ')' at end of file"};
        if (key.kind != Token::Word)
            throw SyntaxError{key.line, "expected a key, found '" + key.text + "'"};
        Token value = lx.Next();
        if (value.kind == Token::Open)
            onBlock(Lower(key.text), key.line);
        else if (value.kind == Token::Word || value.kind == Token::String)
            onPair(Lower(key.text), value);
        else
            throw SyntaxError{value.line, "key '" + key.text + "' has no value"};
    }
}

// The same checks as ReadBlock, without recursion: a file may nest blocks deeper than any stack.
void SkipBlock(Lexer &lx)
{
    std::size_t depth = 1;
    while (depth > 0) {
        Token key = lx.Next();
        if (key.kind == Token::Close) {
            --depth;
            continue;
        }
        if (key.kind == Token::End)
            throw SyntaxError{key.line, "missing ')' at end of file"};
        if (key.kind != Token::Word)
            throw SyntaxError{key.line, "expected a key, found '" + key.text + "'"};
        Token value = lx.Next();
        if (value.kind == Token::Open)
            ++depth;
        else if (value.kind != Token::Word && value.kind != Token::String)
            throw SyntaxError{value.line, "key '" + key.text + "' has no value"};
    }
}

void ParseClrMamePro(const std::string &text, const std::string &file, std::vector<DatEntry> &out,
                     std::vector<std::string> &warnings)
{
    Lexer lx(text);
    while (true) {
        Token head = lx.Next();
        if (head.kind == Token::End)
            return;
        if (head.kind != Token::Word)
            throw SyntaxError{head.line, "expected a block name, found '" + head.text + "'"};
        Token open = lx.Next();
        if (open.kind != Token::Open)
            throw SyntaxError{open.line, "expected '(' after '" + head.text + "'"};
        std::string kind = Lower(head.text);
        if (kind != "game" && kind != "machine") {
            SkipBlock(lx);
            continue;
        }
        GameRead g;
        g.line = head.line;
        ReadBlock(
            lx,
            [&](const std::string &key, const Token &v) {
                if (key == "name")
                    g.name = v.text;
            },
            [&](const std::string &key, int line) {
                if (key != "rom") {
                    SkipBlock(lx);
                    return;
                }
                bool first = ++g.roms == 1;
                ReadBlock(
                    lx,
                    [&](const std::string &k, const Token &v) {
                        if (!first)
                            return;
                        if (k == "crc") { g.romCrc = v.text; g.haveCrc = true; g.romLine = v.line; }
                        if (k == "sha1") { g.romSha = v.text; g.haveSha = true; g.romLine = v.line; }
                    },
                    [&](const std::string &, int) { SkipBlock(lx); });
                (void)line;
            });
        FinishGame(g, file, out, warnings);
    }
}

// ---- Logiqx XML: elements, attributes, comments, declarations

std::string DecodeEntities(const std::string &s, int line)
{
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            r += s[i];
            continue;
        }
        std::size_t semi = s.find(';', i);
        if (semi == std::string::npos)
            throw SyntaxError{line, "bad entity in \"" + s + "\""};
        std::string ent = s.substr(i + 1, semi - i - 1);
        if (ent == "amp") r += '&';
        else if (ent == "lt") r += '<';
        else if (ent == "gt") r += '>';
        else if (ent == "quot") r += '"';
        else if (ent == "apos") r += '\'';
        else if (ent.size() > 1 && ent[0] == '#') {
            unsigned long cp = 0;
            try {
                cp = ent[1] == 'x' || ent[1] == 'X' ? std::stoul(ent.substr(2), nullptr, 16) : std::stoul(ent.substr(1));
            } catch (...) {
                throw SyntaxError{line, "bad entity &" + ent + ";"};
            }
            // UTF-8; anything above ASCII is refused later as not plain ASCII
            if (cp < 0x80) {
                r += static_cast<char>(cp);
            } else if (cp < 0x800) {
                r += static_cast<char>(0xC0 | (cp >> 6));
                r += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                r += static_cast<char>(0xE0 | ((cp >> 12) & 0x0F));
                r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                r += static_cast<char>(0x80 | (cp & 0x3F));
            }
        } else {
            throw SyntaxError{line, "unknown entity &" + ent + ";"};
        }
        i = semi;
    }
    return r;
}

void ParseLogiqx(const std::string &text, const std::string &file, std::vector<DatEntry> &out,
                 std::vector<std::string> &warnings)
{
    std::size_t pos = 0;
    int line = 1;
    auto advanceTo = [&](std::size_t to) {
        line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(pos),
                                            text.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
        pos = to;
    };
    std::vector<std::string> stack;
    GameRead game;
    bool inGame = false;
    bool sawRoot = false;
    while (true) {
        std::size_t lt = text.find('<', pos);
        if (lt == std::string::npos) {
            advanceTo(text.size());
            break;
        }
        advanceTo(lt);
        if (text.compare(pos, 4, "<!--") == 0) {
            std::size_t end = text.find("-->", pos);
            if (end == std::string::npos)
                throw SyntaxError{line, "unterminated comment"};
            advanceTo(end + 3);
            continue;
        }
        if (text.compare(pos, 2, "<?") == 0 || text.compare(pos, 2, "<!") == 0) {
            std::size_t end = text.find('>', pos);
            if (end == std::string::npos)
                throw SyntaxError{line, "unterminated declaration"};
            advanceTo(end + 1);
            continue;
        }
        int tagLine = line;
        // find the end of the tag, honouring quoted attribute values
        std::size_t i = pos + 1;
        char quote = 0;
        while (i < text.size() && (quote || text[i] != '>')) {
            if (quote && text[i] == quote) quote = 0;
            else if (!quote && (text[i] == '"' || text[i] == '\'')) quote = text[i];
            else if (!quote && text[i] == '<') throw SyntaxError{line, "'<' inside a tag"};
            ++i;
        }
        if (i >= text.size())
            throw SyntaxError{tagLine, "unterminated tag"};
        std::string tag = text.substr(pos + 1, i - pos - 1);
        advanceTo(i + 1);
        if (!tag.empty() && tag[0] == '/') {
            std::string name = tag.substr(1);
            while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
                name.pop_back();
            if (stack.empty() || stack.back() != name)
                throw SyntaxError{tagLine, "unexpected </" + name + ">"};
            stack.pop_back();
            if ((name == "game" || name == "machine") && inGame) {
                FinishGame(game, file, out, warnings);
                inGame = false;
            }
            continue;
        }
        bool selfClosing = !tag.empty() && tag.back() == '/';
        if (selfClosing)
            tag.pop_back();
        std::size_t k = 0;
        while (k < tag.size() && !std::isspace(static_cast<unsigned char>(tag[k])))
            ++k;
        std::string name = tag.substr(0, k);
        if (name.empty())
            throw SyntaxError{tagLine, "empty tag"};
        std::vector<std::pair<std::string, std::string>> attrs;
        while (true) {
            while (k < tag.size() && std::isspace(static_cast<unsigned char>(tag[k])))
                ++k;
            if (k >= tag.size())
                break;
            std::size_t eq = tag.find('=', k);
            if (eq == std::string::npos)
                throw SyntaxError{tagLine, "attribute without value in <" + name + ">"};
            std::string an = tag.substr(k, eq - k);
            while (!an.empty() && std::isspace(static_cast<unsigned char>(an.back())))
                an.pop_back();
            std::size_t q = eq + 1;
            while (q < tag.size() && std::isspace(static_cast<unsigned char>(tag[q])))
                ++q;
            if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\''))
                throw SyntaxError{tagLine, "unquoted attribute value in <" + name + ">"};
            std::size_t qe = tag.find(tag[q], q + 1);
            if (qe == std::string::npos)
                throw SyntaxError{tagLine, "unterminated attribute value in <" + name + ">"};
            attrs.emplace_back(an, DecodeEntities(tag.substr(q + 1, qe - q - 1), tagLine));
            k = qe + 1;
        }
        auto attr = [&](const char *n, bool &found) -> std::string {
            for (auto &a : attrs)
                if (a.first == n) {
                    found = true;
                    return a.second;
                }
            found = false;
            return "";
        };
        if (stack.empty()) {
            if (sawRoot)
                throw SyntaxError{tagLine, "second root element <" + name + ">"};
            sawRoot = true;
            if (name != "datafile")
                throw SyntaxError{tagLine, "root element is <" + name + ">, not <datafile>"};
        }
        if (name == "game" || name == "machine") {
            if (inGame)
                throw SyntaxError{tagLine, "<" + name + "> inside a game"};
            game = GameRead();
            bool found;
            game.name = attr("name", found);
            game.line = tagLine;
            inGame = true;
        } else if (name == "rom" && inGame) {
            if (++game.roms == 1) {
                game.romCrc = attr("crc", game.haveCrc);
                game.romSha = attr("sha1", game.haveSha);
                game.romLine = tagLine;
            }
        }
        if (selfClosing) {
            if (name == "game" || name == "machine") {
                FinishGame(game, file, out, warnings);
                inGame = false;
            }
        } else {
            stack.push_back(name);
        }
    }
    if (!stack.empty())
        throw SyntaxError{line, "missing </" + stack.back() + "> at end of file"};
    if (!sawRoot)
        throw SyntaxError{line, "no <datafile> element"};
}

} // namespace

bool ParseDatText(const std::string &text, const std::string &fileName, std::vector<DatEntry> &out, std::string &error,
                  std::vector<std::string> &warnings)
{
    out.clear();
    std::size_t first = 0;
    // a UTF-8 byte order mark is allowed in front of either format
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        first = 3;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    try {
        if (first < text.size() && text[first] == '<')
            ParseLogiqx(text, fileName, out, warnings);
        else
            ParseClrMamePro(first == 3 ? text.substr(3) : text, fileName, out, warnings);
    } catch (const SyntaxError &e) {
        error = fileName + ":" + std::to_string(e.line) + ": " + e.message;
        out.clear();
        return false;
    }
    return true;
}

bool ParseDatFile(const std::string &path, std::vector<DatEntry> &out, std::string &error,
                  std::vector<std::string> &warnings)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = path + ": read error";
        return false;
    }
    return ParseDatText(ss.str(), path, out, error, warnings);
}

bool KnownNameLess(const std::string &a, const std::string &b)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(a[i])));
        unsigned char y = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(b[i])));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() > b.size(); // the end of a name ranks above every character
    return a < b;                   // names equal but for case: a fixed order all the same
}

std::vector<DatEntry> OrderKnownImages(std::vector<DatEntry> entries, std::vector<std::string> &warnings)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DatEntry &x, const DatEntry &y) { return KnownNameLess(x.name, y.name); });
    std::vector<DatEntry> kept;
    kept.reserve(entries.size());
    std::unordered_set<uint32_t> crcs;
    std::set<std::array<uint32_t, 5>> shas;
    std::unordered_set<std::string> names;
    for (DatEntry &e : entries) {
        if (e.name.size() > kMaxKnownNameLength) {
            warnings.push_back("name longer than 145 characters skipped: \"" + e.name + "\"");
            continue;
        }
        bool plain = !e.name.empty();
        for (unsigned char ch : e.name)
            plain = plain && ch >= 32 && ch < 127;
        if (!plain) {
            warnings.push_back("name not plain ASCII skipped: \"" + e.name + "\"");
            continue;
        }
        // a known name becomes a file name: it must stay one path component
        if (e.name.find_first_of("/\\") != std::string::npos || e.name == "." || e.name == "..") {
            warnings.push_back("name not usable as a file name skipped: \"" + e.name + "\"");
            continue;
        }
        std::array<uint32_t, 5> sha{e.sha1[0], e.sha1[1], e.sha1[2], e.sha1[3], e.sha1[4]};
        if (crcs.count(e.crc) || shas.count(sha)) {
            warnings.push_back("checksum repeats an earlier entry, dropped: \"" + e.name + "\"");
            continue;
        }
        // two different images under one name are both kept: the DAT knows both
        if (names.count(e.name))
            warnings.push_back("name repeats an earlier entry with other checksums, kept: \"" + e.name + "\"");
        crcs.insert(e.crc);
        shas.insert(sha);
        names.insert(e.name);
        kept.push_back(std::move(e));
    }
    return kept;
}

} // namespace kest
