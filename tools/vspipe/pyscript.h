#pragma once
// A parser for the small part of Python that the job scripts use: imports,
// assignments of one name, calls with positional and keyword arguments,
// attribute access, subscripts, list displays, "+" and unary "-", and the
// literals (strings with every prefix and escape that Python allows for
// str, numbers, True, False, None). Anything else is a ScriptError.
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vsscript {

// A failure while reading or running a script, with the script line (0 when
// no line applies).
class ScriptError : public std::runtime_error
{
public:
    ScriptError(const std::string &message, int line)
        : std::runtime_error(message)
        , m_line(line)
    { }
    int line() const { return m_line; }

private:
    int m_line;
};

struct Expr
{
    enum Kind {
        Name,
        Str,
        Bytes,
        Int,
        Float,
        Attr,
        Call,
        Subscript,
        List,
        Negate,
        Add,
        Sub,
    };
    Kind kind = Name;
    int line = 0;
    std::string name;    // Name: identifier; Attr: attribute name
    std::u32string text; // Str: code points; Bytes: one byte per element
    long long intValue = 0;
    double floatValue = 0;
    // Attr: [object]; Call: [callee, arg...]; Subscript: [object, index];
    // List: items; Negate: [operand]; Add/Sub: [left, right].
    std::vector<std::unique_ptr<Expr>> items;
    // Call only: one entry per argument, the keyword or "" for a positional one.
    std::vector<std::string> keywords;
};

struct Stmt
{
    enum Kind {
        Import,
        FromImport,
        Assign,
        Evaluate,
        Pass,
    };
    Kind kind = Pass;
    int line = 0;
    // Import: (module, bound name) pairs; FromImport: (imported name, bound name).
    std::vector<std::pair<std::string, std::string>> names;
    std::string module; // FromImport: the module
    std::string target; // Assign: the name
    std::unique_ptr<Expr> value;
};

// Parses a whole script (UTF-8 source). Throws ScriptError.
std::vector<Stmt> parseScript(const std::string &source);

// UTF-8 encoding of code points (lone surrogates are written as the
// three-byte form Python would refuse; callers use fsEncode for paths).
std::string toUtf8(const std::u32string &text);

} // namespace vsscript
