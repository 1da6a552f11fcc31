/*
 * Matches file names against a list of wildcard masks without regard to case. The constructor
 * turns each mask into tokens and sorts it into a class, and also builds the equivalent regular
 * expression text. Matches folds the name once, then tries each pattern by the cheapest test its
 * class allows: whole comparison, head and tail, or the token walk.
 */
#include "MaskExpression.h"

#include <algorithm>
#include <locale>

namespace {

void Replace_All(std::wstring &text, const std::wstring &from, const std::wstring &to)
{
    // The search goes on behind the inserted text, which may contain the text searched for: a
    // backslash becomes two, and looking at them again would never end.
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

const std::size_t Fold_Buffer = 512;

// The folding the compiled expression would use: the ctype facet of the global locale.
const std::ctype<wchar_t> &Folding()
{
    return std::use_facet<std::ctype<wchar_t>>(std::locale());
}

}

std::wstring MaskExpression::Translate(const std::wstring &mask)
{
    std::wstring text(mask);
    // Backslashes go first, or those added by the later steps would be doubled. Likewise the dot
    // is escaped before "*" and "?" bring in dots of their own: "a.b*" becomes "a\.b.*".
    Replace_All(text, L"\\", L"\\\\");
    Replace_All(text, L".", L"\\.");
    for (const wchar_t *special : {L"[", L"{", L"(", L")", L"+", L"|", L"^", L"$"})
        Replace_All(text, special, std::wstring(L"\\") + special);
    Replace_All(text, L"*", L".*");
    Replace_All(text, L"?", L".?");
    return text;
}

MaskExpression::MaskExpression(const std::list<std::wstring> &masks)
{
    const std::ctype<wchar_t> &folding = Folding();
    for (const std::wstring &mask : masks) {
        // An empty mask would add an empty alternative to the expression and a pattern that
        // matches the empty name.
        if (mask.empty())
            continue;
        if (!expression.empty())
            expression += L'|';
        expression += Translate(mask);

        // After the translation every character but "*" and "?" stands for itself.
        Pattern pattern;
        std::size_t runs = 0, optionals = 0;
        for (wchar_t letter : mask) {
            if (letter == L'*') {
                // "**" matches what "*" matches
                if (!pattern.tokens.empty() && pattern.tokens.back().kind == Any_Run)
                    continue;
                pattern.tokens.push_back({Any_Run, 0});
                ++runs;
            } else if (letter == L'?') {
                pattern.tokens.push_back({Any_Or_None, 0});
                ++optionals;
            } else {
                // Literals are stored folded, so the name must be folded before it is compared.
                pattern.tokens.push_back({Literal, folding.tolower(letter)});
            }
        }
        pattern.no_wildcard = runs == 0 && optionals == 0;
        pattern.single_run = runs == 1 && optionals == 0;
        // Splits the letters at the first "*": "ab*.tmp" gives head "ab" and tail ".tmp". Matches
        // uses head and tail only for masks without a wildcard or with a single "*"; others need
        // the tokens.
        bool after_run = false;
        for (const Token &token : pattern.tokens) {
            if (token.kind == Any_Run)
                after_run = true;
            else if (after_run)
                pattern.tail += token.letter;
            else
                pattern.head += token.letter;
        }
        patterns.push_back(std::move(pattern));
    }
}

// Position i is reached when the first i tokens can match the letters read so far. For "a?b" and
// the name "ab": 0 at the start, 1 and 2 after "a", 2 and 3 after "b"; 3 is the token count, so
// the name matches. The name must come in folded.
bool MaskExpression::Match_Tokens(const Pattern &pattern, const wchar_t *name, std::size_t length)
{
    const std::vector<Token> &tokens = pattern.tokens;
    std::size_t count = tokens.size();
    // a leading letter the name does not begin with: most names of a scan end here
    if (count != 0 && tokens[0].kind == Literal && (length == 0 || name[0] != tokens[0].letter))
        return false;
    // The set of token positions reached so far, advanced one letter at a time; "*" and
    // "?" may also be passed over without a letter. A mask's few tokens fit on the stack.
    const std::size_t On_Stack = 64;
    char reached_here[On_Stack], next_here[On_Stack];
    std::vector<char> reached_large, next_large;
    char *reached = reached_here, *next = next_here;
    // One place more than there are tokens is needed for the end position, so up to 63 tokens stay
    // on the stack.
    if (count + 1 > On_Stack) {
        reached_large.resize(count + 1);
        next_large.resize(count + 1);
        reached = reached_large.data();
        next = next_large.data();
    }
    std::fill(reached, reached + count + 1, 0);
    auto close_over = [&](char *set) {
        // Going upwards lets one pass carry a position across several wildcards in a row.
        for (std::size_t i = 0; i < count; ++i)
            if (set[i] && tokens[i].kind != Literal)
                set[i + 1] = 1;
    };
    reached[0] = 1;
    close_over(reached);
    for (std::size_t at = 0; at < length; ++at) {
        wchar_t letter = name[at];
        std::fill(next, next + count + 1, 0);
        bool any = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (!reached[i])
                continue;
            const Token &token = tokens[i];
            if (token.kind == Any_Run) {
                // A "*" takes the letter and stays where it is; close_over then adds the position
                // behind it.
                next[i] = 1;
                any = true;
            } else if (token.kind == Any_Or_None || token.letter == letter) {
                next[i + 1] = 1;
                any = true;
            }
        }
        if (!any)
            return false;
        close_over(next);
        std::swap(reached, next);
    }
    return reached[count] != 0;
}

bool MaskExpression::Matches(const wchar_t *name, std::size_t length) const
{
    // Without a usable mask nothing matches.
    if (patterns.empty())
        return false;
    // fold the name once for every pattern
    wchar_t small[Fold_Buffer];
    std::wstring large;
    wchar_t *folded = small;
    if (length > Fold_Buffer) {
        large.resize(length);
        folded = &large[0];
    }
    // a name of plain ASCII folded here, A-Z as every folding has it; one with a letter beyond
    // ASCII goes through the facet whole
    bool ascii = true;
    for (std::size_t i = 0; i < length && ascii; ++i) {
        const wchar_t letter = name[i];
        ascii = letter < 0x80;
        folded[i] = letter >= L'A' && letter <= L'Z' ? static_cast<wchar_t>(letter - L'A' + L'a') : letter;
    }
    if (!ascii) {
        // The loop above stopped at the first letter beyond ASCII, so the whole name is copied
        // again before the facet folds it in place.
        std::copy(name, name + length, folded);
        Folding().tolower(folded, folded + length);
    }

    for (const Pattern &pattern : patterns) {
        if (pattern.no_wildcard) {
            if (length == pattern.head.size() && pattern.head.compare(0, length, folded, length) == 0)
                return true;
        } else if (pattern.single_run) {
            std::size_t head = pattern.head.size(), tail = pattern.tail.size();
            // The length test keeps head and tail from sharing letters: "ab*ba" needs at least 4,
            // so "aba" fails. It also keeps the tail's start inside the name.
            if (length >= head + tail && pattern.head.compare(0, head, folded, head) == 0 &&
                pattern.tail.compare(0, tail, folded + length - tail, tail) == 0)
                return true;
        } else if (Match_Tokens(pattern, folded, length)) {
            return true;
        }
    }
    return false;
}
