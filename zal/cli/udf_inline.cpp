// Writing SQL functions out where they are called.
#include "udf_inline.h"

#include "ascii.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

namespace zal {

namespace {

using Tokens = std::vector<Token>;
using Range = std::pair<size_t, size_t>; // [first, last) of token indices

// Tokens one statement or body may grow by in all; past it, calls stay calls.
constexpr size_t max_tokens = 50000;
// A statement or body longer or deeper than this is left as it is: the engine parses nothing
// nested deeper, and a long statement is data to load, whose calls cost little beside it. It
// bounds the work of writing out, which looks at a token once for each call around it.
constexpr size_t max_written_tokens = 4096;
constexpr int max_written_depth = 100;
constexpr int any_number = 1000;

// The engine's deterministic functions that writing out knows; any other function is taken
// to be one that may fail, change something or give another value each time.
struct Builtin {
    std::string_view name;
    int fewest, most;  // arguments
    bool never_fails;  // for any value (running out of memory or past the length limit aside)
    bool aggregate;
    bool collates = false; // compares its arguments, by their collation
};

constexpr Builtin builtins[] = {
    {"ABS", 1, 1, false, false}, // the smallest integer has no absolute value
    {"AVG", 1, 1, true, true},
    {"CHAR", 1, any_number, true, false},
    {"COALESCE", 2, any_number, true, false},
    {"CONCAT", 2, 2, true, false},
    {"COUNT", 0, 1, true, true},
    {"DAY", 1, 1, true, false},
    {"DEC", 1, 3, false, false},
    {"DECIMAL", 1, 3, false, false},
    {"DOUBLE", 1, 1, true, false},
    {"GROUP_CONCAT", 1, 2, true, true},
    {"HEX", 1, 1, true, false},
    {"IFNULL", 2, 2, true, false},
    {"IIF", 3, 3, true, false},
    {"INSTR", 2, 2, true, false},
    {"INT", 1, 1, false, false},
    {"INTEGER", 1, 1, false, false},
    {"LCASE", 1, 1, true, false},
    {"LENGTH", 1, 1, true, false},
    {"LOWER", 1, 1, true, false},
    {"LTRIM", 1, 2, true, false},
    {"MAX", 1, 1, true, true, true},
    {"MAX", 2, any_number, true, false, true},
    {"MIN", 1, 1, true, true, true},
    {"MIN", 2, any_number, true, false, true},
    {"MONTH", 1, 1, true, false},
    {"NULLIF", 2, 2, true, false, true},
    {"QUOTE", 1, 1, true, false},
    {"REPLACE", 3, 3, true, false},
    {"ROUND", 1, 2, true, false},
    {"RTRIM", 1, 2, true, false},
    {"SUBSTR", 2, 3, true, false},
    {"SUBSTRING", 2, 3, true, false},
    {"SUM", 1, 1, false, true}, // an integer sum can overflow
    {"TOTAL", 1, 1, true, true},
    {"TRIM", 1, 2, true, false},
    {"TYPEOF", 1, 1, true, false},
    {"UCASE", 1, 1, true, false},
    {"UNICODE", 1, 1, true, false},
    {"UPPER", 1, 1, true, false},
    {"VALUE", 1, any_number, true, false},
    {"YEAR", 1, 1, true, false},
};

// What a written-out expression is wrapped in: a function of the engine, whose result carries
// no affinity, collation or declared type and is one term wherever it stands.
constexpr std::string_view wrapper = "COALESCE";
// Its last argument, where it stands for a call: a null that the engine cannot take for a
// constant, since it asks for the changes, so that a call of constants is evaluated where and
// when the call would be, not once ahead of the rows (where a WHERE clause could then run the
// rest of itself otherwise). The wrapper only reaches it when the expression is null. It stands
// as one token, which nothing here reads as a call.
constexpr std::string_view not_constant = "NULLIF(CHANGES(), CHANGES())";

const Builtin *builtin(std::string_view name, size_t args) {
    for (const Builtin &b : builtins)
        if (b.name == name && args >= static_cast<size_t>(b.fewest) && args <= static_cast<size_t>(b.most))
            return &b;
    return nullptr;
}

bool one_of(const Token &t, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return t.is(w); });
}

// Words that stand before "(" without calling a function.
bool keyword_before_parenthesis(const Token &t) {
    return one_of(t, {"ALL", "AND", "AS", "BETWEEN", "BY", "CASE", "CAST", "CHECK", "DISTINCT", "DO", "ELSE", "END",
                      "ESCAPE", "EXCEPT", "EXISTS", "FILTER", "FROM", "GLOB", "HAVING", "IN", "INTERSECT", "INTO",
                      "IS", "JOIN", "KEY", "LIKE", "LIMIT", "MATCH", "NOT", "OFFSET", "ON", "OR", "OVER", "PARTITION",
                      "RAISE", "RECURSIVE", "REFERENCES", "REGEXP", "RETURNING", "SELECT", "SET", "TABLE", "THEN",
                      "UNION", "UNIQUE", "USING", "VALUES", "WHEN", "WHERE", "WINDOW", "WITH"});
}

std::string name_of(const Token &t) { return upper(identifier_name(t)); }

// A call: a name and "(", where the name is no keyword, no qualified name and no type of a CAST.
bool is_call(const Tokens &t, size_t i) {
    if (i >= t.size() || (t[i].kind != TokenKind::Ident && t[i].kind != TokenKind::QuotedIdent))
        return false;
    const size_t open = next_significant(t, i), before = previous_significant(t, i);
    if (open >= t.size() || !t[open].is_punct("(") || (t[i].kind == TokenKind::Ident && keyword_before_parenthesis(t[i])))
        return false;
    return before == npos || !(t[before].is_punct(".") || t[before].is("AS"));
}

// The arguments of a call, between the commas at its own level; none for "()".
std::vector<Range> arguments(const Tokens &t, size_t open, size_t close) {
    std::vector<Range> args;
    size_t start = open + 1;
    int depth = 0;
    bool any = false;
    for (size_t k = open + 1; k < close; ++k) {
        any = any || t[k].significant();
        if (t[k].is_punct("("))
            ++depth;
        else if (t[k].is_punct(")"))
            --depth;
        else if (depth == 0 && t[k].is_punct(",")) {
            args.push_back({start, k});
            start = k + 1;
        }
    }
    if (any)
        args.push_back({start, close});
    return args;
}

size_t argument_count(const Tokens &t, size_t name) {
    const size_t open = next_significant(t, name);
    return arguments(t, open, closing_parenthesis(t, open)).size();
}

// The number of a marker ?k; 0 for any other marker.
size_t marker_number(const Token &t) {
    const std::string digits = t.text.substr(1);
    if (digits.empty() || digits.size() > 3 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return is_digit(static_cast<unsigned char>(c)); }))
        return 0;
    return std::stoul(digits);
}

// Whether tokens never fail, change nothing and give the same value wherever and however often
// they are evaluated: evaluated late, twice or not at all, they change nothing. A subquery
// would see the data as it is when it runs, an aggregate or a window makes the query around
// it another query, a collation reaches beyond the expression.
bool pure(const Tokens &t, bool markers_allowed, const RoutineSet &routines) {
    for (size_t k = 0; k < t.size(); ++k) {
        const Token &tok = t[k];
        if ((tok.kind == TokenKind::Param && !markers_allowed) ||
            one_of(tok, {"SELECT", "VALUES", "WITH", "EXISTS", "COLLATE", "OVER", "FILTER", "WINDOW", "LIKE", "GLOB",
                         "MATCH", "REGEXP", "ESCAPE", "RAISE"}) ||
            tok.is_punct("->") || tok.is_punct("->>"))
            return false;
        if (!is_call(t, k))
            continue;
        const std::string name = name_of(tok);
        const Builtin *b = builtin(name, argument_count(t, k));
        if (!b || !b->never_fails || b->aggregate || routines.named(name))
            return false;
    }
    return true;
}

// Whether an argument names something that may not be found (a column): the statement must
// then keep it, where the body does not use it.
bool names_something(const Tokens &t) {
    for (size_t k = 0; k < t.size(); ++k)
        if (t[k].kind == TokenKind::QuotedIdent || (t[k].kind == TokenKind::Ident && !t[k].is("NULL") && !is_call(t, k)))
            return true;
    return false;
}

// Whether an argument gives its value alone, as a parameter of the function's own statement
// does: a literal, a marker, or what a function gives.
bool plain_value(const Tokens &t) {
    const Tokens s = significant(t);
    if (s.size() == 1)
        return s[0].kind == TokenKind::Number || s[0].kind == TokenKind::String || s[0].kind == TokenKind::Blob ||
               s[0].kind == TokenKind::Param || s[0].is("NULL");
    if (s.size() == 2 && (s[0].is_punct("-") || s[0].is_punct("+")))
        return s[1].kind == TokenKind::Number;
    // a call of the engine's (pure arguments call nothing else) over the whole argument
    return is_call(s, 0) && closing_parenthesis(s, 1) == s.size() - 1 && !one_of(s[0], {"LIKELY", "UNLIKELY", "LIKELIHOOD"});
}

bool arithmetic_operator(const Token &t) {
    for (std::string_view op : {"+", "-", "*", "/", "%", "||", "&", "|", "<<", ">>"})
        if (t.is_punct(op))
            return true;
    return false;
}

// Whether t[i] ends an operand, so that an operator follows it.
bool ends_operand(const Tokens &t, size_t i) {
    if (i == npos)
        return false;
    switch (t[i].kind) {
    case TokenKind::Ident:
        return !one_of(t[i], {"AND", "BETWEEN", "CASE", "ELSE", "IN", "IS", "NOT", "OR", "SELECT", "THEN", "WHEN",
                              "WHERE", "RETURN"});
    case TokenKind::Punct:
        return t[i].is_punct(")");
    default:
        return true;
    }
}

// An operator of arithmetic before the place at p: its operand takes a value alone. A unary
// plus is no arithmetic: it keeps what its operand carries.
bool arithmetic_before(const Tokens &t, size_t p) {
    if (p == npos || t[p].kind != TokenKind::Punct)
        return false;
    if (t[p].is_punct("+"))
        return ends_operand(t, previous_significant(t, p));
    return t[p].is_punct("~") || arithmetic_operator(t[p]);
}

bool numeric_type(const Tokens &t, size_t i) {
    return i < t.size() && one_of(t[i], {"INTEGER", "INT", "BIGINT", "SMALLINT", "TINYINT", "MEDIUMINT", "REAL",
                                         "DOUBLE", "FLOAT", "NUMERIC", "DECIMAL", "DEC", "NUM"});
}

// The "(" that the list around t[i] opens, npos when none.
size_t unclosed_parenthesis(const Tokens &t, size_t i) {
    int depth = 0;
    for (size_t j = i; j-- > 0;) {
        if (t[j].is_punct(")"))
            ++depth;
        else if (t[j].is_punct("(") && depth-- == 0)
            return j;
    }
    return npos;
}

bool call_parenthesis(const Tokens &t, size_t open) {
    const size_t name = previous_significant(t, open);
    return name != npos && (is_call(t, name) || t[name].is("CAST"));
}

// Whether the place of t[first..last] takes its value alone, so that what an argument carries besides
// its value (an affinity, a collation) cannot matter there: an operand of arithmetic or of a
// CAST to a number, or an argument of a function that does not compare its arguments.
bool plain_place(const Tokens &t, size_t first, size_t last, const RoutineSet &routines) {
    size_t p = previous_significant(t, first), n = next_significant(t, last);
    while (p != npos && n < t.size() && t[p].is_punct("(") && t[n].is_punct(")") && !call_parenthesis(t, p)) {
        p = previous_significant(t, p);
        n = next_significant(t, n);
    }
    if (arithmetic_before(t, p) || (n < t.size() && arithmetic_operator(t[n])))
        return true;
    if (p == npos || n >= t.size())
        return false;
    const size_t before = previous_significant(t, p);
    if (t[p].is_punct("(") && before != npos && t[before].is("CAST") && t[n].is("AS"))
        return numeric_type(t, next_significant(t, n));
    if ((t[p].is_punct("(") || t[p].is_punct(",")) && (t[n].is_punct(",") || t[n].is_punct(")"))) {
        const size_t open = t[p].is_punct("(") ? p : unclosed_parenthesis(t, p);
        const size_t name = open == npos ? npos : previous_significant(t, open);
        if (name == npos || !is_call(t, name))
            return false;
        const std::string function = name_of(t[name]);
        if (routines.named(function)) // a routine takes its arguments as values
            return true;
        const Builtin *b = builtin(function, argument_count(t, name));
        return b && !b->collates;
    }
    return false;
}

void push(Tokens &out, TokenKind kind, std::string_view text) { out.push_back({kind, std::string(text)}); }

void open_wrap(Tokens &out) {
    push(out, TokenKind::Ident, wrapper);
    push(out, TokenKind::Punct, "(");
}

// Closes a wrapper of an argument, or of a call (call) written out.
void close_wrap(Tokens &out, bool call) {
    push(out, TokenKind::Punct, ",");
    push(out, TokenKind::Space, " ");
    push(out, TokenKind::Ident, call ? not_constant : "NULL");
    push(out, TokenKind::Punct, ")");
}

// The tokens a body written out with these arguments takes, each argument wrapped.
size_t written_size(const InlineBody &body, const std::vector<Tokens> &args) {
    constexpr size_t wrapping = 8;
    size_t n = body.tokens.size() + wrapping;
    for (size_t k = 0; k < args.size(); ++k)
        n += body.uses[k] * (args[k].size() + wrapping);
    return n;
}

// Replaces the wrapper of what is written out at out[first, end) by parentheses.
void unwrap(Tokens &out, size_t first, size_t end) {
    const auto from = out.begin() + static_cast<std::ptrdiff_t>(first);
    const auto last = out.begin() + static_cast<std::ptrdiff_t>(end);
    *from = {TokenKind::Punct, "("}; // in place of COALESCE
    out.erase(last - 4, last - 1);   // ", NULL..." before its ")"
    out.erase(from + 1);             // the "(" after COALESCE
}

class Writer {
public:
    // bare: where in the text to be copied a call stands as a bare result column
    Writer(RoutineSet &routines, bool in_body, std::vector<size_t> bare = {})
        : routines_(routines), in_body_(in_body), bare_(std::move(bare)) {}

    // Copies in[a, b) to out, writing out each call of an SQL function that can be.
    void copy(const Tokens &in, size_t a, size_t b, Tokens &out);

    int height = 0; // of the deepest body written out
    bool written_out = false;
    bool names_routine = false;

private:
    bool may_write_out(const RoutineSet::Callee &callee, const std::vector<Tokens> &args) const;
    void write_out(const InlineBody &body, const std::vector<Tokens> &args, Tokens &out) const;

    RoutineSet &routines_;
    bool in_body_; // arguments may hold the body's own ?k, which stand for arguments in turn
    std::vector<size_t> bare_;
    size_t grown_ = 0;
};

void Writer::copy(const Tokens &in, size_t a, size_t b, Tokens &out) {
    std::vector<Range> written; // in out
    for (size_t i = a; i < b;) {
        if (!is_call(in, i) || !routines_.named(name_of(in[i]))) {
            out.push_back(in[i++]);
            continue;
        }
        names_routine = true;
        const size_t open = next_significant(in, i), close = closing_parenthesis(in, open);
        if (close >= b) {
            out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i), in.begin() + static_cast<std::ptrdiff_t>(b));
            break;
        }
        const std::vector<Range> ranges = arguments(in, open, close);
        std::vector<Tokens> args(ranges.size());
        for (size_t k = 0; k < ranges.size(); ++k)
            copy(in, ranges[k].first, ranges[k].second, args[k]);
        const RoutineSet::Callee callee = routines_.callee(name_of(in[i]), args.size());
        const size_t start = out.size();
        if (may_write_out(callee, args) && grown_ + written_size(*callee.body, args) <= max_tokens) {
            write_out(*callee.body, args, out);
            grown_ += out.size() - start;
            if (std::binary_search(bare_.begin(), bare_.end(), i))
                unwrap(out, start, out.size());
            else
                written.push_back({start, out.size()});
            height = std::max(height, callee.body->height);
            written_out = true;
            i = close + 1;
            continue;
        }
        // the call stays, with its arguments written out
        out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i), in.begin() + static_cast<std::ptrdiff_t>(open) + 1);
        for (size_t k = 0; k < args.size(); ++k) {
            out.insert(out.end(), args[k].begin(), args[k].end());
            out.push_back(in[ranges[k].second]); // the comma, and the ")" after the last
        }
        if (args.empty())
            out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(open) + 1, in.begin() + static_cast<std::ptrdiff_t>(close) + 1);
        i = close + 1;
    }
    // Inside a body, which is written out or called whole, what is written out where its place
    // takes its value alone needs parentheses only. From the last, so that the places of the
    // others stay where they are.
    for (auto it = written.rbegin(); in_body_ && it != written.rend(); ++it)
        if (plain_place(out, it->first, it->second - 1, routines_))
            unwrap(out, it->first, it->second);
}

bool Writer::may_write_out(const RoutineSet::Callee &callee, const std::vector<Tokens> &args) const {
    if (!callee.body || (in_body_ && callee.body->height >= max_nesting))
        return false;
    for (size_t k = 0; k < args.size(); ++k)
        if (!pure(args[k], in_body_, routines_) || (callee.body->uses[k] == 0 && names_something(args[k])))
            return false;
    return true;
}

void Writer::write_out(const InlineBody &body, const std::vector<Tokens> &args, Tokens &out) const {
    open_wrap(out);
    for (size_t k = 0; k < body.tokens.size(); ++k) {
        const Token &t = body.tokens[k];
        if (t.kind != TokenKind::Param) {
            out.push_back(t);
            continue;
        }
        const Tokens &arg = args[marker_number(t) - 1];
        if (body.plain_place[k] || plain_value(arg)) {
            push(out, TokenKind::Punct, "(");
            out.insert(out.end(), arg.begin(), arg.end());
            push(out, TokenKind::Punct, ")");
        } else {
            open_wrap(out);
            out.insert(out.end(), arg.begin(), arg.end());
            close_wrap(out, false);
        }
    }
    close_wrap(out, true);
}

bool ends_result_columns(const Token &t) {
    return t.is_punct(",") || t.is_punct(")") || t.is_punct(";") ||
           one_of(t, {"FROM", "WHERE", "GROUP", "HAVING", "WINDOW", "ORDER", "LIMIT", "UNION", "INTERSECT", "EXCEPT"});
}

// The result columns of the SELECT at i: the first and last significant token of each.
std::vector<Range> result_columns(const Tokens &t, size_t i) {
    std::vector<Range> columns;
    size_t k = next_significant(t, i);
    if (k < t.size() && (t[k].is("DISTINCT") || t[k].is("ALL")))
        k = next_significant(t, k);
    size_t first = k, last = npos;
    int depth = 0, cases = 0;
    for (; k < t.size(); k = next_significant(t, k)) {
        if (depth == 0 && cases == 0 && ends_result_columns(t[k])) {
            if (last != npos)
                columns.push_back({first, last});
            if (!t[k].is_punct(","))
                return columns;
            first = next_significant(t, k);
            last = npos;
            continue;
        }
        if (t[k].is_punct("("))
            ++depth;
        else if (t[k].is_punct(")"))
            --depth;
        else if (t[k].is("CASE"))
            ++cases;
        else if (t[k].is("END"))
            --cases;
        last = k;
    }
    if (last != npos)
        columns.push_back({first, last});
    return columns;
}

bool operator_word(const Token &t) {
    return one_of(t, {"ALL", "AND", "AS", "BETWEEN", "BY", "CASE", "COLLATE", "DISTINCT", "ELSE", "ESCAPE", "GLOB",
                      "HAVING", "IN", "IS", "LIKE", "LIMIT", "MATCH", "NOT", "OFFSET", "ON", "OR", "OVER", "REGEXP",
                      "RETURN", "SELECT", "SET", "THEN", "VALUES", "WHEN", "WHERE"});
}

// Whether the column t[f..l] names itself: AS name, or a name after a complete operand.
bool has_alias(const Tokens &t, size_t f, size_t l) {
    if (f == l)
        return false;
    const Token &last = t[l], &before = t[previous_significant(t, l)];
    const bool name = last.kind == TokenKind::QuotedIdent || last.kind == TokenKind::String ||
                      (last.kind == TokenKind::Ident && !one_of(last, {"END", "NULL", "NOTNULL", "ISNULL", "TRUE", "FALSE"}));
    if (!name)
        return false;
    if (before.is("AS"))
        return true;
    return before.kind == TokenKind::Punct ? before.is_punct(")") : before.kind != TokenKind::Ident || !operator_word(before);
}

bool calls_sql_function(const Tokens &t, size_t f, size_t l, RoutineSet &routines) {
    for (size_t k = f; k <= l; ++k)
        if (is_call(t, k) && routines.callee(name_of(t[k]), argument_count(t, k)).kind == RoutineSet::Kind::sql)
            return true;
    return false;
}

// Whether a subquery has a result column that calls an SQL function and has no name of its
// own: the query around it may refer to the column by the name the call gives it.
bool subquery_names_call(const Tokens &t, RoutineSet &routines) {
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].is_punct("("))
            ++depth;
        else if (t[i].is_punct(")"))
            --depth;
        else if (depth > 0 && t[i].is("SELECT"))
            for (auto [f, l] : result_columns(t, i))
                if (calls_sql_function(t, f, l, routines) && !has_alias(t, f, l))
                    return true;
    }
    return false;
}

// The calls that stand alone as result columns of the statement's own query, without a name of
// their own, where nothing compares, sorts or groups its results: what is written out there
// reaches the caller as a value alone (described by the statement as written), so it needs no
// wrapper. Their first tokens, in order.
std::vector<size_t> bare_result_calls(const Tokens &t) {
    std::vector<size_t> starts;
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].is_punct("("))
            ++depth;
        else if (t[i].is_punct(")"))
            --depth;
        else if (depth == 0 && one_of(t[i], {"DISTINCT", "ORDER", "GROUP", "UNION", "INTERSECT", "EXCEPT"}))
            return {};
        else if (depth == 0 && t[i].is("SELECT"))
            for (auto [f, l] : result_columns(t, i))
                if (is_call(t, f) && closing_parenthesis(t, next_significant(t, f)) == l)
                    starts.push_back(f);
    }
    return starts;
}

// Whether calls in tokens may be written out at all: the wrapper is the engine's own, and the
// text is within the bounds of writing out.
bool may_write_out_in(const Tokens &t, const RoutineSet &routines) {
    if (t.size() > max_written_tokens || routines.named(wrapper) || routines.named("NULLIF") ||
        routines.named("CHANGES"))
        return false;
    int depth = 0;
    for (const Token &x : t)
        if (x.is_punct("(") && ++depth > max_written_depth)
            return false;
        else if (x.is_punct(")"))
            --depth;
    return true;
}

bool names_routine(const Tokens &t, const RoutineSet &routines) {
    for (size_t k = 0; k < t.size(); ++k)
        if (is_call(t, k) && routines.named(name_of(t[k])))
            return true;
    return false;
}

} // namespace

Expansion expand_statement(const std::vector<Token> &tokens, RoutineSet &routines) {
    size_t first = 0;
    while (first < tokens.size() && !tokens[first].significant())
        ++first;
    // what a definition stores is called as it is written
    const bool query = first < tokens.size() &&
                       one_of(tokens[first], {"SELECT", "WITH", "VALUES", "INSERT", "UPDATE", "DELETE", "REPLACE"});
    Expansion e;
    if (!query || !may_write_out_in(tokens, routines) || subquery_names_call(tokens, routines)) {
        e.names_routine = names_routine(tokens, routines);
        return e;
    }
    Writer w(routines, false, bare_result_calls(tokens));
    w.copy(tokens, 0, tokens.size(), e.tokens);
    e.written_out = w.written_out;
    e.names_routine = w.names_routine;
    return e;
}

std::vector<std::pair<std::string, size_t>> calls(const std::vector<Token> &tokens) {
    std::vector<std::pair<std::string, size_t>> out;
    for (size_t k = 0; k < tokens.size(); ++k)
        if (is_call(tokens, k))
            out.push_back({name_of(tokens[k]), argument_count(tokens, k)});
    return out;
}

InlineBody expand_body(const std::vector<Token> &body, size_t params, RoutineSet &routines, bool write_out) {
    InlineBody b;
    const bool within = may_write_out_in(body, routines);
    if (write_out && within) {
        Writer w(routines, true);
        w.copy(body, 0, body.size(), b.tokens);
        b.height = 1 + w.height;
    } else {
        b.tokens = body;
    }
    // only a pure body is written out, and only one within the bounds
    b.pure = within && pure(b.tokens, true, routines);
    b.uses.assign(params, 0);
    b.plain_place.assign(b.tokens.size(), false);
    for (size_t i = 0; i < b.tokens.size(); ++i)
        if (const size_t k = b.tokens[i].kind == TokenKind::Param ? marker_number(b.tokens[i]) : 0; k >= 1 && k <= params) {
            ++b.uses[k - 1];
            b.plain_place[i] = b.pure && plain_place(b.tokens, i, i, routines);
        }
    return b;
}

bool stands_alone(const std::vector<Token> &body, size_t params) {
    for (const Token &t : body) {
        // a marker of the body's own, beyond its parameters, is bound to no argument
        if (t.kind == TokenKind::Param && (marker_number(t) < 1 || marker_number(t) > params))
            return false;
        // A quoted name that is no parameter could name a column of the statement, and so could
        // TRUE and FALSE; the clock's registers are read anew by each statement.
        if (t.kind == TokenKind::QuotedIdent ||
            one_of(t, {"TRUE", "FALSE", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP"}))
            return false;
    }
    return true;
}


} // namespace zal
