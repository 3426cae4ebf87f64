/*
 * Reads DAT catalogues in two forms, clrmamepro text with key/value pairs and ( ) blocks, or
 * Logiqx XML, and picks between them by the first non-space byte after an optional UTF-8 byte
 * order mark. Both readers pull bytes through Source, which serves a string in memory or fills
 * itself from a stream block by block and counts lines as bytes are consumed. The text form goes
 * through Lexer tokens and the ReadBlock/SkipBlock pair; the XML form goes through LogiqxReader,
 * which keeps a stack of open element names and flags for being inside a game or header. Each
 * finished header and game is handed to the Handlers callbacks as soon as it closes, so a caller
 * can stream games without holding the whole file. Any syntax or read problem is thrown as a Fault
 * and turned by Read into an Error with file, line and reason; hex and size helpers parse field
 * values afterwards.
 */
#include "DatReader.h"

#include <fstream>
#include <istream>
#include <utility>

namespace dat {

namespace {

// Our own classification: the C library's depends on the process locale, and the window
// program runs in the user's.
bool IsSpace(int c)
{
    // Takes an int so that Peek's -1 at end of input counts as not a space, which ends every skip
    // loop there.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Callers check IsHex first; any byte that is not a digit or a lower-case letter is treated as an
// upper-case letter.
uint32_t HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint32_t>(c - 'a' + 10);
    return static_cast<uint32_t>(c - 'A' + 10);
}

// ASCII only: bytes of multi-byte UTF-8 characters are never in 'A'..'Z' and stay as they are.
std::string Lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The bytes of the list, from memory or pulled from a stream a block at a time; counts lines.
class Source {
public:
    // The view is not copied, so the text must outlive the Source; with no stream, Fill fails and
    // the end of the text is the end of input.
    explicit Source(std::string_view text) : data_(text) {}
    explicit Source(std::istream &in) : in_(&in) {}

    // The byte `ahead` places on, or -1 past the end.
    int Peek(std::size_t ahead = 0)
    {
        // Example: with 10 bytes held, pos_ 8 and ahead 2, 8 + 2 >= 10, so Fill(3) must bring in
        // at least three bytes from pos_ or Peek reports -1.
        if (pos_ + ahead >= data_.size() && !Fill(ahead + 1))
            return -1;
        // Cast through unsigned char so that bytes from 0x80 up come back positive and are not
        // taken for the -1 end mark.
        return static_cast<unsigned char>(data_[pos_ + ahead]);
    }
    int Get()
    {
        const int c = Peek();
        if (c >= 0) {
            ++pos_;
            // Lines are only counted here, so every consuming path, Skip included, must go through
            // Get for fault lines to be right.
            if (c == '\n')
                ++line_;
        }
        return c;
    }
    // Looks ahead without consuming; may grow the buffer through Peek, but pos_ stays where it
    // was.
    bool StartsWith(std::string_view s)
    {
        for (std::size_t i = 0; i < s.size(); ++i)
            if (Peek(i) != static_cast<unsigned char>(s[i]))
                return false;
        return true;
    }
    void Skip(std::size_t n)
    {
        while (n-- > 0)
            Get();
    }
    int Line() const { return line_; }

private:
    // Makes at least `want` bytes available from pos_, reading more of the stream.
    bool Fill(std::size_t want)
    {
        // A memory source has nothing more to read.
        if (!in_)
            return false;
        // Drops the consumed bytes so the buffer only holds what lies from pos_ onwards and does
        // not grow with the file.
        chunk_.erase(0, pos_);
        pos_ = 0;
        constexpr std::size_t kBlock = 256 * 1024;
        // Reads whole blocks until enough bytes are held or the stream reports end of file or
        // failure.
        while (chunk_.size() < want && *in_) {
            const std::size_t had = chunk_.size();
            chunk_.resize(had + kBlock);
            in_->read(chunk_.data() + had, static_cast<std::streamsize>(kBlock));
            // Shrinks back to what was really read, which is less than a block at end of file.
            chunk_.resize(had + static_cast<std::size_t>(in_->gcount()));
            if (in_->bad())
                throw Fault{0, "read error"};
        }
        // The view is set again because resizing the string may have moved its bytes.
        data_ = chunk_;
        // False when the stream ended before `want` bytes could be gathered.
        return chunk_.size() >= want;
    }

    std::istream *in_ = nullptr;
    std::string chunk_;
    std::string_view data_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// ---- clrmamepro text form: key value pairs and ( ) blocks

struct Token {
    // End is returned for end of input; Open and Close carry their parenthesis as text so fault
    // messages can quote them.
    enum Kind { Open, Close, Word, String, End } kind;
    std::string text;
    int line;
};

class Lexer {
public:
    explicit Lexer(Source &src) : src_(src) {}
    Token Next()
    {
        while (IsSpace(src_.Peek()))
            src_.Get();
        // Taken after the whitespace so a token's line is the line of its first byte.
        const int line = src_.Line();
        const int ch = src_.Peek();
        if (ch < 0)
            return {Token::End, "", line};
        if (ch == '(') {
            src_.Get();
            return {Token::Open, "(", line};
        }
        if (ch == ')') {
            src_.Get();
            return {Token::Close, ")", line};
        }
        std::string text;
        if (ch == '"') {
            // a quoted value runs to the next quote on its line; it has no escapes
            src_.Get();
            int c;
            // Stopping at a newline means a quote left open turns into a fault on the line where
            // it began, not a read to end of file.
            while ((c = src_.Peek()) >= 0 && c != '"' && c != '\n') {
                text += static_cast<char>(c);
                src_.Get();
            }
            if (c != '"')
                throw Fault{line, "unterminated string"};
            src_.Get();
            return {Token::String, std::move(text), line};
        }
        int c;
        // A word ends at whitespace, a parenthesis or a quote, so `ab"cd"` yields the word ab
        // followed by the string cd.
        while ((c = src_.Peek()) >= 0 && !IsSpace(c) && c != '(' && c != ')' && c != '"') {
            text += static_cast<char>(c);
            src_.Get();
        }
        return {Token::Word, std::move(text), line};
    }

private:
    Source &src_;
};

// Reads key/value pairs up to the closing parenthesis; `onPair` gets scalars, `onBlock` nested
// blocks (it must consume the block through ReadBlock or SkipBlock).
template <typename Pair, typename Block>
void ReadBlock(Lexer &lx, Pair onPair, Block onBlock)
{
    // Keys are lower-cased before the callbacks see them; values keep their case.
    while (true) {
        Token key = lx.Next();
        if (key.kind == Token::Close)
            return;
        if (key.kind == Token::End)
            throw Fault{key.line, "missing ')' at end of file"};
        if (key.kind != Token::Word)
            throw Fault{key.line, "expected a key, found '" + key.text + "'"};
        Token value = lx.Next();
        // A key followed by '(' opens a nested block; the Open token is already consumed, so the
        // callback starts inside it.
        if (value.kind == Token::Open)
            onBlock(Lower(key.text), key.line);
        else if (value.kind == Token::Word || value.kind == Token::String)
            onPair(Lower(key.text), value);
        else
            throw Fault{value.line, "key '" + key.text + "' has no value"};
    }
}

// The same checks as ReadBlock, without recursion: a file may nest blocks deeper than any stack.
void SkipBlock(Lexer &lx)
{
    // Counts open parentheses: each key followed by '(' adds one, each ')' takes one away, and the
    // loop ends at the ')' matching the block already entered.
    std::size_t depth = 1;
    while (depth > 0) {
        Token key = lx.Next();
        if (key.kind == Token::Close) {
            --depth;
            continue;
        }
        if (key.kind == Token::End)
            throw Fault{key.line, "missing ')' at end of file"};
        if (key.kind != Token::Word)
            throw Fault{key.line, "expected a key, found '" + key.text + "'"};
        Token value = lx.Next();
        if (value.kind == Token::Open)
            ++depth;
        else if (value.kind != Token::Word && value.kind != Token::String)
            throw Fault{value.line, "key '" + key.text + "' has no value"};
    }
}

void ReadRomBlock(Lexer &lx, Rom &rom)
{
    // A repeated key overwrites the earlier value; both "flags" and "status" set status, so the
    // later of the two wins.
    ReadBlock(
        lx,
        [&](const std::string &k, const Token &v) {
            if (k == "name")
                rom.name = v.text;
            else if (k == "size")
                rom.size = v.text;
            else if (k == "crc") {
                rom.crc = v.text;
                // The line of the value is kept apart from the rom's own line so later checks can
                // point at the crc itself.
                rom.crcLine = v.line;
            } else if (k == "md5")
                rom.md5 = v.text;
            else if (k == "sha1") {
                rom.sha1 = v.text;
                rom.sha1Line = v.line;
            } else if (k == "serial")
                rom.serial = v.text;
            else if (k == "flags" || k == "status")
                rom.status = Lower(v.text);
        },
        [&](const std::string &, int) { SkipBlock(lx); });
}

// Top level: a sequence of `name ( ... )` blocks until end of input; an empty file reads as no
// header and no games.
void ReadClrMamePro(Source &src, const Handlers &h)
{
    Lexer lx(src);
    while (true) {
        Token head = lx.Next();
        if (head.kind == Token::End)
            return;
        if (head.kind != Token::Word)
            throw Fault{head.line, "expected a block name, found '" + head.text + "'"};
        Token open = lx.Next();
        if (open.kind != Token::Open)
            throw Fault{open.line, "expected '(' after '" + head.text + "'"};
        const std::string kind = Lower(head.text);
        // Only name, description and version of the header are kept; nested blocks inside it are
        // skipped.
        if (kind == "clrmamepro") {
            Header header;
            ReadBlock(
                lx,
                [&](const std::string &key, const Token &v) {
                    if (key == "name")
                        header.name = v.text;
                    else if (key == "description")
                        header.description = v.text;
                    else if (key == "version")
                        header.version = v.text;
                },
                [&](const std::string &, int) { SkipBlock(lx); });
            if (h.onHeader)
                h.onHeader(header);
            continue;
        }
        // Any other top-level block, such as resource blocks, is passed over with its contents
        // checked but unused.
        if (kind != "game" && kind != "machine") {
            SkipBlock(lx);
            continue;
        }
        Game g;
        // The game's line is that of its block name, not of its opening parenthesis.
        g.line = head.line;
        ReadBlock(
            lx,
            [&](const std::string &key, const Token &v) {
                if (key == "name")
                    g.name = v.text;
                else if (key == "description")
                    g.description = v.text;
                else if (key == "cloneof")
                    g.cloneof = v.text;
                else if (key == "romof")
                    g.romof = v.text;
            },
            [&](const std::string &key, int line) {
                // Only rom sub-blocks are read; other nested blocks of a game are skipped but must
                // still be well formed.
                if (key != "rom") {
                    SkipBlock(lx);
                    return;
                }
                Rom rom;
                rom.line = line;
                ReadRomBlock(lx, rom);
                g.roms.push_back(std::move(rom));
            });
        if (h.onGame)
            h.onGame(std::move(g));
    }
}

// ---- Logiqx XML: elements, attributes, text, comments, declarations

void AppendUtf8(std::string &r, unsigned long cp)
{
    // Zero, values beyond 0x10FFFF and UTF-16 surrogate values are all replaced. Example: 0xE9
    // gives 0xC3 then 0xA9 through the two-byte branch.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD; // no character: the replacement character stands in
    if (cp < 0x80) {
        r += static_cast<char>(cp);
    } else if (cp < 0x800) {
        r += static_cast<char>(0xC0 | (cp >> 6));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        r += static_cast<char>(0xE0 | (cp >> 12));
        r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        r += static_cast<char>(0xF0 | (cp >> 18));
        r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        r += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes the five named entities and numeric references. Strict (attributes): an unknown or
// broken one is an error at `line`. Lenient (element text, which nothing relied on before): it
// stays as written.
std::string DecodeEntities(const std::string &s, int line, bool strict)
{
    std::string r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            r += s[i];
            continue;
        }
        // The entity name is everything up to the next ';', so "&a b;" is looked up as "a b".
        const std::size_t semi = s.find(';', i);
        if (semi == std::string::npos) {
            if (strict)
                throw Fault{line, "bad entity in \"" + s + "\""};
            r.append(s, i, std::string::npos);
            break;
        }
        const std::string ent = s.substr(i + 1, semi - i - 1);
        if (ent == "amp")
            r += '&';
        else if (ent == "lt")
            r += '<';
        else if (ent == "gt")
            r += '>';
        else if (ent == "quot")
            r += '"';
        else if (ent == "apos")
            r += '\'';
        else if (ent.size() > 1 && ent[0] == '#') {
            unsigned long cp = 0;
            try {
                // A leading x or X after '#' means hexadecimal: "#x41" and "#65" both give 'A'.
                // stoul throws on no digits or a value beyond unsigned long, which lands in the
                // catch.
                cp = ent[1] == 'x' || ent[1] == 'X' ? std::stoul(ent.substr(2), nullptr, 16) : std::stoul(ent.substr(1));
            } catch (...) {
                if (strict)
                    throw Fault{line, "bad entity &" + ent + ";"};
                // Lenient mode copies the reference, '&' through ';', unchanged and resumes after
                // it.
                r.append(s, i, semi - i + 1);
                i = semi;
                continue;
            }
            AppendUtf8(r, cp);
        } else if (strict) {
            throw Fault{line, "unknown entity &" + ent + ";"};
        } else {
            r.append(s, i, semi - i + 1);
        }
        // Moves to the ';'; the loop's increment then steps past it.
        i = semi;
    }
    return r;
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

// The first attribute of that name (a repeated one is ignored).
const std::string *Attr(const Attributes &attrs, const char *name)
{
    // Linear search; games carry few attributes.
    for (const auto &a : attrs)
        if (a.first == name)
            return &a.second;
    return nullptr;
}

// Starts at k, just past the element name. The name is everything before '=' with trailing spaces
// trimmed; the value may use either quote, and runs to the next of the same quote, so "a='x\"y'"
// keeps the double quote.
void ParseAttributes(const std::string &tag, std::size_t k, const std::string &name, int tagLine, Attributes &attrs)
{
    while (true) {
        while (k < tag.size() && IsSpace(static_cast<unsigned char>(tag[k])))
            ++k;
        if (k >= tag.size())
            break;
        const std::size_t eq = tag.find('=', k);
        if (eq == std::string::npos)
            throw Fault{tagLine, "attribute without value in <" + name + ">"};
        std::string an = tag.substr(k, eq - k);
        while (!an.empty() && IsSpace(static_cast<unsigned char>(an.back())))
            an.pop_back();
        std::size_t q = eq + 1;
        while (q < tag.size() && IsSpace(static_cast<unsigned char>(tag[q])))
            ++q;
        // Values must be quoted; a bare value like size=4 is a fault.
        if (q >= tag.size() || (tag[q] != '"' && tag[q] != '\''))
            throw Fault{tagLine, "unquoted attribute value in <" + name + ">"};
        const std::size_t qe = tag.find(tag[q], q + 1);
        if (qe == std::string::npos)
            throw Fault{tagLine, "unterminated attribute value in <" + name + ">"};
        // Attribute values are decoded strictly, so an unknown entity there stops the whole file.
        attrs.emplace_back(std::move(an), DecodeEntities(tag.substr(q + 1, qe - q - 1), tagLine, true));
        k = qe + 1;
    }
}

// Reads only as much XML as a DAT needs: tags, attributes, text in a few fields, comments and
// declarations, with a stack of element names that must nest and close in order.
class LogiqxReader {
public:
    LogiqxReader(Source &src, const Handlers &h) : src_(src), h_(h) {}

    void Run()
    {
        while (true) {
            // element text, kept only where a field wants it
            int c;
            // Text between tags is discarded unless capture_ points at a field buffer.
            while ((c = src_.Peek()) >= 0 && c != '<') {
                if (capture_)
                    *capture_ += static_cast<char>(c);
                src_.Get();
            }
            if (c < 0)
                break;
            const int tagLine = src_.Line();
            if (src_.StartsWith("<!--")) {
                src_.Skip(2); // "<!-->" closes itself

                // Consumes byte by byte through Get so that newlines inside the comment still
                // count.
                while (!src_.StartsWith("-->")) {
                    if (src_.Get() < 0)
                        throw Fault{tagLine, "unterminated comment"};
                }
                src_.Skip(3);
                continue;
            }
            // Processing instructions and other "<!" declarations are skipped up to the first '>'.
            if (src_.StartsWith("<?") || src_.StartsWith("<!")) {
                while ((c = src_.Get()) >= 0 && c != '>') {
                }
                if (c < 0)
                    throw Fault{tagLine, "unterminated declaration"};
                continue;
            }
            src_.Get(); // '<'
            // the tag up to its '>', honouring quoted attribute values
            std::string tag;
            // Tracks an open quote so that '>' or the other quote inside an attribute value does
            // not end the tag.
            char quote = 0;
            while (true) {
                c = src_.Get();
                if (c < 0)
                    throw Fault{tagLine, "unterminated tag"};
                if (!quote && c == '>')
                    break;
                if (quote && c == quote)
                    quote = 0;
                else if (!quote && (c == '"' || c == '\''))
                    quote = static_cast<char>(c);
                else if (!quote && c == '<')
                    throw Fault{tagLine, "'<' inside a tag"};
                tag += static_cast<char>(c);
            }
            // tag holds the bytes between '<' and '>', without either.
            Tag(tag, tagLine);
        }
        // Both end-of-input checks run after the loop, so unclosed elements are reported before a
        // missing root.
        if (!stack_.empty())
            throw Fault{src_.Line(), "missing </" + stack_.back() + "> at end of file"};
        if (!sawRoot_)
            throw Fault{src_.Line(), "no <datafile> element"};
    }

private:
    // A closing tag must name the innermost open element; "</game >" is accepted because trailing
    // spaces are trimmed.
    void Tag(std::string &tag, int tagLine)
    {
        if (!tag.empty() && tag[0] == '/') {
            std::string name = tag.substr(1);
            while (!name.empty() && IsSpace(static_cast<unsigned char>(name.back())))
                name.pop_back();
            if (stack_.empty() || stack_.back() != name)
                throw Fault{tagLine, "unexpected </" + name + ">"};
            stack_.pop_back();
            Close(name, tagLine);
            return;
        }
        // The trailing slash is removed before the attributes are parsed, so `<rom name="a"/>`
        // reads as name plus one attribute and is closed at once.
        const bool selfClosing = !tag.empty() && tag.back() == '/';
        if (selfClosing)
            tag.pop_back();
        std::size_t k = 0;
        while (k < tag.size() && !IsSpace(static_cast<unsigned char>(tag[k])))
            ++k;
        const std::string name = tag.substr(0, k);
        if (name.empty())
            throw Fault{tagLine, "empty tag"};
        Attributes attrs;
        ParseAttributes(tag, k, name, tagLine, attrs);
        // An empty stack means a top-level element: the first must be datafile and any later one
        // is rejected.
        if (stack_.empty()) {
            if (sawRoot_)
                throw Fault{tagLine, "second root element <" + name + ">"};
            sawRoot_ = true;
            if (name != "datafile")
                throw Fault{tagLine, "root element is <" + name + ">, not <datafile>"};
        }
        // Open runs before the push so that the parent it sees is the enclosing element, not the
        // element itself.
        Open(name, attrs, tagLine);
        if (selfClosing)
            Close(name, tagLine);
        else
            stack_.push_back(name);
    }

    void Open(const std::string &name, const Attributes &attrs, int tagLine)
    {
        const std::string parent = stack_.empty() ? std::string() : stack_.back();
        // Games cannot nest; game_ is reset here, so the previous game must already have been
        // handed on in Close.
        if (name == "game" || name == "machine") {
            if (inGame_)
                throw Fault{tagLine, "<" + name + "> inside a game"};
            game_ = Game();
            game_.line = tagLine;
            if (const std::string *v = Attr(attrs, "name"))
                game_.name = *v;
            if (const std::string *v = Attr(attrs, "cloneof"))
                game_.cloneof = *v;
            if (const std::string *v = Attr(attrs, "romof"))
                game_.romof = *v;
            inGame_ = true;
        } else if (name == "rom" && inGame_) {
            Rom rom;
            rom.line = tagLine;
            if (const std::string *v = Attr(attrs, "name"))
                rom.name = *v;
            if (const std::string *v = Attr(attrs, "size"))
                rom.size = *v;
            if (const std::string *v = Attr(attrs, "crc")) {
                rom.crc = *v;
                rom.crcLine = tagLine;
            }
            if (const std::string *v = Attr(attrs, "md5"))
                rom.md5 = *v;
            if (const std::string *v = Attr(attrs, "sha1")) {
                rom.sha1 = *v;
                rom.sha1Line = tagLine;
            }
            if (const std::string *v = Attr(attrs, "serial"))
                rom.serial = *v;
            if (const std::string *v = Attr(attrs, "status"))
                rom.status = Lower(*v);
            game_.roms.push_back(std::move(rom));
        } else if (name == "header" && !inGame_) {
            inHeader_ = true;
            header_ = Header();
        } else if (inHeader_ && parent == "header" && (name == "name" || name == "description" || name == "version")) {
            text_.clear();
            capture_ = &text_;
        } else if (inGame_ && (parent == "game" || parent == "machine") && name == "description") {
            text_.clear();
            capture_ = &text_;
        }
    }

    void Close(const std::string &name, int tagLine)
    {
        if (capture_) {
            // Captured text is decoded leniently, so a stray '&' in a description survives as
            // written.
            const std::string value = DecodeEntities(text_, tagLine, false);
            if (inHeader_ && name == "name")
                header_.name = value;
            else if (inHeader_ && name == "description")
                header_.description = value;
            else if (inHeader_ && name == "version")
                header_.version = value;
            else if (inGame_ && name == "description")
                game_.description = value;
            capture_ = nullptr;
        }
        // The game is moved to the handler, leaving game_ unspecified until the next game's Open
        // resets it.
        if ((name == "game" || name == "machine") && inGame_) {
            inGame_ = false;
            if (h_.onGame)
                h_.onGame(std::move(game_));
        } else if (name == "header" && inHeader_) {
            inHeader_ = false;
            if (h_.onHeader)
                h_.onHeader(header_);
        }
    }

    Source &src_;
    const Handlers &h_;
    std::vector<std::string> stack_;
    bool sawRoot_ = false;
    bool inGame_ = false;
    bool inHeader_ = false;
    Game game_;
    Header header_;
    std::string text_;
    std::string *capture_ = nullptr;
};

// Returns false with `error` filled on the first fault; games already passed to the handlers
// before it stay delivered.
bool Read(Source &src, const std::string &fileName, const Handlers &h, Error &error)
{
    try {
        // a UTF-8 byte order mark may stand in front of either form
        if (src.StartsWith("\xEF\xBB\xBF"))
            src.Skip(3);
        // Leading whitespace is skipped so that the decision rests on the first real byte: '<'
        // means XML, anything else the text form.
        while (IsSpace(src.Peek()))
            src.Get();
        if (src.Peek() == '<') {
            LogiqxReader reader(src, h);
            reader.Run();
        } else {
            ReadClrMamePro(src, h);
        }
    } catch (const Fault &f) {
        error = Error{fileName, f.line, f.reason};
        return false;
    }
    return true;
}

} // namespace

std::string Error::Text() const
{
    if (line <= 0)
        return file + ": " + reason;
    return file + ":" + std::to_string(line) + ": " + reason;
}

bool ReadDat(std::istream &in, const std::string &fileName, const Handlers &handlers, Error &error)
{
    Source src(in);
    return Read(src, fileName, handlers, error);
}

bool ReadDatText(std::string_view text, const std::string &fileName, const Handlers &handlers, Error &error)
{
    Source src(text);
    return Read(src, fileName, handlers, error);
}

bool ReadDatFile(const std::string &path, const Handlers &handlers, Error &error)
{
    // Binary mode keeps the bytes as they are, so line counting sees every '\n' itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = Error{path, 0, "cannot open"};
        return false;
    }
    return ReadDat(in, path, handlers, error);
}

// Clears `out` first; on failure it holds the header and games read before the fault.
bool LoadDatFile(const std::string &path, DatFile &out, Error &error)
{
    out = DatFile();
    Handlers h;
    h.onHeader = [&](const Header &header) { out.header = header; };
    h.onGame = [&](Game &&g) { out.games.push_back(std::move(g)); };
    return ReadDatFile(path, h, error);
}

// The text must be exactly `digits` long and a multiple of 8; each group of 8 hex digits becomes
// one word, first digit highest, so "0000001F" gives 31. `words` needs room for digits/8 values,
// and earlier words may already be written when a later group fails.
bool ParseHexWords(std::string_view text, std::size_t digits, uint32_t *words)
{
    if (text.size() != digits || digits % 8 != 0)
        return false;
    for (std::size_t w = 0; w < digits / 8; ++w) {
        uint32_t v = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            const char ch = text[w * 8 + k];
            if (!IsHex(ch))
                return false;
            v = (v << 4) | HexValue(ch);
        }
        words[w] = v;
    }
    return true;
}

bool ParseCrc32(std::string_view text, uint32_t &crc)
{
    return ParseHexWords(text, 8, &crc);
}

// Only plain decimal digits are taken: empty text, signs, spaces or more than 20 digits fail. The
// check before each step rejects overflow: for "18446744073709551616" the last step has v
// 1844674407370955161 and d 6, above (UINT64_MAX - 6) / 10 = 1844674407370955160.
bool ParseSize(std::string_view text, uint64_t &size)
{
    if (text.empty() || text.size() > 20)
        return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const uint64_t d = static_cast<uint64_t>(c - '0');
        if (v > (UINT64_MAX - d) / 10)
            return false;
        v = v * 10 + d;
    }
    size = v;
    return true;
}

} // namespace dat
