/*
 * Turns the text of a script into a list of statements, for a small subset of Python. The
 * tokenizer first reads the whole text into tokens, decoding string literals and dropping
 * comments, blank lines and line breaks inside brackets. The parser then walks the tokens by
 * recursive descent and builds expression trees whose nodes own their children. Nothing is
 * evaluated here, and whatever falls outside the subset ends in a ScriptError with its line. The
 * UTF-8 encoder at the end is independent of both and turns decoded text back into bytes.
 */
#include "pyscript.h"

#include <cerrno>
#include <cstdlib>
#include <set>

namespace vsscript {

namespace {

// The type decides which fields count: a String keeps its contents in value and leaves text empty,
// while the other types use text. The line is the one on which the token starts, also for a
// triple-quoted string that spans several.
struct Token
{
    enum Type {
        Name,
        Number,
        String,
        Op,
        // Ends a logical line; blank lines and line breaks inside brackets produce none.
        Newline,
        End,
    };
    Type type = End;
    int line = 0;
    std::string text;     // Name, Op, Number (source text)
    std::u32string value; // String: decoded contents
    bool bytes = false;   // String: a bytes literal
    bool isFloat = false; // Number: written with a point or an exponent
};

bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentChar(char c) { return isIdentStart(c) || isDigit(c); }

// Returns -1 for a character that is not a hex digit, which readHex() relies on.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Serves for one pass over one source: position, line and bracket depth are shared by all the
// readers and never reset. Each reader starts at m_pos and leaves it just behind what it consumed.
class Tokenizer
{
public:
    explicit Tokenizer(const std::string &source)
        : m_src(source)
    {
        // Skips a UTF-8 byte order mark, which would otherwise be refused as an invalid identifier
        // character.
        if (m_src.compare(0, 3, "\xEF\xBB\xBF") == 0)
            m_pos = 3;
    }

    std::vector<Token> run()
    {
        std::vector<Token> tokens;
        bool lineStart = true;
        bool lineHasTokens = false;
        while (m_pos < m_src.size()) {
            // Indentation matters only outside brackets; a call's arguments may be continued on
            // indented lines.
            if (lineStart && m_depth == 0) {
                lineStart = false;
                size_t p = m_pos;
                while (p < m_src.size() && (m_src[p] == ' ' || m_src[p] == '\t' || m_src[p] == '\f'))
                    ++p;
                // Blank and comment-only lines may be indented freely. Any other indent is an
                // error, since no block statement is supported.
                const bool blank = p >= m_src.size() || m_src[p] == '\n' || m_src[p] == '\r'
                                   || m_src[p] == '#';
                if (!blank && p != m_pos)
                    throw ScriptError("IndentationError: unexpected indent", m_line);
                m_pos = p;
                // Goes back to the loop test because skipping the blanks may have reached the end
                // of the source.
                continue;
            }
            const char c = m_src[m_pos];
            if (c == ' ' || c == '\t' || c == '\f') {
                ++m_pos;
            } else if (c == '#') {
                // Stops before the line feed, so that the branch below still ends the logical line
                // and counts it.
                while (m_pos < m_src.size() && m_src[m_pos] != '\n')
                    ++m_pos;
            } else if (c == '\r' || c == '\n') {
                // Takes "\r\n" as one line break, or the line numbers would run ahead.
                if (c == '\r' && m_pos + 1 < m_src.size() && m_src[m_pos + 1] == '\n')
                    ++m_pos;
                ++m_pos;
                if (m_depth == 0) {
                    if (lineHasTokens)
                        tokens.push_back(simple(Token::Newline, ""));
                    lineHasTokens = false;
                    lineStart = true;
                }
                // Counted after the Newline token is made, so that token carries the number of the
                // line it ends.
                ++m_line;
            } else if (c == '\\') {
                // A backslash joins two lines: no Newline token is made and lineStart stays false,
                // so the next line may be indented.
                size_t p = m_pos + 1;
                if (p < m_src.size() && m_src[p] == '\r')
                    ++p;
                if (p >= m_src.size() || m_src[p] != '\n')
                    throw ScriptError("SyntaxError: unexpected character after line continuation character", m_line);
                m_pos = p + 1;
                ++m_line;
            } else {
                tokens.push_back(next());
                lineHasTokens = true;
            }
        }
        if (m_depth > 0)
            throw ScriptError("SyntaxError: unexpected end of script inside brackets", m_line);
        // A last line without a line break still gets its Newline token.
        if (lineHasTokens)
            tokens.push_back(simple(Token::Newline, ""));
        // The parser depends on this final token: it stops there, and peek() repeats it when asked
        // to look further.
        tokens.push_back(simple(Token::End, ""));
        return tokens;
    }

private:
    Token simple(Token::Type type, const std::string &text) const
    {
        Token t;
        t.type = type;
        t.line = m_line;
        t.text = text;
        return t;
    }

    // Needs m_pos on a character that is not a blank, a line break, a comment or a backslash;
    // run() has dealt with those.
    Token next()
    {
        const char c = m_src[m_pos];
        if (isIdentStart(c)) {
            size_t end = m_pos;
            while (end < m_src.size() && isIdentChar(m_src[end]))
                ++end;
            const std::string word = m_src.substr(m_pos, end - m_pos);
            // A word of one or two letters directly before a quote may be a string prefix. Setting
            // bit 0x20 lowers the letters, so "Rb" is looked up as "rb". A word that is no valid
            // prefix falls through and becomes a Name.
            if (end < m_src.size() && (m_src[end] == '"' || m_src[end] == '\'') && word.size() <= 2) {
                std::string prefix;
                for (char p : word)
                    prefix += static_cast<char>(p | 0x20);
                static const std::set<std::string> valid = {"r", "u", "b", "f", "br", "rb", "fr", "rf"};
                if (valid.count(prefix)) {
                    if (prefix.find('f') != std::string::npos)
                        throw ScriptError("SyntaxError: f-strings are not supported by this stand-in", m_line);
                    // Moves to the opening quote, where stringLiteral() expects to start.
                    m_pos = end;
                    return stringLiteral(prefix.find('r') != std::string::npos,
                                         prefix.find('b') != std::string::npos);
                }
            }
            m_pos = end;
            return simple(Token::Name, word);
        }
        // Only names in ASCII are accepted. Other characters can still occur in strings and
        // comments, which are read elsewhere.
        if (static_cast<unsigned char>(c) >= 0x80)
            throw ScriptError("SyntaxError: invalid character in identifier", m_line);
        if (c == '"' || c == '\'')
            return stringLiteral(false, false);
        // A point starts a number only before a digit: ".5" is a number, while the point in "a.b"
        // is an operator.
        if (isDigit(c) || (c == '.' && m_pos + 1 < m_src.size() && isDigit(m_src[m_pos + 1])))
            return number();
        // Tried before the single characters, so that "==" is not read as two "=" and taken for an
        // assignment or a keyword argument.
        static const char *twoChar[] = {"**", "//", "==", "!=", "<=", ">=", "->", "+=", "-=",
                                        "*=", "/=", ":=", "<<", ">>"};
        for (const char *op : twoChar) {
            if (m_src.compare(m_pos, 2, op) == 0) {
                m_pos += 2;
                return simple(Token::Op, op);
            }
        }
        // Only the depth is counted, not the kind of bracket; a pair such as "(]" passes here and
        // fails in the parser.
        if (std::string("([{").find(c) != std::string::npos)
            ++m_depth;
        if (std::string(")]}").find(c) != std::string::npos) {
            if (m_depth == 0)
                throw ScriptError(std::string("SyntaxError: unmatched '") + c + "'", m_line);
            --m_depth;
        }
        // Any remaining character becomes an operator of its own; those without a meaning in the
        // grammar are refused by the parser.
        ++m_pos;
        return simple(Token::Op, std::string(1, c));
    }

    // Normalises the literal for the parser: underscores go, and hex, octal and binary values are
    // rewritten in decimal. "1_000" gives "1000" and "0x1F" gives "31".
    Token number()
    {
        const size_t start = m_pos;
        std::string digits;
        bool isFloat = false;
        if (m_src[m_pos] == '0' && m_pos + 1 < m_src.size()
            && std::string("xXoObB").find(m_src[m_pos + 1]) != std::string::npos) {
            const char base = static_cast<char>(m_src[m_pos + 1] | 0x20);
            m_pos += 2;
            // Takes every letter and digit that follows, so that "0b12" fails as a whole instead
            // of being split into a number and a rest.
            while (m_pos < m_src.size() && (isIdentChar(m_src[m_pos])))
                digits += m_src[m_pos++];
            std::string clean;
            for (char d : digits)
                if (d != '_')
                    clean += d;
            const int radix = base == 'x' ? 16 : base == 'o' ? 8
                                                             : 2;
            char *end = nullptr;
            errno = 0;
            const long long v = clean.empty() ? 0 : std::strtoll(clean.c_str(), &end, radix);
            // The order of the tests matters: end is still null when there were no digits, and the
            // first test keeps it from being read.
            if (clean.empty() || *end != '\0' || errno == ERANGE)
                throw ScriptError("SyntaxError: invalid number literal", m_line);
            return simple(Token::Number, std::to_string(v));
        }
        while (m_pos < m_src.size()) {
            const char d = m_src[m_pos];
            if (isDigit(d) || d == '_') {
                ++m_pos;
            } else if (d == '.' && !isFloat) {
                isFloat = true;
                ++m_pos;
            } else if ((d == 'e' || d == 'E')) {
                isFloat = true;
                ++m_pos;
                if (m_pos < m_src.size() && (m_src[m_pos] == '+' || m_src[m_pos] == '-'))
                    ++m_pos;
                // Digits are not demanded here; "1e" gets through and is refused in atom(), where
                // strtod stops before the "e".
                while (m_pos < m_src.size() && (isDigit(m_src[m_pos]) || m_src[m_pos] == '_'))
                    ++m_pos;
                break;
            } else {
                break;
            }
        }
        // Refuses "12abc", which would otherwise become a number followed by a name.
        if (m_pos < m_src.size() && isIdentChar(m_src[m_pos]))
            throw ScriptError("SyntaxError: invalid number literal", m_line);
        for (size_t i = start; i < m_pos; ++i)
            if (m_src[i] != '_')
                digits += m_src[i];
        Token t = simple(Token::Number, digits);
        t.isFloat = isFloat;
        return t;
    }

    // Reads one code point of UTF-8 from the source.
    char32_t codePoint()
    {
        // The lead byte gives the count of continuation bytes, each adding six bits. The bytes C3
        // A9 give 0x03 << 6 | 0x29, which is U+00E9. The caller must make sure that m_pos is
        // inside the source.
        const unsigned char b0 = static_cast<unsigned char>(m_src[m_pos]);
        int extra = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            ++m_pos;
            return b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            extra = 1;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3;
            cp = b0 & 0x07;
        } else {
            throw ScriptError("SyntaxError: the script is not valid UTF-8", m_line);
        }
        if (m_pos + extra >= m_src.size())
            throw ScriptError("SyntaxError: the script is not valid UTF-8", m_line);
        for (int i = 1; i <= extra; ++i) {
            const unsigned char b = static_cast<unsigned char>(m_src[m_pos + i]);
            if ((b & 0xC0) != 0x80)
                throw ScriptError("SyntaxError: the script is not valid UTF-8", m_line);
            cp = (cp << 6) | (b & 0x3F);
        }
        // Indexed by the number of continuation bytes: a value below the minimum was written
        // longer than needed, which UTF-8 forbids, as it does surrogates and values above
        // U+10FFFF.
        static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            throw ScriptError("SyntaxError: the script is not valid UTF-8", m_line);
        m_pos += extra + 1;
        return cp;
    }

    // Needs exactly count digits and leaves m_pos behind them. The callers ask for 8 at most,
    // which fits 32 bits.
    unsigned readHex(int count)
    {
        unsigned v = 0;
        for (int i = 0; i < count; ++i) {
            const int h = m_pos < m_src.size() ? hexValue(m_src[m_pos]) : -1;
            if (h < 0)
                throw ScriptError("SyntaxError: truncated \\x, \\u or \\U escape in a string literal", m_line);
            v = v * 16 + static_cast<unsigned>(h);
            ++m_pos;
        }
        return v;
    }

    // Starts on the opening quote and decodes up to and including the closing one. Raw literals
    // keep their backslashes; bytes literals share the same value field, one element per byte.
    Token stringLiteral(bool raw, bool bytes)
    {
        // Made before anything is read, so that the token and the "unterminated" errors name the
        // line of the opening quote.
        Token t = simple(Token::String, "");
        t.bytes = bytes;
        const char quote = m_src[m_pos];
        const bool triple = m_src.compare(m_pos, 3, std::string(3, quote)) == 0;
        m_pos += triple ? 3 : 1;
        std::u32string &out = t.value;
        for (;;) {
            if (m_pos >= m_src.size())
                throw ScriptError("SyntaxError: unterminated string literal", t.line);
            const char c = m_src[m_pos];
            // Inside a triple-quoted string, one or two quotes are ordinary contents; only three
            // in a row end it.
            if (c == quote && (!triple || m_src.compare(m_pos, 3, std::string(3, quote)) == 0)) {
                m_pos += triple ? 3 : 1;
                break;
            }
            if (c == '\n' || c == '\r') {
                if (!triple)
                    throw ScriptError("SyntaxError: unterminated string literal", t.line);
                // Every kind of line break is stored as a single "\n", as Python does.
                if (c == '\r' && m_pos + 1 < m_src.size() && m_src[m_pos + 1] == '\n')
                    ++m_pos;
                ++m_pos;
                ++m_line;
                out += U'\n';
                continue;
            }
            if (c != '\\') {
                const char32_t cp = codePoint();
                if (bytes && cp >= 0x80)
                    throw ScriptError("SyntaxError: bytes can only contain ASCII literal characters", m_line);
                out += cp;
                continue;
            }
            // A backslash.
            ++m_pos;
            if (m_pos >= m_src.size())
                throw ScriptError("SyntaxError: unterminated string literal", t.line);
            const char e = m_src[m_pos];
            // A backslash before a line break joins the lines and leaves nothing in the text, but
            // a raw literal keeps both characters.
            if (e == '\n' || e == '\r') {
                if (raw)
                    out += U"\\\n";
                if (e == '\r' && m_pos + 1 < m_src.size() && m_src[m_pos + 1] == '\n')
                    ++m_pos;
                ++m_pos;
                ++m_line;
                continue;
            }
            // The character after the backslash is taken along at once, so in r"\"" the inner
            // quote does not end the string.
            if (raw) {
                out += U'\\';
                out += codePoint();
                continue;
            }
            ++m_pos;
            switch (e) {
            case '\\': out += U'\\'; break;
            case '\'': out += U'\''; break;
            case '"': out += U'"'; break;
            case 'a': out += U'\a'; break;
            case 'b': out += U'\b'; break;
            case 'f': out += U'\f'; break;
            case 'n': out += U'\n'; break;
            case 'r': out += U'\r'; break;
            case 't': out += U'\t'; break;
            case 'v': out += U'\v'; break;
            case 'x': out += static_cast<char32_t>(readHex(2)); break;
            case 'u':
            case 'U':
            case 'N':
                // These escapes exist only in text; in bytes the backslash and the letter stay as
                // they are.
                if (bytes) {
                    out += U'\\';
                    out += static_cast<char32_t>(e);
                    break;
                }
                if (e == 'N')
                    throw ScriptError("SyntaxError: \\N{...} escapes are not supported by this stand-in", m_line);
                {
                    const unsigned v = readHex(e == 'u' ? 4 : 8);
                    if (v > 0x10FFFF)
                        throw ScriptError("SyntaxError: illegal Unicode character in a \\U escape", m_line);
                    out += static_cast<char32_t>(v);
                }
                break;
            default:
                if (e >= '0' && e <= '7') {
                    unsigned v = static_cast<unsigned>(e - '0');
                    // Up to three octal digits in all: "\101" gives 1, 8, then 65, the letter A.
                    // In bytes, "\777" is 511 and is cut to 255.
                    for (int i = 0; i < 2 && m_pos < m_src.size() && m_src[m_pos] >= '0' && m_src[m_pos] <= '7'; ++i)
                        v = v * 8 + static_cast<unsigned>(m_src[m_pos++] - '0');
                    if (bytes)
                        v &= 0xFF;
                    out += static_cast<char32_t>(v);
                } else {
                    // Python keeps an unknown escape as it stands.
                    --m_pos;
                    // m_pos was moved back because e may be just the first byte of a longer
                    // character, which codePoint() has to read whole.
                    out += U'\\';
                    out += codePoint();
                }
            }
        }
        return t;
    }

    // Only a reference, so the source text must outlive the tokenizer.
    const std::string &m_src;
    size_t m_pos = 0;
    int m_line = 1;
    int m_depth = 0;
};

// Words that cannot serve as names. True, False and None are not among them, so they are parsed as
// plain names.
const std::set<std::string> &keywords()
{
    static const std::set<std::string> words = {
        "and", "as", "assert", "async", "await", "break", "class", "continue", "def", "del",
        "elif", "else", "except", "finally", "for", "from", "global", "if", "import", "in",
        "is", "lambda", "nonlocal", "not", "or", "pass", "raise", "return", "try", "while",
        "with", "yield"};
    return words;
}

// Each grammar method consumes the tokens of its construct and leaves m_pos on the first one it
// did not use. Binding gets tighter from expression() through unary() and postfix() to atom().
class Parser
{
public:
    explicit Parser(std::vector<Token> tokens)
        : m_tokens(std::move(tokens))
    { }

    // Statements are separated by line ends or ";". A ";" at the end of a line is fine, since the
    // Newline after it is skipped at the top of the loop.
    std::vector<Stmt> run()
    {
        std::vector<Stmt> out;
        while (peek().type != Token::End) {
            if (peek().type == Token::Newline) {
                ++m_pos;
                continue;
            }
            out.push_back(statement());
            if (isOp(";")) {
                ++m_pos;
                continue;
            }
            if (peek().type == Token::Newline) {
                ++m_pos;
                continue;
            }
            // Unsupported operators end up here: in "a * b" the statement stops after "a", and "*"
            // is reported.
            if (peek().type != Token::End)
                fail(peek());
        }
        return out;
    }

private:
    // Looking past the end gives the End token again, so callers need no range check; the list
    // must not be empty.
    const Token &peek(size_t ahead = 0) const
    {
        const size_t i = m_pos + ahead;
        return m_tokens[i < m_tokens.size() ? i : m_tokens.size() - 1];
    }
    bool isOp(const char *op) const { return peek().type == Token::Op && peek().text == op; }
    bool isWord(const char *w) const { return peek().type == Token::Name && peek().text == w; }

    [[noreturn]] void fail(const Token &t) const
    {
        std::string what;
        switch (t.type) {
        case Token::Newline: what = "end of line"; break;
        case Token::End: what = "end of script"; break;
        case Token::String: what = "string literal"; break;
        default: what = "'" + t.text + "'";
        }
        throw ScriptError("SyntaxError: invalid or unsupported syntax at " + what, t.line);
    }

    void expectOp(const char *op)
    {
        if (!isOp(op))
            fail(peek());
        ++m_pos;
    }

    std::string name()
    {
        const Token &t = peek();
        if (t.type != Token::Name || keywords().count(t.text))
            fail(t);
        ++m_pos;
        return t.text;
    }

    std::string dottedName()
    {
        std::string n = name();
        while (isOp(".")) {
            ++m_pos;
            n += "." + name();
        }
        return n;
    }

    Stmt statement()
    {
        Stmt s;
        s.line = peek().line;
        if (isWord("import")) {
            ++m_pos;
            s.kind = Stmt::Import;
            for (;;) {
                const std::string module = dottedName();
                // As in Python, "import a.b" binds only "a", unless "as" gives another name.
                std::string bound = module.substr(0, module.find('.'));
                if (isWord("as")) {
                    ++m_pos;
                    bound = name();
                }
                s.names.emplace_back(module, bound);
                if (!isOp(","))
                    break;
                ++m_pos;
            }
            return s;
        }
        if (isWord("from")) {
            ++m_pos;
            s.kind = Stmt::FromImport;
            s.module = dottedName();
            if (!isWord("import"))
                fail(peek());
            ++m_pos;
            // Inside the parentheses the tokenizer emits no Newline tokens, so the list may run
            // over several lines.
            const bool paren = isOp("(");
            if (paren)
                ++m_pos;
            if (isOp("*"))
                throw ScriptError("SyntaxError: 'from " + s.module + " import *' is not supported by this stand-in", s.line);
            for (;;) {
                const std::string imported = name();
                std::string bound = imported;
                if (isWord("as")) {
                    ++m_pos;
                    bound = name();
                }
                s.names.emplace_back(imported, bound);
                if (!isOp(","))
                    break;
                ++m_pos;
                // A trailing comma is accepted only within parentheses; without them, name() fails
                // at the end of the line.
                if (paren && isOp(")"))
                    break;
            }
            if (paren)
                expectOp(")");
            return s;
        }
        if (isWord("pass")) {
            ++m_pos;
            s.kind = Stmt::Pass;
            return s;
        }
        // Comes after the supported keywords, so whatever keyword is left gets a message naming it
        // instead of a general syntax error.
        if (peek().type == Token::Name && keywords().count(peek().text))
            throw ScriptError("SyntaxError: the statement '" + peek().text
                                  + "' is not supported by this stand-in",
                              s.line);
        // The left side is parsed as an expression first, because only the "=" behind it shows
        // whether this is an assignment.
        std::unique_ptr<Expr> e = expression();
        if (isOp("=")) {
            if (e->kind != Expr::Name)
                throw ScriptError("SyntaxError: only a plain name can be assigned to in this stand-in", s.line);
            ++m_pos;
            s.kind = Stmt::Assign;
            s.target = e->name;
            s.value = expression();
            if (isOp("="))
                throw ScriptError("SyntaxError: chained assignment is not supported by this stand-in", s.line);
            return s;
        }
        s.kind = Stmt::Evaluate;
        s.value = std::move(e);
        return s;
    }

    // Builds a left-associative tree: "10 - 3 - 2" becomes (10 - 3) - 2, which is 5, by making
    // each result the left child of the next node.
    std::unique_ptr<Expr> expression()
    {
        std::unique_ptr<Expr> left = unary();
        while (isOp("+") || isOp("-")) {
            auto e = std::make_unique<Expr>();
            e->kind = isOp("+") ? Expr::Add : Expr::Sub;
            e->line = peek().line;
            ++m_pos;
            e->items.push_back(std::move(left));
            e->items.push_back(unary());
            left = std::move(e);
        }
        return left;
    }

    // A plus sign leaves no node, while each minus adds one. The operand includes its attributes
    // and calls, so "-a.b" negates the attribute and not "a".
    std::unique_ptr<Expr> unary()
    {
        if (isOp("+")) {
            ++m_pos;
            return unary();
        }
        if (isOp("-")) {
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Negate;
            e->line = peek().line;
            ++m_pos;
            e->items.push_back(unary());
            return e;
        }
        return postfix();
    }

    // Wraps the expression so far in a new node for each suffix, so "a.b(c)[0]" is a Subscript
    // around a Call around an Attr. The inner expression is always items[0].
    std::unique_ptr<Expr> postfix()
    {
        std::unique_ptr<Expr> e = atom();
        for (;;) {
            if (isOp(".")) {
                ++m_pos;
                auto a = std::make_unique<Expr>();
                a->kind = Expr::Attr;
                a->line = peek().line;
                a->name = name();
                a->items.push_back(std::move(e));
                e = std::move(a);
            } else if (isOp("(")) {
                // After the callee in items[0], argument i stands in items[i + 1] and its keyword
                // in keywords[i], empty for a positional one. The two lists must grow together.
                auto c = std::make_unique<Expr>();
                c->kind = Expr::Call;
                c->line = peek().line;
                ++m_pos;
                c->items.push_back(std::move(e));
                bool keywordSeen = false;
                while (!isOp(")")) {
                    std::string keyword;
                    // Two tokens are needed to tell "f(x=1)" from "f(x)"; "x == 1" is not confused
                    // with it, as "==" is one token.
                    if (peek().type == Token::Name && peek(1).type == Token::Op && peek(1).text == "=") {
                        keyword = name();
                        ++m_pos;
                        for (const std::string &k : c->keywords)
                            if (k == keyword)
                                throw ScriptError("SyntaxError: keyword argument repeated: " + keyword, c->line);
                        keywordSeen = true;
                    } else if (keywordSeen) {
                        throw ScriptError("SyntaxError: positional argument follows keyword argument", peek().line);
                    }
                    if (isOp("*") || isOp("**"))
                        throw ScriptError("SyntaxError: argument unpacking is not supported by this stand-in", peek().line);
                    c->items.push_back(expression());
                    c->keywords.push_back(keyword);
                    if (!isOp(","))
                        break;
                    ++m_pos;
                }
                expectOp(")");
                e = std::move(c);
            } else if (isOp("[")) {
                auto s = std::make_unique<Expr>();
                s->kind = Expr::Subscript;
                s->line = peek().line;
                ++m_pos;
                s->items.push_back(std::move(e));
                // Takes exactly one index; a slice such as "a[1:2]" fails at the ":".
                s->items.push_back(expression());
                expectOp("]");
                e = std::move(s);
            } else {
                return e;
            }
        }
    }

    std::unique_ptr<Expr> atom()
    {
        // This reference stays valid while m_pos moves on, because the token list is not changed
        // during parsing.
        const Token &t = peek();
        auto e = std::make_unique<Expr>();
        e->line = t.line;
        if (t.type == Token::Name) {
            if (keywords().count(t.text))
                fail(t);
            ++m_pos;
            e->kind = Expr::Name;
            e->name = t.text;
            return e;
        }
        if (t.type == Token::Number) {
            ++m_pos;
            // Has to be cleared first, since the conversions set errno on overflow but do not
            // reset it on success. The minus sign is a separate token, so the digits alone must
            // fit: 9223372036854775808 is refused even after "-".
            errno = 0;
            char *end = nullptr;
            if (t.isFloat) {
                e->kind = Expr::Float;
                e->floatValue = std::strtod(t.text.c_str(), &end);
            } else {
                e->kind = Expr::Int;
                e->intValue = std::strtoll(t.text.c_str(), &end, 10);
            }
            if (errno == ERANGE || *end != '\0')
                throw ScriptError("SyntaxError: number literal out of range: " + t.text, t.line);
            return e;
        }
        if (t.type == Token::String) {
            e->kind = t.bytes ? Expr::Bytes : Expr::Str;
            // Adjacent literals are joined into one, as in Python: "ab" "cd" gives "abcd".
            while (peek().type == Token::String) {
                if (peek().bytes != t.bytes)
                    throw ScriptError("SyntaxError: cannot mix bytes and nonbytes literals", t.line);
                e->text += peek().value;
                ++m_pos;
            }
            return e;
        }
        if (t.type == Token::Op && t.text == "(") {
            ++m_pos;
            if (isOp(")"))
                throw ScriptError("SyntaxError: tuples are not supported by this stand-in", t.line);
            std::unique_ptr<Expr> inner = expression();
            if (isOp(","))
                throw ScriptError("SyntaxError: tuples are not supported by this stand-in", t.line);
            expectOp(")");
            // Grouping leaves no node of its own; it shows only in the shape of the tree.
            return inner;
        }
        if (t.type == Token::Op && t.text == "[") {
            ++m_pos;
            e->kind = Expr::List;
            while (!isOp("]")) {
                e->items.push_back(expression());
                if (!isOp(","))
                    break;
                ++m_pos;
            }
            expectOp("]");
            return e;
        }
        // No return is needed after this, as fail() always throws.
        fail(t);
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

} // namespace

// The whole text is tokenized before parsing starts, so a bad literal on a late line is reported
// ahead of a grammar error on an earlier one.
std::vector<Stmt> parseScript(const std::string &source)
{
    Tokenizer tokenizer(source);
    return Parser(tokenizer.run()).run();
}

// Puts six bits in each continuation byte: U+20AC becomes E2 82 AC. Surrogates are not refused but
// encoded like any other value, so U+DC80 gives ED B2 80, which codePoint() would not read back.
std::string toUtf8(const std::u32string &text)
{
    std::string out;
    for (char32_t cp : text) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Relies on values of at most U+10FFFF, for which cp >> 18 is no more than 4 and fits
            // the lead byte.
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

} // namespace vsscript
