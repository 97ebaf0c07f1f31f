// The ZAL dialect: the lexer, and the rewriting of ZAL statements into the engine's SQL.
#include "dialect.h"

#include "ascii.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace zal {

namespace {

// Bytes at or above 0x80 count as letters, so a name written in UTF-8 lexes as one identifier.
// ident_part also accepts digits and '$', which ident_start does not, so "$x" or "1a" do not start
// a name.
bool ident_start(unsigned char c) { return is_alpha(c) || c == '_' || c >= 0x80; }
bool ident_part(unsigned char c) { return is_alnum(c) || c == '_' || c == '$' || c >= 0x80; }

// Length of a quoted run that starts at s[i] with quote q; a doubled quote stands for itself.
// Without its closing quote the run goes to the end of the text, and closed is false.
size_t quoted_length(std::string_view s, size_t i, char close, bool *closed = nullptr) {
    // The scan starts past the opening quote. For every quote except ']', a doubled closing
    // character is an escape and the scan skips both. Example: "'it''s'" at i = 0 reaches the pair
    // at 3 and 4, jumps to 5, closes at 6 and returns 7. Inside brackets the first ']' always
    // closes.
    size_t j = i + 1;
    while (j < s.size()) {
        if (s[j] == close) {
            if (close != ']' && j + 1 < s.size() && s[j + 1] == close) {
                j += 2;
                continue;
            }
            if (closed)
                *closed = true;
            return j + 1 - i;
        }
        ++j;
    }
    if (closed)
        *closed = false;
    return s.size() - i;
}

// A string or quoted name that runs to the end of the text without its closing quote.
bool unterminated(const Token &t) {
    // The lexer already ran each quoted token to the end of the text when it had no closing quote,
    // so scanning the token's own text again tells whether it closed. A blob's quote sits after
    // its leading x. "'abc''" counts as unterminated, because its last two quotes are an escaped
    // pair.
    if (t.kind != TokenKind::String && t.kind != TokenKind::Blob && t.kind != TokenKind::QuotedIdent)
        return false;
    const size_t open = t.kind == TokenKind::Blob ? 1 : 0;
    bool closed = false;
    quoted_length(t.text, open, t.text[open] == '[' ? ']' : t.text[open], &closed);
    return !closed;
}

} // namespace

// The lexer gives every character of its input to some token, so join(lex(s)) gives s back. Tokens
// the rewriter erased have empty text and vanish here.
std::string join(const std::vector<Token> &tokens) {
    std::string s;
    for (const Token &t : tokens)
        s += t.text;
    return s;
}

// The search starts strictly after i. It returns tokens.size() when nothing significant follows,
// so callers can compare the result against the end.
size_t next_significant(const std::vector<Token> &tokens, size_t i) {
    for (size_t j = i + 1; j < tokens.size(); ++j)
        if (tokens[j].significant())
            return j;
    return tokens.size();
}

// The search runs strictly before i, and an i past the end is clamped to the list. It returns npos
// when nothing significant comes before.
size_t previous_significant(const std::vector<Token> &tokens, size_t i) {
    for (size_t j = std::min(i, tokens.size()); j-- > 0;)
        if (tokens[j].significant())
            return j;
    return npos;
}

// The count starts at open, so that token should be the "(" itself. Parentheses inside strings or
// quoted names are not Punct tokens and are not counted. An unbalanced list yields tokens.size().
size_t closing_parenthesis(const std::vector<Token> &tokens, size_t open) {
    int depth = 0;
    for (size_t j = open; j < tokens.size(); ++j) {
        if (tokens[j].is_punct("("))
            ++depth;
        else if (tokens[j].is_punct(")") && --depth == 0)
            return j;
    }
    return tokens.size();
}

// Only a bare identifier matches, so a quoted "FROM" is never taken for the keyword. Only the
// token side is upper-cased, so word must be given in upper case: "from".is("FROM") holds.
bool Token::is(std::string_view word) const {
    if (kind != TokenKind::Ident || text.size() != word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (upper(text[i]) != word[i])
            return false;
    return true;
}

// The push lambda cuts the next n characters into a token and advances i, so each branch only has
// to measure its token. The branch order settles overlaps: "--" is a comment before '-' can be
// punctuation, and x' is a blob before x can be a name.
std::vector<Token> lex(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    auto push = [&](TokenKind k, size_t n) {
        out.push_back({k, std::string(s.substr(i, n))});
        i += n;
    };
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // At the last character a NUL stands in for the missing lookahead, so no two-character
        // test can match past the end.
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        if (is_space(c)) {
            size_t j = i;
            while (j < s.size() && is_space(s[j]))
                ++j;
            push(TokenKind::Space, j - i);
        } else if (c == '-' && next == '-') {
            // A line comment stops before its newline, which then lexes as Space. An unclosed
            // block comment runs to the end of the text.
            size_t j = s.find('\n', i);
            push(TokenKind::Comment, (j == std::string_view::npos ? s.size() : j) - i);
        } else if (c == '/' && next == '*') {
            size_t j = s.find("*/", i + 2);
            push(TokenKind::Comment, (j == std::string_view::npos ? s.size() : j + 2) - i);
        } else if (c == '\'') {
            push(TokenKind::String, quoted_length(s, i, '\''));
        } else if ((c == 'x' || c == 'X') && next == '\'') {
            push(TokenKind::Blob, 1 + quoted_length(s, i + 1, '\''));
        } else if (c == '"' || c == '`') {
            push(TokenKind::QuotedIdent, quoted_length(s, i, static_cast<char>(c)));
        } else if (c == '[') {
            push(TokenKind::QuotedIdent, quoted_length(s, i, ']'));
        } else if (is_digit(c) || (c == '.' && is_digit(next))) {
            size_t j = i;
            if (c == '0' && (next == 'x' || next == 'X')) {
                j += 2;
                while (j < s.size() && is_xdigit(s[j]))
                    ++j;
            } else {
                while (j < s.size() && is_digit(s[j]))
                    ++j;
                if (j < s.size() && s[j] == '.') {
                    ++j;
                    while (j < s.size() && is_digit(s[j]))
                        ++j;
                }
                // The exponent is taken only when digits follow it, with an optional sign between.
                // "1e+5" is one number, while "1e" lexes as Number "1" and then Ident "e".
                if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
                    size_t k = j + 1;
                    if (k < s.size() && (s[k] == '+' || s[k] == '-'))
                        ++k;
                    if (k < s.size() && is_digit(s[k])) {
                        j = k;
                        while (j < s.size() && is_digit(s[j]))
                            ++j;
                    }
                }
            }
            push(TokenKind::Number, j - i);
        } else if (ident_start(c)) {
            size_t j = i;
            while (j < s.size() && ident_part(static_cast<unsigned char>(s[j])))
                ++j;
            push(TokenKind::Ident, j - i);
        } else if (c == '?' || ((c == ':' || c == '@' || c == '$') && ident_start(static_cast<unsigned char>(next)))) {
            size_t j = i + 1;
            while (j < s.size() && ident_part(static_cast<unsigned char>(s[j])))
                ++j;
            push(TokenKind::Param, j - i);
        } else {
            // Two-character operators stay whole. "->" grows to "->>" when another '>' follows;
            // any other character becomes a one-character Punct.
            static const char *pairs[] = {"||", "<=", ">=", "<>", "!=", "==", "<<", ">>", "->"};
            size_t n = 1;
            for (const char *p : pairs)
                if (c == p[0] && next == p[1])
                    n = 2;
            if (n == 2 && c == '-' && i + 2 < s.size() && s[i + 2] == '>')
                n = 3;
            push(TokenKind::Punct, n);
        }
    }
    return out;
}

std::vector<Token> significant(const std::vector<Token> &tokens) {
    std::vector<Token> out;
    for (const Token &t : tokens)
        if (t.significant())
            out.push_back(t);
    return out;
}

// Quoted names keep their case and lose their outer quotes. Inside " or ` quotes the doubled quote
// is undone: "a""b" becomes a"b. Bracketed text is kept as written, and unquoted names are folded
// to upper case.
std::string identifier_name(const Token &t) {
    if (t.kind == TokenKind::QuotedIdent && t.text.size() >= 2) {
        const char q = t.text.front();
        std::string inner = t.text.substr(1, t.text.size() - 2);
        if (q != '[') {
            std::string doubled(2, q == '`' ? '`' : '"');
            // After each erase, p moves past the quote that remains, so four quotes in a row
            // collapse to two and not to one.
            for (size_t p = 0; (p = inner.find(doubled, p)) != std::string::npos; ++p)
                inner.erase(p, 1);
        }
        return inner;
    }
    return upper(t.text);
}

// This undoes identifier_name for double quotes: a"b becomes "a""b".
std::string quoted_name(std::string_view name) {
    std::string q = "\"";
    for (char c : name)
        q += c == '"' ? std::string_view("\"\"") : std::string_view(&c, 1);
    return q + "\"";
}

// It returns -1 for empty or non-digit input and for an unknown suffix, e.g. ("10", "X"). K, M and
// G multiply by powers of 1024, so ("32", "K") gives 32768.
long long parse_length(std::string_view digits, std::string_view suffix) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return -1;
    long long n = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // An overflowing or oversized count is held at max_type_length + 1. That value is what the
    // result is capped at and marks a length as too large.
    if (ec == std::errc::result_out_of_range || n > max_type_length)
        n = max_type_length + 1;
    long long factor = 1;
    if (suffix == "K" || suffix == "k")
        factor = 1024;
    else if (suffix == "M" || suffix == "m")
        factor = 1024 * 1024;
    else if (suffix == "G" || suffix == "g")
        factor = 1024LL * 1024 * 1024;
    else if (!suffix.empty())
        return -1;
    return std::min(n * factor, max_type_length + 1);
}

namespace {

// The engine's own names of its databases, which a schema never stands for.
bool engine_database(const Token &t) {
    // The name goes through identifier_name and then upper, so "main", MAIN and a quoted "Main"
    // are all treated as the engine's.
    const std::string n = upper(identifier_name(t));
    return n == "MAIN" || n == "TEMP";
}

// The n of FETCH FIRST n ROWS: digits past the engine's largest integer ask for more rows than
// any result has, so they ask for all of them, as that largest integer does.
std::string row_count(const std::string &n) {
    // Only the overflow case is replaced, e.g. 99999999999999999999 becomes 9223372036854775807.
    // Any other count is returned as written, leading zeros and all. The caller has already
    // checked that it is all digits.
    long long v = 0;
    if (std::from_chars(n.data(), n.data() + n.size(), v).ec == std::errc::result_out_of_range)
        return std::to_string(std::numeric_limits<long long>::max());
    return n;
}

// The rewriting passes work on the full token list (spaces and comments kept, so the text
// keeps its layout) and look at significant neighbours.
class Rewriter {
public:
    // The rewriter owns its token list, and every pass edits it in place.
    explicit Rewriter(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    std::vector<Token> &tokens() { return t_; }
    // The first length that exceeded max_type_length, as written (e.g. "3G"), or empty when none
    // did.
    const std::string &invalid_length() const { return invalid_length_; }

    // Index of the next significant token after i, and of the one before it (t_.size() when
    // none).
    size_t next(size_t i) const { return next_significant(t_, i); }
    // npos becomes t_.size(), so next and prev report "none" the same way, and at() and punct()
    // turn it into false.
    size_t prev(size_t i) const {
        const size_t j = previous_significant(t_, i);
        return j == npos ? t_.size() : j;
    }
    // The bounds check lets callers pass the "none" index straight in without testing it.
    bool at(size_t i, std::string_view word) const { return i < t_.size() && t_[i].is(word); }
    bool punct(size_t i, std::string_view p) const { return i < t_.size() && t_[i].is_punct(p); }

    // The significant token that closes the parenthesis at i, or t_.size().
    size_t matching(size_t i) const { return closing_parenthesis(t_, i); }

    // An erased token becomes empty Space and is not removed. Indexes then stay valid for the rest
    // of a pass and for later passes, neighbour searches skip it, and join drops it.
    void erase(size_t i) { t_[i] = {TokenKind::Space, ""}; }
    void replace(size_t i, TokenKind k, std::string text) { t_[i] = {k, std::move(text)}; }

    // The engine receives unquoted names in upper case, as identifier_name folds them, while
    // quoted names keep their case.
    void upper_identifiers() {
        for (Token &tok : t_)
            if (tok.kind == TokenKind::Ident)
                tok.text = upper(tok.text);
    }

    // "FOR BIT DATA" and its kin only tell how a character type stores bytes.
    void drop_data_subtypes() {
        // All three words are erased together. Spaces and comments between them are left, so the
        // layout keeps its blanks.
        for (size_t i = 0; i < t_.size(); ++i) {
            if (!at(i, "FOR"))
                continue;
            size_t a = next(i), b = next(a);
            if ((at(a, "BIT") || at(a, "SBCS") || at(a, "MIXED")) && at(b, "DATA")) {
                erase(i);
                erase(a);
                erase(b);
            }
        }
    }

    // (32K) -> (32768)
    void expand_lengths() {
        // A match needs "(" before the number and the suffix directly after it, with no blank, as
        // "(32K)". A length of -1 leaves the text alone. An oversized length is written as
        // max_type_length + 1 and its first original spelling is kept.
        for (size_t i = 0; i + 1 < t_.size(); ++i) {
            if (t_[i].kind != TokenKind::Number || t_[i + 1].kind != TokenKind::Ident || !punct(prev(i), "("))
                continue;
            long long n = parse_length(t_[i].text, t_[i + 1].text);
            if (n > max_type_length && invalid_length_.empty())
                invalid_length_ = t_[i].text + t_[i + 1].text;
            if (n >= 0) {
                t_[i].text = std::to_string(n);
                erase(i + 1);
            }
        }
    }

    void special_registers() {
        for (size_t i = 0; i < t_.size(); ++i) {
            // Qualified names (t.USER) and calls (USER()) are left alone, so only bare register
            // words are rewritten.
            if (t_[i].kind != TokenKind::Ident || punct(prev(i), ".") || punct(next(i), ".") ||
                punct(next(i), "("))
                continue;
            // Directly after DEFAULT, the engine's own CURRENT_DATE, CURRENT_TIME and
            // CURRENT_TIMESTAMP keywords are written in place of the ZAL_ calls. Example: "DEFAULT
            // CURRENT TIMESTAMP" becomes "DEFAULT CURRENT_TIMESTAMP", while "CURRENT DATE"
            // elsewhere becomes "ZAL_CURRENT_DATE()".
            const bool in_default = at(prev(i), "DEFAULT");
            if (t_[i].is("CURRENT")) {
                size_t j = next(i);
                const char *function = nullptr;
                if (at(j, "USER") || at(j, "SCHEMA") || at(j, "SQLID"))
                    function = "ZAL_USER()";
                else if (at(j, "SERVER"))
                    function = "ZAL_SERVER()";
                else if (at(j, "DATE"))
                    function = in_default ? "CURRENT_DATE" : "ZAL_CURRENT_DATE()";
                else if (at(j, "TIME"))
                    function = in_default ? "CURRENT_TIME" : "ZAL_CURRENT_TIME()";
                else if (at(j, "TIMESTAMP"))
                    function = in_default ? "CURRENT_TIMESTAMP" : "ZAL_CURRENT_TIMESTAMP()";
                // The pair is rewritten only when no "(" follows the second word. The first token
                // takes the whole call, and everything up to the second word, spaces included, is
                // erased.
                if (function && !punct(next(j), "(")) {
                    replace(i, TokenKind::Ident, function);
                    for (size_t k = i + 1; k <= j; ++k)
                        erase(k);
                }
            } else if (t_[i].is("USER") || t_[i].is("CURRENT_USER") || t_[i].is("SESSION_USER") ||
                       t_[i].is("SYSTEM_USER")) {
                replace(i, TokenKind::Ident, "ZAL_USER()");
            } else if (!in_default && t_[i].is("CURRENT_DATE")) {
                replace(i, TokenKind::Ident, "ZAL_CURRENT_DATE()");
            } else if (!in_default && t_[i].is("CURRENT_TIME")) {
                replace(i, TokenKind::Ident, "ZAL_CURRENT_TIME()");
            } else if (!in_default && t_[i].is("CURRENT_TIMESTAMP")) {
                replace(i, TokenKind::Ident, "ZAL_CURRENT_TIMESTAMP()");
            }
        }
    }

    // TABLE(f(args)) AS x -> f(args) AS x
    void table_functions() {
        // Only TABLE ( name ( ... ) ) matches. The TABLE word and the outer parentheses are
        // erased, and the call and its alias stay. A qualified call already lost its schema in
        // qualified_names, which runs before this pass, so TABLE(s.f(x)) matches as well.
        for (size_t i = 0; i < t_.size(); ++i) {
            if (!at(i, "TABLE"))
                continue;
            size_t open = next(i);
            size_t name = next(open);
            size_t inner = next(name);
            if (!punct(open, "(") || name >= t_.size() ||
                (t_[name].kind != TokenKind::Ident && t_[name].kind != TokenKind::QuotedIdent) ||
                !punct(inner, "("))
                continue;
            size_t inner_close = matching(inner);
            size_t close = next(inner_close);
            if (inner_close >= t_.size() || !punct(close, ")"))
                continue;
            erase(i);
            erase(open);
            erase(close);
        }
    }

    // Runs before qualified_names, so SYSORL.SYSTABLES becomes the single name SYSORL_SYSTABLES
    // and is never noted as a schema-qualified table.
    void catalog_names() {
        for (size_t i = 0; i < t_.size(); ++i) {
            if (!at(i, "SYSORL"))
                continue;
            size_t dot = next(i), name = next(dot);
            if (punct(dot, ".") && (at(name, "SYSTABLES") || at(name, "SYSCOLUMNS"))) {
                replace(i, TokenKind::Ident, "SYSORL_" + upper(t_[name].text));
                erase(dot);
                erase(name);
            }
        }
    }

    // schema.table, schema.table.column and schema.function(...) lose their schema, and each
    // such name is noted once for the catalog to check; MAIN and TEMP are left to the engine.
    // In a statement that creates a table, view or function the first table named is the new
    // object, whose schema is its creator's.
    void qualified_names(bool creates) {
        // The stack has one entry per open parenthesis. A ")" pops only while more than one entry
        // is left, so a stray ")" cannot empty the stack before from.back() is read.
        std::vector<bool> from(1, false); // at each depth of parentheses: inside a FROM clause
        bool object = creates;
        // CREATE [UNIQUE] INDEX and CREATE [TEMP] TRIGGER name a table after ON
        const size_t create = t_.empty() || t_[0].significant() ? 0 : next(0);
        const size_t word = next(create), later = next(word);
        // The word after CREATE, or the one after that to allow UNIQUE or TEMP, decides whether ON
        // introduces a table.
        const bool index_or_trigger = at(create, "CREATE") && (at(word, "INDEX") || at(word, "TRIGGER") ||
                                                             at(later, "INDEX") || at(later, "TRIGGER"));
        for (size_t i = 0; i < t_.size(); ++i) {
            const Token &tok = t_[i];
            if (tok.is_punct("(")) {
                from.push_back(false);
            } else if (tok.is_punct(")")) {
                if (from.size() > 1)
                    from.pop_back();
            } else if (tok.is("FROM")) {
                from.back() = true;
            } else if (ends_from(tok)) {
                from.back() = false;
            }
            // The IF of IF EXISTS or IF NOT EXISTS is skipped. Otherwise it would follow TABLE and
            // be taken for the table's name; the real name after EXISTS still counts as a table.
            if (!name(i) || punct(prev(i), ".") || (tok.is("IF") && (at(next(i), "NOT") || at(next(i), "EXISTS"))))
                continue;
            const Place place = place_of(i, from.back(), index_or_trigger);
            const size_t dot = next(i), last = next(dot), after = next(last);
            const bool qualified = punct(dot, ".") && name(last) && !engine_database(t_[i]);
            // Example: "CREATE TABLE S.T (...)" becomes "CREATE TABLE T (...)" and S is not noted,
            // because classify records the new object's schema on its own.
            if (place != Place::None && object) {
                object = false;
                if (qualified)
                    drop_schema(i, dot);
                continue;
            }
            if (!qualified)
                continue;
            // A three-part name, or schema.table.*, notes its table. At a table place a following
            // "(" is a column list, as in INSERT INTO s.t (a), so only elsewhere does it make the
            // name a function. An unplaced two-part name is table.column and is kept.
            if (punct(after, ".") && (name(next(after)) || punct(next(after), "*")))
                note(i, last, false); // schema.table.column
            else if (place == Place::Function || (place != Place::Table && punct(after, "(")))
                note(i, last, true);
            else if (place != Place::None)
                note(i, last, false);
            else
                continue; // table.column
            drop_schema(i, dot);
        }
    }
    // Moves the notes out, so call it once, after qualified_names has run.
    std::vector<QualifiedName> take_qualified() { return std::move(qualified_); }

    // FETCH FIRST n ROWS ONLY -> LIMIT n; OPTIMIZE FOR n ROWS, FOR READ ONLY, FOR FETCH ONLY and
    // a closing isolation clause (WITH UR) carry nothing the engine needs.
    void result_clauses() {
        // FETCH FIRST|NEXT [n] ROW|ROWS ONLY becomes one token "LIMIT n", with n = 1 when no count
        // is given, and the words after it are erased. A count such as 1.5 or 0x10 leaves the
        // clause as it stands.
        for (size_t i = 0; i < t_.size(); ++i) {
            if (at(i, "FETCH")) {
                size_t a = next(i);
                if (!at(a, "FIRST") && !at(a, "NEXT"))
                    continue;
                size_t b = next(a);
                std::string count = "1";
                if (b < t_.size() && t_[b].kind == TokenKind::Number) {
                    // a count of rows is a whole number: the clause is kept, and refused, otherwise
                    if (t_[b].text.find_first_not_of("0123456789") != std::string::npos)
                        continue;
                    count = row_count(t_[b].text);
                    b = next(b);
                }
                size_t c = next(b);
                if ((at(b, "ROW") || at(b, "ROWS")) && at(c, "ONLY")) {
                    replace(i, TokenKind::Ident, "LIMIT " + count);
                    for (size_t k = i + 1; k <= c; ++k)
                        erase(k);
                }
            } else if (at(i, "OPTIMIZE")) {
                size_t a = next(i), b = next(a), c = next(b);
                if (at(a, "FOR") && b < t_.size() && t_[b].kind == TokenKind::Number &&
                    (at(c, "ROW") || at(c, "ROWS")))
                    for (size_t k = i; k <= c; ++k)
                        erase(k);
            } else if (at(i, "FOR")) {
                size_t a = next(i), b = next(a);
                if ((at(a, "READ") || at(a, "FETCH")) && at(b, "ONLY"))
                    for (size_t k = i; k <= b; ++k)
                        erase(k);
            } else if (at(i, "WITH")) {
                // The isolation clause is dropped only when it ends the statement, before ";" or
                // the end, so a WITH that starts a common table expression named CS stays.
                size_t a = next(i), end = next(a);
                if ((at(a, "UR") || at(a, "CS") || at(a, "RS") || at(a, "RR")) &&
                    (end >= t_.size() || punct(end, ";")))
                    for (size_t k = i; k <= a; ++k)
                        erase(k);
            }
        }
    }

    // VALUES 1, 2 -> VALUES (1), (2): each element that is not a row in parentheses becomes one.
    void values_lists() {
        // Elements are split at top-level commas, walking significant tokens only. The walk stops
        // at a terminator word or at a ")" or ";" at depth 0, such as the parenthesis closing a
        // subquery.
        for (size_t i = 0; i < t_.size(); ++i) {
            if (!at(i, "VALUES"))
                continue;
            std::vector<std::pair<size_t, size_t>> elements; // first and last significant token
            size_t first = t_.size(), last = t_.size();
            int depth = 0;
            size_t j = next(i);
            for (; j < t_.size(); j = next(j)) {
                const Token &tok = t_[j];
                if (depth == 0 && (tok.is_punct(")") || tok.is_punct(";") || tok.is("ORDER") ||
                                   tok.is("FETCH") || tok.is("LIMIT") || tok.is("UNION") ||
                                   tok.is("EXCEPT") || tok.is("INTERSECT") || tok.is("ON") ||
                                   tok.is("RETURNING")))
                    break;
                if (depth == 0 && tok.is_punct(",")) {
                    if (first < t_.size())
                        elements.push_back({first, last});
                    first = last = t_.size();
                    continue;
                }
                if (tok.is_punct("("))
                    ++depth;
                else if (tok.is_punct(")"))
                    --depth;
                if (first == t_.size())
                    first = j;
                last = j;
            }
            if (first < t_.size())
                elements.push_back({first, last});
            // A lone row in parentheses is kept. Anything else is wrapped by editing its first and
            // last token texts: "VALUES 1, (2), (3)+1" becomes "VALUES (1), (2), ((3)+1)", because
            // the "(" of (3)+1 is not matched by its last token.
            for (auto [a, b] : elements) {
                if (punct(a, "(") && matching(a) == b)
                    continue;
                t_[a].text = "(" + t_[a].text;
                t_[b].text += ")";
            }
        }
    }

    // In a table's definition INTEGER becomes INT: the engine would make an INTEGER PRIMARY KEY
    // an alias of its row number, which fills a NULL key in by itself instead of refusing it.
    void integer_columns() {
        // translate calls this only for CREATE TABLE. INTEGER( is left alone as a call.
        for (size_t i = 0; i < t_.size(); ++i)
            if (at(i, "INTEGER") && !punct(next(i), "("))
                t_[i].text = "INT";
    }

    // a CONCAT b -> a || b
    void concat_operator() {
        // Only the infix use becomes "||"; CONCAT( stays a function call.
        for (size_t i = 0; i < t_.size(); ++i)
            if (at(i, "CONCAT") && !punct(next(i), "("))
                replace(i, TokenKind::Punct, "||");
    }

private:
    // Where a name stands: a table of a FROM clause (or a table function), a table of any other
    // statement, a function that CREATE or DROP names, or an expression.
    enum class Place { None, Source, Table, Function };

    bool name(size_t i) const {
        return i < t_.size() && (t_[i].kind == TokenKind::Ident || t_[i].kind == TokenKind::QuotedIdent);
    }
    // These words end a FROM clause at the current depth of parentheses, so a comma after them no
    // longer introduces a source table.
    static bool ends_from(const Token &t) {
        for (const char *w : {"WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "WINDOW", "UNION", "EXCEPT", "INTERSECT",
                              "RETURNING", "SET", "SELECT", "VALUES"})
            if (t.is(w))
                return true;
        return false;
    }
    // Decided by the significant token before the name alone, except for UPDATE OR REPLACE, which
    // looks two further back. ON counts only in index and trigger statements, since in a join it
    // starts a condition.
    Place place_of(size_t i, bool in_from, bool index_or_trigger) const {
        const size_t p = prev(i);
        if (p >= t_.size())
            return Place::None;
        if (at(p, "FROM") || at(p, "JOIN") || (in_from && punct(p, ",")))
            return Place::Source;
        if (at(p, "FUNCTION"))
            return Place::Function;
        for (const char *w : {"INTO", "UPDATE", "TABLE", "VIEW", "INDEX", "TRIGGER", "EXISTS", "REFERENCES"})
            if (at(p, w))
                return Place::Table;
        if (index_or_trigger && at(p, "ON"))
            return Place::Table;
        // UPDATE OR REPLACE schema.table
        if (at(prev(p), "OR") && at(prev(prev(p)), "UPDATE"))
            return Place::Table;
        return Place::None;
    }
    // A name is added only if no note has the same schema, name and routine flag. First appearance
    // decides the order, and names are folded by identifier_name.
    void note(size_t schema, size_t object, bool routine) {
        QualifiedName n{identifier_name(t_[schema]), identifier_name(t_[object]), routine};
        if (std::none_of(qualified_.begin(), qualified_.end(), [&](const QualifiedName &q) {
                return q.schema == n.schema && q.name == n.name && q.routine == n.routine;
            }))
            qualified_.push_back(std::move(n));
    }
    // A blank stays where a word before it would otherwise run into the name.
    void drop_schema(size_t schema, size_t dot) {
        const bool glued = schema > 0 && t_[schema - 1].kind != TokenKind::Space && t_[schema - 1].kind != TokenKind::Punct;
        replace(schema, TokenKind::Space, glued ? " " : "");
        erase(dot);
    }

    // Full token list, spaces and comments included; indexes into it stay stable because erase
    // never removes a token.
    std::vector<Token> t_;
    std::string invalid_length_;
    // Noted schema-qualified names, without duplicates, in the order first seen.
    std::vector<QualifiedName> qualified_;
};

// The object that CREATE or DROP names at i, and the schema it names it with.
void object_name(const std::vector<Token> &sig, size_t i, Translation &out) {
    // Works on significant tokens. A schema is taken only when a name follows its dot, and MAIN or
    // TEMP is not recorded. Example: "DROP TABLE S.T" gives schema S and object T; past the end
    // the object is empty.
    if (i + 2 < sig.size() && sig[i + 1].is_punct(".")) {
        if (!engine_database(sig[i]))
            out.schema = identifier_name(sig[i]);
        i += 2;
    }
    out.object = i < sig.size() ? identifier_name(sig[i]) : std::string();
}

void classify(const std::vector<Token> &sig, Translation &out) {
    // An empty statement, or one holding only ";", is Empty.
    if (sig.empty() || (sig.size() == 1 && sig[0].is_punct(";"))) {
        out.kind = StatementKind::Empty;
        return;
    }
    size_t i = 0;
    auto at = [&](size_t k, std::string_view w) { return k < sig.size() && sig[k].is(w); };
    out.values = at(0, "VALUES");
    out.rollback = at(0, "ROLLBACK");
    // COMMIT or ROLLBACK, with optional WORK and nothing after it but ";", sets the kind. Longer
    // forms keep the default kind, although the rollback flag is already set.
    if (at(0, "COMMIT") || at(0, "ROLLBACK")) {
        size_t k = at(1, "WORK") ? 2 : 1;
        if (k >= sig.size() || sig[k].is_punct(";"))
            out.kind = at(0, "COMMIT") ? StatementKind::Commit : StatementKind::Rollback;
        return;
    }
    const bool create = at(0, "CREATE");
    if (!create && !at(0, "DROP"))
        return;
    // CREATE [OR REPLACE] [TEMP] and DROP [SPECIFIC] name a function, a table or a view.
    i = 1;
    // Example: "CREATE OR REPLACE TEMP FUNCTION S.F" skips to FUNCTION at index 4 and reads S.F
    // from index 5. DROP SPECIFIC is skipped the same way.
    if (create && at(i, "OR") && at(i + 1, "REPLACE"))
        i += 2;
    if ((create && (at(i, "TEMP") || at(i, "TEMPORARY"))) || (!create && at(i, "SPECIFIC")))
        ++i;
    if (at(i, "FUNCTION")) {
        out.kind = create ? StatementKind::CreateFunction : StatementKind::DropFunction;
        object_name(sig, i + 1, out);
        return;
    }
    const bool table = at(i, "TABLE");
    if (!table && !at(i, "VIEW"))
        return;
    ++i;
    if (create && at(i, "IF") && at(i + 1, "NOT") && at(i + 2, "EXISTS"))
        i += 3;
    else if (!create && at(i, "IF") && at(i + 1, "EXISTS"))
        i += 2;
    // CREATE IF NOT EXISTS and DROP IF EXISTS are skipped first, so the object is read from the
    // name that follows them.
    out.kind = create ? (table ? StatementKind::CreateTable : StatementKind::CreateView)
                      : (table ? StatementKind::DropTable : StatementKind::DropView);
    object_name(sig, i, out);
}

// The order matters: catalog names are merged before qualified_names could note SYSORL as a
// schema. Schemas are dropped before table_functions looks for TABLE(name(, so a qualified call
// still matches.
void rewrite(Rewriter &r, bool creates) {
    r.upper_identifiers();
    r.drop_data_subtypes();
    r.expand_lengths();
    r.special_registers();
    r.catalog_names();
    r.qualified_names(creates);
    r.table_functions();
    r.result_clauses();
    r.values_lists();
    r.concat_operator();
}

} // namespace

// The statement is classified on significant tokens before any rewriting, so the object's schema
// is read from the text as written.
Translation translate(std::string_view zal_sql) {
    Translation out;
    std::vector<Token> tokens = lex(zal_sql);
    classify(significant(tokens), out);
    const bool function = out.kind == StatementKind::CreateFunction || out.kind == StatementKind::DropFunction;
    const bool creates = out.kind == StatementKind::CreateTable || out.kind == StatementKind::CreateView ||
                         out.kind == StatementKind::CreateFunction;
    // The routine catalog parses these itself (what they name with a schema is still noted); an
    // unterminated string swallows all that a rewrite would add after it, so the engine reports
    // it on the text as written.
    if (function || (!tokens.empty() && unterminated(tokens.back()))) {
        // For function statements the rewrite runs only to collect qualified names; the returned
        // SQL is the input unchanged and invalid_length is not set.
        if (function) {
            Rewriter names(std::move(tokens));
            rewrite(names, creates);
            out.qualified = names.take_qualified();
        }
        out.sql = std::string(zal_sql);
        return out;
    }
    Rewriter r(std::move(tokens));
    rewrite(r, creates);
    // INTEGER is narrowed to INT only in CREATE TABLE, after all the shared passes.
    if (out.kind == StatementKind::CreateTable)
        r.integer_columns();
    out.sql = join(r.tokens());
    out.invalid_length = r.invalid_length();
    out.qualified = r.take_qualified();
    return out;
}

// The SQL text of expression_tokens, with parameters already replaced by numbered markers.
std::string translate_expression(std::string_view expression, const std::vector<std::string> &params) {
    return join(expression_tokens(expression, params));
}

// The expression gets the same passes as a statement that creates nothing.
std::vector<Token> expression_tokens(std::string_view expression, const std::vector<std::string> &params) {
    Rewriter r(lex(expression));
    rewrite(r, false);
    std::vector<Token> &t = r.tokens();
    // Bare names that are not qualified, not calls and not the left side of a dot are matched
    // against params through identifier_name. Unquoted names are then upper case, so params must
    // be given that way. With params {"A", "B"}, "b + 1" becomes "?2 + 1"; the first equal
    // parameter wins.
    for (size_t i = 0; i < t.size(); ++i) {
        if ((t[i].kind != TokenKind::Ident && t[i].kind != TokenKind::QuotedIdent) || r.punct(r.prev(i), ".") ||
            r.punct(r.next(i), "(") || r.punct(r.next(i), "."))
            continue;
        const std::string name = identifier_name(t[i]);
        for (size_t p = 0; p < params.size(); ++p)
            if (params[p] == name) {
                t[i] = {TokenKind::Param, "?" + std::to_string(p + 1)};
                break;
            }
    }
    return std::move(t);
}

} // namespace zal
