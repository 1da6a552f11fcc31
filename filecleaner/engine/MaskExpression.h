#pragma once
// The file masks of a scan as one expression: the masks joined by "|", each with the
// characters that are special in a POSIX extended expression escaped, "*" made ".*" and
// "?" made ".?" (one character or none). A name matches when the whole name matches,
// without regard to case. Empty masks are dropped: they would make the expression
// ill-formed.
//
// Every alternative of that expression is a plain wildcard pattern, so the names are
// matched by a wildcard matcher that gives the compiled expression's answers at a small
// part of its cost (a regular-expression match costs microseconds a name).

#include <cstddef>
#include <list>
#include <string>
#include <vector>

class MaskExpression {
public:
    explicit MaskExpression(const std::list<std::wstring> &masks);

    // The expression text, for instance '.*\.log|.*\.db\$' for "*.log" and "*.db$".
    const std::wstring &Expression() const { return expression; }
    bool Empty() const { return patterns.empty(); }

    bool Matches(const wchar_t *name, std::size_t length) const;
    bool Matches(const std::wstring &name) const { return Matches(name.data(), name.size()); }

private:
    enum Token_Kind { Literal, Any_Run, Any_Or_None };
    struct Token {
        Token_Kind kind;
        wchar_t letter;
    };
    struct Pattern {
        std::vector<Token> tokens;
        // with a single "*" and nothing else wild: the literal text before and after it
        bool single_run = false;
        bool no_wildcard = false;
        std::wstring head, tail;
    };

    static std::wstring Translate(const std::wstring &mask);
    static bool Match_Tokens(const Pattern &pattern, const wchar_t *name, std::size_t length);

    std::wstring expression;
    std::vector<Pattern> patterns;
};
