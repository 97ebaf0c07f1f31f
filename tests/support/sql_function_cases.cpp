/*
 * Generates random SQL function cases and runs each one against two databases to compare the
 * results. Choices supplies every random decision, either drawn from a seed and recorded or
 * replayed from a list, so any case can be rebuilt. Generator first makes the functions (a few
 * mutually calling ones, or a long chain), then a statement that calls them, using Scope to limit
 * what each expression may name. FunctionComparison runs the case with the functions defined
 * DETERMINISTIC on one database and NOT DETERMINISTIC on the other, each inside a transaction that
 * is rolled back. The reporting functions then print any difference together with a script that
 * repeats it.
 */
#include "sql_function_cases.h"

#include "connection.h"
#include "instance.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <numeric>

namespace kestle_test {

// Drawing mode: each new choice is taken from the seeded engine and appended to made_, so the run
// can be replayed later.
Choices::Choices(uint64_t seed) : drawing_(true), random_(seed) {}

Choices::Choices(std::vector<uint32_t> given) : made_(std::move(given)) {}

// A range of one or zero returns 0 without using up a choice, so picks with a single option do not
// shift the later choices. Replayed values are reduced mod n, so any recorded value lands in range
// (7 with n = 5 gives 2). Past the end of made_, a value is drawn only in drawing mode; otherwise
// the result is 0.
size_t Choices::below(size_t n) {
    if (n <= 1)
        return 0;
    uint32_t v = 0;
    if (next_ < made_.size()) {
        v = static_cast<uint32_t>(made_[next_] % n);
    } else if (drawing_) {
        v = static_cast<uint32_t>(random_() % n);
        made_.push_back(v);
    }
    ++next_;
    return v;
}

// Draws below the sum of the weights and then walks down them. With {12, 1}, a draw of 0..11 gives
// 0 and a draw of 12 gives 1. A weight of 0 is never chosen, because v < 0 cannot hold. If all
// weights are zero the result is 0.
size_t Choices::weighted(std::initializer_list<unsigned> weights) {
    size_t v = below(std::accumulate(weights.begin(), weights.end(), size_t{0}));
    size_t index = 0;
    for (unsigned w : weights) {
        if (v < w)
            return index;
        v -= w;
        ++index;
    }
    return 0;
}

// With name F1, params "(X INTEGER)", returns INTEGER and body X, this gives "CREATE FUNCTION F1
// (X INTEGER) RETURNS INTEGER LANGUAGE SQL DETERMINISTIC RETURN X".
std::string SqlFunction::definition(bool deterministic) const {
    return "CREATE FUNCTION " + name + " " + params + " RETURNS " + returns + " LANGUAGE SQL " +
           (deterministic ? "" : "NOT ") + "DETERMINISTIC RETURN " + body;
}

const std::vector<std::string> &function_case_setup() {
    // Rows with NULLs, negatives, the integer limits (X's sum overflows), empty and
    // pattern-like strings, a column that compares without case, blobs and a text among them;
    // the first row is all nulls, zeros and empty values, so that a condition that picks rows
    // is false on it and true on later ones.
    static const std::vector<std::string> setup = {
        "CREATE TABLE T (ID INTEGER NOT NULL, A INTEGER, B VARCHAR(20), C DOUBLE, X BIGINT, "
        "N VARCHAR(10) COLLATE NOCASE, L BLOB(1K))",
        "CREATE INDEX T_A ON T (A)",
        "INSERT INTO T VALUES (0, NULL, '', 0.0, 0, '', X''), (2, 30, 'abc', 2.5, 7, 'abc', X'00FF'), "
        "(3, 10, 'ABC', -1.5, NULL, 'ABC', NULL), (4, 20, NULL, 1e300, 9223372036854775807, NULL, '15'), "
        "(5, -7, '%_x', NULL, -9223372036854775808, 'b', X'41'), (6, 2147483647, 'a%b', 3.0, -1, 'A%B', 15)",
        "CREATE TABLE U (ID INTEGER NOT NULL, A INTEGER, Y VARCHAR(10))",
        "INSERT INTO U VALUES (1, 10, 'x'), (2, 20, NULL), (3, NULL, 'abc'), (7, 30, 'Y'), (8, -2147483648, '%')",
        "CREATE TABLE S (K INTEGER, V BLOB)",
    };
    // The vector is built once and shared by every case and by FunctionComparison; S starts empty
    // and is filled only by generated inserts.
    return setup;
}

namespace {

// The names follow the order of the CREATE TABLE columns and become the names that a scope offers.
const char *const table_t_columns[] = {"ID", "A", "B", "C", "X", "N", "L"};
const char *const table_u_columns[] = {"ID", "A", "Y"};
// Ordering by every column makes the read-back of a changed table comparable row by row between
// the two databases.
const char *const content_of_t = "SELECT * FROM T ORDER BY ID, A, B, C, X, N, L";
const char *const content_of_s = "SELECT K, V, TYPEOF(V) FROM S ORDER BY K, V";

// Sub-selects that stand as a value wherever T's rows are in scope, and wherever nothing is:
// one value, several rows, none, the changed table itself, and ones that fail as they run or
// as they are prepared.
const std::vector<std::string> correlated_subqueries = {
    "(SELECT A FROM U WHERE U.ID = T.ID)", "(SELECT Y FROM U WHERE U.ID = T.ID)", "(SELECT MAX(X) FROM T AS I WHERE I.ID < T.ID)"};
const std::vector<std::string> plain_subqueries = {
    "(SELECT MAX(A) FROM U)", "(SELECT A FROM U)", "(SELECT A FROM U WHERE ID = 99)", "(SELECT COUNT(*) FROM T)",
    "(SELECT A FROM T WHERE ID = 2)", "(SELECT B FROM T WHERE ID = 3)", "(SELECT X FROM T WHERE ID = 4)",
    "(SELECT L FROM T WHERE ID = 2)", "(SELECT ABS(X) FROM T WHERE ID = 5)", "(SELECT 'x' LIKE 'x' ESCAPE 'ab')",
    "(SELECT 1 FROM NOSUCH)"};
// Sub-selects of the table a change changes, of rows that the change reaches first: each call
// must see the rows as the statement found them.
const std::vector<std::string> changed_subqueries = {"(SELECT A FROM T WHERE ID = 0)", "(SELECT SUM(A) FROM T)",
                                                     "(SELECT B FROM T WHERE ID = 0)", "(SELECT COUNT(*) FROM T WHERE A > 15)",
                                                     "(SELECT C FROM T WHERE ID = 0)"};
// These are offered only through aggregate_scope, which is used for HAVING and for calls whose
// arguments aggregate.
const std::vector<std::string> aggregates = {"COUNT(*)", "SUM(X)", "SUM(A)", "MAX(B)", "MIN(A)",
                                             "AVG(C)",   "COUNT(N)", "TOTAL(C)", "MAX(L)", "MIN(N)"};

// What an expression may name and use where it stands.
struct Scope {
    std::vector<std::string> names;      // columns of the statement, or a body's parameters
    std::vector<std::string> aggregates; // where the place aggregates
    std::vector<std::string> subqueries;
    // callable is a count: with callable 2, only F1 and F2 may be called, which keeps a body from
    // calling functions defined after it.
    size_t callable = 0; // functions 0 .. callable - 1 may be called
    // Inside a body there are no table columns, so arguments are plain expressions and sub-selects
    // read only U.
    bool body = false;
};

// Takes a by value, so neither operand is changed.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

template <size_t N>
std::vector<std::string> names_of(const char *const (&names)[N], const std::string &prefix = "") {
    std::vector<std::string> out;
    for (const char *n : names)
        out.push_back(prefix + n);
    return out;
}

// The parts in their order. The generator makes its choices in the order of the text it
// writes, so that a seed makes the same case whichever compiler built it: the elements of a
// braced list are evaluated in order, the operands of + are not.
std::string cat(std::initializer_list<std::string> parts) {
    std::string s;
    for (const std::string &p : parts)
        s += p;
    return s;
}

std::string joined(const std::vector<std::string> &parts) {
    std::string s;
    for (const std::string &p : parts)
        s += (s.empty() ? "" : ", ") + p;
    return s;
}

class Generator {
public:
    // A Generator holds state for one case only: functions_ and params_ grow together, so index k
    // of one belongs with index k of the other.
    explicit Generator(Choices &c) : c_(c) {}
    FunctionCase make();

private:
    std::string pick(std::initializer_list<const char *> options) { return options.begin()[c_.below(options.size())]; }
    // Each pick uses one choice, or none when there is a single option.
    std::string pick(const std::vector<std::string> &options) { return options[c_.below(options.size())]; }

    void functions();
    void chain();
    std::string body(size_t index, const std::vector<std::string> &params);
    std::string statement(FunctionCase &k);

    std::string literal();
    std::string leaf(const Scope &s);
    std::string expr(const Scope &s, int room);
    std::string condition(const Scope &s, int room) { return condition_on(call(s, room), s); }
    std::string condition_on(const std::string &call, const Scope &s);
    std::string call(const Scope &s, int room);
    std::string changing_call();
    std::string constant_call();
    std::string argument(const Scope &s, const std::string &param, int room);

    Scope table_scope() const { return {names_of(table_t_columns), {}, plain_subqueries + correlated_subqueries, all()}; }
    Scope u_scope() const { return {names_of(table_u_columns), {}, plain_subqueries, all()}; }
    Scope join_scope() const {
        return {names_of(table_t_columns, "T.") + names_of(table_u_columns, "U."), {}, plain_subqueries + correlated_subqueries, all()};
    }
    Scope constant_scope() const { return {{}, {}, plain_subqueries, all()}; }
    Scope aggregate_scope(std::vector<std::string> keys) const { return {std::move(keys), aggregates, plain_subqueries, all()}; }
    size_t all() const { return functions_.size(); }

    Choices &c_;
    std::vector<SqlFunction> functions_;
    std::vector<std::vector<std::string>> params_; // each function's parameter names
};

FunctionCase Generator::make() {
    // Ordinary functions are made 12 times in 13 and a chain once in 13; the statement is drawn
    // only after all the functions exist.
    if (c_.weighted({12, 1}) == 0)
        functions();
    else
        chain();
    FunctionCase k;
    // The statement receives the case so that statements which change a table can set the query
    // that reads it back.
    k.statement = statement(k);
    k.functions = functions_;
    return k;
}

// A few functions, each calling any before it.
void Generator::functions() {
    // weighted returns 0..3, so a case has one to four functions.
    const size_t count = 1 + c_.weighted({5, 4, 2, 1});
    const char *const param_names[] = {"X", "Y", "A", "B", "ID", "N", "P", "C", "Z", "V"};
    const char *const types[] = {"INTEGER", "BIGINT", "DOUBLE", "VARCHAR(20)", "SMALLINT", "DECIMAL(9,2)", "CHAR(5)", "BLOB(1K)"};
    for (size_t k = 0; k < count; ++k) {
        const size_t n = c_.weighted({6, 1, 5, 2}); // parameters: 1, none, 2, 3
        // The index maps to a count as 0 → 1, 1 → 0, 2 → 2 and 3 → 3.
        const size_t params = n == 0 ? 1 : n == 1 ? 0 : n;
        std::vector<std::string> names, declared, unused(std::begin(param_names), std::end(param_names));
        for (size_t i = 0; i < params; ++i) {
            const auto name = unused.begin() + static_cast<std::ptrdiff_t>(c_.below(unused.size()));
            names.push_back(*name);
            declared.push_back(*name + " " + types[c_.below(std::size(types))]);
            // Removing each chosen name keeps the parameter names of one function distinct.
            unused.erase(name);
        }
        params_.push_back(names);
        // The body is added after the function is pushed, so a recursive body can read its own
        // name from functions_[k].
        functions_.push_back({"F" + std::to_string(k + 1), "(" + joined(declared) + ")", types[c_.below(std::size(types))], ""});
        functions_.back().body = body(k, names);
    }
}

std::string Generator::body(size_t index, const std::vector<std::string> &params) {
    // callable = index lets the body call only the functions before it.
    Scope s{params, {}, {}, index, true};
    // Choice 0 is a plain expression, 1 a branch-only parameter (weight 5 with several parameters,
    // otherwise 1), and 2 recursion; a function without parameters always takes 0.
    switch (params.empty() ? 0 : c_.weighted({12, params.size() > 1 ? 5u : 1u, 1})) {
    case 0:
        return expr(s, 1 + static_cast<int>(c_.below(3)));
    case 1: {
        // a parameter used only in a branch that the others choose
        Scope others = s;
        others.names.erase(others.names.begin());
        // With a single parameter, the branch condition still needs a name, so the parameter is
        // kept.
        if (others.names.empty())
            others.names.push_back(params[0]);
        // Two times in three the condition is a simple comparison on another parameter; otherwise
        // it is a small expression.
        const std::string condition = c_.below(3) ? cat({pick(others.names), pick({" = ", " > ", " <> "}), pick({"0", "1", "15"})})
                                                  : expr(others, 1);
        return "CASE WHEN " + condition + " THEN " + params[0] + " ELSE " + expr(others, 1) + " END";
    }
    default:
        break;
    }
    // one that calls itself, down to 0 or to the limit of its nesting
    const std::string &p = params[0];
    // Only the first parameter counts down. For F1(X) called with 3, the body runs F1(2), F1(1)
    // and F1(0); the base expression then has 3 added to it on the way back.
    std::vector<std::string> args = {p + " - 1"};
    args.insert(args.end(), params.begin() + 1, params.end());
    return "CASE WHEN " + p + " <= 0 THEN " + expr(s, 1) + " ELSE " + functions_[index].name + "(" + joined(args) +
           ") + 1 END";
}

// Functions each calling the one before it, once or twice, and deeper than a statement holds
// them written out.
void Generator::chain() {
    const bool doubling = c_.weighted({3, 1}) == 1;
    // A doubling chain has 2..9 functions and a plain one 2..39, since each doubling link
    // multiplies the work.
    const size_t count = 2 + c_.below(doubling ? 8 : 38);
    // Index 1, with weight 1, selects DOUBLE, so INTEGER is used three times in four.
    const char *const type = c_.weighted({3, 1}) ? "DOUBLE" : "INTEGER";
    for (size_t k = 0; k < count; ++k) {
        params_.push_back({"X"});
        std::string body;
        if (k == 0) {
            // The first link calls nothing (callable 0), so its body uses only X.
            body = expr({{"X"}, {}, {}, 0, true}, 1);
            // a doubling chain applies the first body to its own value thousands of times: a
            // text that grows each time (HEX, ||) is kept short, or it would fill the memory
            if (doubling)
                body = "SUBSTR(" + body + ", 1, 40)";
        } else {
            body = doubling ? pick({"F(F(X))", "F(X) + F(X)", "COALESCE(F(F(X)), X)"})
                            : pick({"ABS(F(X)) + 1", "F(X) + 1", "F(X)", "COALESCE(F(X), 0) - X",
                                    "CASE WHEN X > 0 THEN F(X) ELSE -1 END", "F(X + 1)"});
            // Only the "F" of each "F(" is replaced: with the previous function F2, "F(F(X))"
            // becomes "F2(F2(X))". The loop ends because "F2(" no longer contains "F(".
            for (size_t at; (at = body.find("F(")) != std::string::npos;)
                body.replace(at, 1, functions_[k - 1].name);
        }
        functions_.push_back({"F" + std::to_string(k + 1), std::string("(X ") + type + ")", type, body});
    }
}

std::string Generator::literal() {
    return pick({"1", "0", "NULL", "2", "-1", "15", "'abc'", "''", "2147483647", "-2147483648", "9223372036854775807",
                 "-9223372036854775808", "1.5", "-0.5", "1e300", "'a%b'", "'%'", "'_'", "'ABC'", "'07'", "X'00FF'",
                 "X''", "'x''y'", "-1e300", "'15'"});
}

std::string Generator::leaf(const Scope &s) {
    // A scope with no names gives the name weight 0, so only literals can be picked.
    if (c_.weighted({2, s.names.empty() ? 0u : 3u}) == 0)
        return literal();
    return pick(s.names);
}

std::string Generator::expr(const Scope &s, int room) {
    // room bounds the depth: each nested e() gets room - 1, and at 0 a leaf is returned.
    if (room <= 0)
        return leaf(s);
    const int r = room - 1;
    auto e = [&] { return expr(s, r); };
    // The kinds are turned off by zero weights where they make no sense: calls when nothing is
    // callable, sub-selects outside a body when none are offered, and aggregates outside an
    // aggregate scope.
    switch (c_.weighted({6, 3, 2, 2, 2, 3, 1, 1, 2, s.callable ? 3u : 0u, 2, 1, s.body || !s.subqueries.empty() ? 1u : 0u,
                         s.aggregates.empty() ? 0u : 2u, 1})) {
    case 0:
        return leaf(s);
    case 1:
        return cat({"(", e(), pick({" + ", " - ", " * ", " / ", " % "}), e(), ")"});
    case 2:
        return cat({"(", e(), pick({" = ", " <> ", " < ", " <= ", " > ", " >= "}), e(), ")"});
    case 3: {
        // A simple CASE compares its operand with literals; a searched CASE takes whole
        // expressions as its conditions.
        const bool simple = c_.below(2);
        std::string text = simple ? "CASE " + e() : "CASE";
        for (size_t n = 1 + c_.below(2); n-- > 0;)
            text += cat({" WHEN ", simple ? literal() : e(), " THEN ", e()});
        if (c_.below(2))
            text += " ELSE " + e();
        return text + " END";
    }
    case 4:
        switch (c_.below(4)) {
        case 0:
            return cat({"COALESCE(", e(), ", ", e(), c_.below(2) ? ", " + e() : "", ")"});
        case 1:
            return cat({"IFNULL(", e(), ", ", e(), ")"});
        case 2:
            return cat({"NULLIF(", e(), ", ", e(), ")"});
        default:
            return cat({"VALUE(", e(), ", ", e(), ")"});
        }
    case 5:
        switch (c_.below(12)) {
        case 0:
            return cat({"(", e(), " || ", e(), ")"});
        case 1:
            return cat({"SUBSTR(", e(), ", ", e(), c_.below(2) ? ", " + e() : "", ")"});
        case 2:
            return cat({pick({"UPPER(", "LOWER(", "UCASE(", "LCASE(", "TRIM(", "RTRIM("}), e(), ")"});
        case 3:
            // With a single draw, + is as good as cat, since no order of choices is at stake.
            return "LENGTH(" + e() + ")";
        case 4:
            return cat({"REPLACE(", e(), ", ", e(), ", ", e(), ")"});
        case 5:
            return cat({"INSTR(", e(), ", ", e(), ")"});
        case 6:
            return "HEX(" + e() + ")";
        case 7:
            return cat({"CONCAT(", e(), ", ", e(), ")"});
        case 8:
            return "CHAR(" + e() + ")";
        case 9:
            return "TYPEOF(" + e() + ")";
        case 10:
            return cat({"(", e(), " CONCAT ", e(), ")"});
        default:
            return cat({"LTRIM(", e(), ", ", e(), ")"});
        }
    case 6:
        return cat({"CAST(", e(), " AS ", pick({"INTEGER", "VARCHAR(10)", "DOUBLE", "BIGINT", "CHAR(3)", "DECIMAL(5,2)", "SMALLINT"}), ")"});
    case 7: {
        // NOT LIKE is used one time in four, and the pattern is an expression half the time.
        std::string text = cat({"(", e(), c_.below(4) == 1 ? " NOT LIKE " : " LIKE ",
                                c_.below(2) ? e() : pick({"'a%'", "'%b%'", "'_'", "'A%'", "'a!%b'", "'%'", "'1_'"})});
        // There is no ESCAPE 3/7 of the time, '!' 2/7, a text that is not one character 1/7, and
        // an expression 1/7.
        switch (c_.weighted({3, 2, 1, 1})) {
        case 1:
            text += " ESCAPE '!'";
            break;
        case 2:
            text += " ESCAPE " + pick({"'ab'", "''", "NULL"}); // no single character: fails
            break;
        case 3:
            text += " ESCAPE " + e();
            break;
        default:
            break;
        }
        return text + ")";
    }
    case 8: {
        // builtins that fail on some values: half the time given one
        const std::string f = pick({"ABS", "INT", "INTEGER", "DECIMAL", "DEC", "DOUBLE"});
        // If f is not ABS, this is the third pick made in this case.
        const std::string arg = c_.below(2) ? e()
                                : f == "ABS" ? "-9223372036854775808"
                                             : pick({"1e300", "-1e300", "9.3e18", "'abc'"});
        // DEC alone may also get a precision and a scale, half the time.
        return f + "(" + arg + (f == "DEC" && c_.below(2) ? ", 9, 2" : "") + ")";
    }
    case 9:
        return call(s, r);
    case 10:
        switch (c_.below(8)) {
        case 0:
            return cat({"(", e(), " AND ", e(), ")"});
        case 1:
            return cat({"(", e(), " OR ", e(), ")"});
        case 2:
            return "(NOT " + e() + ")";
        case 3:
            return cat({"(", e(), c_.below(2) ? " IS NULL)" : " IS NOT NULL)"});
        case 4:
            return cat({"(", e(), c_.below(2) ? " BETWEEN " : " NOT BETWEEN ", e(), " AND ", e(), ")"});
        case 5:
            return cat({"(", e(), " IN (", e(), ", ", literal(), ", ", literal(), "))"});
        case 6:
            return cat({"(", e(), c_.below(2) ? " IS " : " IS NOT ", e(), ")"});
        default:
            return cat({"(", e(), " NOT IN (", literal(), ", ", e(), "))"});
        }
    case 11:
        return cat({"(", pick({"- ", "+ ", "- - "}), e(), ")"}); // a blank keeps "- -1" from being a comment
    case 12:
        if (s.body)
            // of a table that no statement changes: a body that reads what its statement
            // changes gives other values when it runs again, and DETERMINISTIC would be untrue
            return cat({pick({"(SELECT COUNT(*) FROM U WHERE A < ", "(SELECT MAX(Y) FROM U WHERE ID <> "}), e(), ")"});
        // Outside a body the sub-select comes from the scope's list, which can include ones that
        // fail or that read the changed table.
        return pick(s.subqueries);
    case 13:
        return pick(s.aggregates);
    default:
        switch (c_.below(3)) {
        case 0:
            return cat({pick({"MAX(", "MIN("}), e(), ", ", e(), ")"});
        case 1:
            return "ROUND(" + e() + ")";
        default:
            return cat({"ROUND(", e(), ", ", pick({"1", "2", "-1"}), ")"});
        }
    }
}

// A predicate on a call.
std::string Generator::condition_on(const std::string &c, const Scope &s) {
    // Forms 5, 6, 9 and 10 draw a further small expression beside the call.
    switch (c_.below(11)) {
    case 0:
        return c;
    case 1:
        return c + " > 15";
    case 2:
        return c + " IS NULL";
    case 3:
        return c + " IS NOT NULL";
    case 4:
        return "NOT " + c;
    case 5:
        return c + " = " + expr(s, 1);
    case 6:
        return expr(s, 1) + " < " + c;
    case 7:
        return c + " LIKE 'a%'";
    case 8:
        return c + " BETWEEN 1 AND 20";
    case 9:
        return "(" + c + " > 0 OR " + expr(s, 1) + ")";
    default:
        return "(" + expr(s, 1) + " AND " + c + ")";
    }
}

// A call of a generated function; the last made is the simplest choice, as it reaches the most.
std::string Generator::call(const Scope &s, int room) {
    if (s.callable == 0)
        return leaf(s);
    // A draw of 0 gives the newest function: with callable 3, 0 picks F3 and 2 picks F1.
    const size_t f = s.callable - 1 - c_.below(s.callable);
    std::vector<std::string> args;
    for (const std::string &p : params_[f])
        args.push_back(argument(s, p, room));
    // Thirty times in 32 the arity is right; once the last argument is dropped, and once a literal
    // is added.
    switch (c_.weighted({30, 1, 1})) { // a call with too few or too many arguments
    case 1:
        if (!args.empty())
            args.pop_back();
        break;
    case 2:
        args.push_back(literal());
        break;
    default:
        break;
    }
    return functions_[f].name + "(" + joined(args) + ")";
}

// A call in a change of T: its first argument most often reads rows that the change changes
// first, the others most often are columns, so that a parameter that the body uses for some
// rows only meets a sub-select whose rows the change has changed under it.
std::string Generator::changing_call() {
    const Scope t = table_scope();
    // Every function may be called here, again newest first.
    const size_t f = all() - 1 - c_.below(all());
    std::vector<std::string> args;
    for (size_t i = 0; i < params_[f].size(); ++i)
        args.push_back(c_.below(3) == 0 ? argument(t, params_[f][i], 1) : i == 0 ? pick(changed_subqueries) : pick(t.names));
    return functions_[f].name + "(" + joined(args) + ")";
}

// A call whose arguments are small integer constants: ORDER BY F(2) names no column.
std::string Generator::constant_call() {
    // The arguments are small integers so that the call sits where a bare integer would be read as
    // a column position.
    const size_t f = all() - 1 - c_.below(all());
    std::vector<std::string> args;
    for (size_t i = 0; i < params_[f].size(); ++i)
        args.push_back(pick({"1", "2", "3", "0"}));
    return functions_[f].name + "(" + joined(args) + ")";
}

std::string Generator::argument(const Scope &s, const std::string &param, int room) {
    // A body has no columns to match, so the parameter name is not looked up.
    if (s.body)
        return expr(s, room);
    // a column named like the parameter, as it stands in the scope
    std::string named;
    // The last match wins: for parameter ID in the join scope, T.ID matches and then U.ID, so U.ID
    // is used.
    for (const std::string &n : s.names)
        if (n == param || (n.size() > param.size() && n.ends_with("." + param)))
            named = n;
    // The options are an expression (8), the matching column (3), a sub-select (2), an unknown
    // name (1), an argument that fails (1), a literal (2), and a nested call (2) when room is
    // left. Option 0 falls to default.
    switch (c_.weighted({8, named.empty() ? 0u : 3u, s.subqueries.empty() ? 0u : 2u, 1, 1, 2, room > 0 ? 2u : 0u})) {
    case 1:
        return named;
    case 2:
        return pick(s.subqueries);
    case 3:
        return "NOSUCH";
    case 4:
        return pick({"ABS(-9223372036854775808)", "INT(1e300)", "('a' LIKE 'a' ESCAPE 'xy')"});
    case 5:
        return literal();
    case 6:
        // room > 0 here, so the nested call gets at least 0.
        return call(s, room - 1);
    default:
        return expr(s, room);
    }
}

std::string quoted(const std::string &name) {
    // Inner double quotes are doubled, so the call text F1('a') becomes "F1('a')" with the quotes
    // around it.
    std::string q = "\"";
    for (char ch : name)
        q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    return q + "\"";
}

// A statement that calls the functions somewhere; every query orders its rows completely, so
// that the engine leaves no order open that two plans could settle differently.
std::string Generator::statement(FunctionCase &k) {
    const Scope t = table_scope();
    // The room of 0..2 is drawn inside the lambda, just before the call's own choices.
    auto c = [&](const Scope &s) { return call(s, static_cast<int>(c_.below(3))); };
    // Nineteen forms of statement; every form that returns several rows orders them fully, with ID
    // or a column position as the last key.
    switch (c_.weighted({4, 4, 3, 3, 2, 2, 2, 2, 2, 3, 2, 1, 3, 2, 2, 2, 2, 1, 1})) {
    case 0: // the select list
        return cat({"SELECT ID, ", c(t), c_.below(3) == 1 ? ", " + expr(t, 2) + " AS E" : "", " FROM T ORDER BY ID"});
    case 1:
        return "SELECT ID FROM T WHERE " + condition(t, static_cast<int>(c_.below(3))) + " ORDER BY ID";
    case 2:
        // The trailing ID breaks ties between equal keys.
        return cat({"SELECT ID, A FROM T ORDER BY ", c_.below(2) ? c(t) : constant_call(), c_.below(2) ? " DESC" : "", ", ID"});
    case 3: {
        const std::string key = c_.below(2) ? c(t) : constant_call();
        switch (c_.below(3)) {
        case 0:
            return "SELECT COUNT(*), MIN(ID) FROM T GROUP BY " + key + " ORDER BY MIN(ID)";
        case 1:
            return "SELECT " + key + ", COUNT(*), MIN(ID) FROM T GROUP BY " + key + " ORDER BY MIN(ID)";
        default:
            // GROUP BY F(1) groups by no column; the columns show only through aggregates
            return "SELECT N, M FROM (SELECT ID, A, COUNT(*) AS N, MIN(ID) AS M FROM T GROUP BY " + key + ") ORDER BY M";
        }
    }
    case 4: {
        const std::string key = pick({"A", "ID % 2", "ID > 100", "N"});
        // Only the one-letter keys A and N are columns that HAVING may name; the other keys give
        // the condition no names at all.
        const Scope s = aggregate_scope(key.size() == 1 ? std::vector<std::string>{key} : std::vector<std::string>{});
        return "SELECT MIN(ID), COUNT(*) FROM T GROUP BY " + key + " HAVING " + condition(s, 1) + " ORDER BY MIN(ID)";
    }
    case 5:
        return "SELECT DISTINCT " + c(t) + " FROM T ORDER BY 1";
    case 6:
        switch (c_.below(3)) {
        case 0:
            return "SELECT ID FROM T WHERE " + c(t) + " IN (1, 10, 'abc', NULL, 30, 2.5) ORDER BY ID";
        case 1:
            return cat({"SELECT ID FROM T WHERE A IN (", c(t), ", ", expr(t, 1), ") ORDER BY ID"});
        default:
            return cat({"SELECT ID FROM T WHERE ", c(t), c_.below(2) ? " NOT" : "", " IN (SELECT A FROM U) ORDER BY ID"});
        }
    case 7: {
        const Scope j = join_scope();
        switch (c_.below(3)) {
        case 0:
            return "SELECT T.ID, U.ID FROM T JOIN U ON " + condition(j, 1) + " ORDER BY 1, 2";
        case 1:
            return "SELECT T.ID, U.ID, " + c(j) + " FROM T LEFT JOIN U ON T.ID = U.ID ORDER BY 1, 2";
        default:
            return "SELECT T.ID, U.ID FROM T LEFT JOIN U ON " + condition(j, 1) + " ORDER BY 1, 2";
        }
    }
    case 8:
        return cat({"SELECT ", c(t), " FROM T UNION", c_.below(2) ? " ALL" : "", " SELECT ", c(u_scope()), " FROM U ORDER BY 1"});
    case 9: {
        if (c_.below(3) == 2) // an aggregate as an argument
            return "SELECT " + c(aggregate_scope({})) + " FROM T";
        std::string text = "SELECT ";
        for (size_t n = 1 + c_.below(2); n-- > 0;)
            text += cat({pick({"COUNT(", "SUM(", "MAX(", "MIN(", "AVG(", "TOTAL(", "COUNT(DISTINCT "}), c(t), ")", n ? ", " : ""});
        return text + " FROM T";
    }
    case 10:
        if (c_.below(2)) {
            // Setting content makes run read the changed table back after the statement.
            k.content = content_of_s;
            return cat({"INSERT INTO S (K, V) SELECT ID, ", c(t), " FROM T", c_.below(2) ? " WHERE " + condition(t, 1) : ""});
        }
        k.content = content_of_t;
        // Adding 100 to the IDs keeps the inserted rows apart from T's existing IDs 0..6.
        return cat({"INSERT INTO T (ID, A, B) SELECT ID + 100, ", c(u_scope()), ", ", c(u_scope()), " FROM U"});
    case 11:
        k.content = content_of_s;
        return cat({"INSERT INTO S VALUES (1, ", c(constant_scope()), "), (2, ", c(constant_scope()), ")"});
    case 12:
        k.content = content_of_t;
        // UPDATE and DELETE change T, so their calls go through changing_call to meet the rows as
        // the statement found them.
        if (c_.below(2))
            return cat({"UPDATE T SET B = ", changing_call(), ", C = ", changing_call()});
        return cat({"UPDATE T SET A = ", changing_call(), c_.below(2) ? " WHERE " + expr(t, 1) : ""});
    case 13:
        k.content = content_of_t;
        return "DELETE FROM T WHERE " + condition_on(changing_call(), t);
    case 14:
        if (c_.below(2))
            return cat({"VALUES (", c(constant_scope()), ", ", c(constant_scope()), ")"});
        return cat({"VALUES ", c(constant_scope()), c_.below(2) ? ", " + c(constant_scope()) : ""});
    case 15: {
        const std::string v = c(t);
        switch (c_.below(3)) {
        case 0:
            return "SELECT * FROM (SELECT ID, " + v + " FROM T) AS Q ORDER BY ID";
        case 1:
            return "SELECT Q.ID, Q.V FROM (SELECT ID, " + v + " AS V FROM T) AS Q WHERE Q.V > 10 ORDER BY 1";
        default:
            return "WITH Q (ID, V) AS (SELECT ID, " + v + " FROM T) SELECT ID, V FROM Q WHERE V IS NOT NULL ORDER BY ID";
        }
    }
    case 16: {
        // the name the engine gives a result column, referred to in quotes: a string to the
        // statement itself, a column to one around it
        const std::string v = c(t), name = quoted(v);
        switch (c_.below(3)) {
        case 0:
            return "SELECT ID, " + v + " FROM T WHERE " + name + " > 15 ORDER BY ID";
        case 1:
            return "SELECT ID, " + v + " FROM T ORDER BY " + name + ", ID";
        default:
            return "SELECT * FROM (SELECT ID, " + v + " FROM T) WHERE " + name + " > 15 ORDER BY ID";
        }
    }
    case 17:
        if (c_.below(2))
            return "SELECT ID, (SELECT " + c(join_scope()) + " FROM U WHERE U.ID = T.ID) FROM T ORDER BY ID";
        return "SELECT ID FROM T WHERE EXISTS (SELECT 1 FROM U WHERE " + condition(join_scope(), 1) + ") ORDER BY ID";
    default:
        // The call of a limit must be constant, so it draws from constant_scope.
        return "SELECT ID FROM T ORDER BY ID LIMIT " + c(constant_scope());
    }
}

bool same_result(const Result &a, const Result &b) {
    // Every field counts, including the message text, so the two sides must fail in the same
    // words.
    return a.rc == b.rc && a.sqlcode == b.sqlcode && a.sqlstate == b.sqlstate && a.message == b.message &&
           a.columns == b.columns && a.types == b.types && a.rows == b.rows && a.row_count == b.row_count;
}

std::string describe(const Result &r) {
    std::string s = "SQLCODE " + std::to_string(r.sqlcode);
    // The error part is shown only for a nonzero SQLCODE.
    if (r.sqlcode)
        s += ", SQLSTATE " + r.sqlstate + ": " + r.message;
    s += "\n";
    if (!r.columns.empty()) {
        std::vector<std::string> columns;
        for (size_t i = 0; i < r.columns.size(); ++i)
            columns.push_back(r.columns[i] + " " + r.types[i]);
        s += "    columns: " + joined(columns) + "\n";
        for (const auto &row : r.rows) {
            std::string line;
            for (const std::string &v : row)
                line += (line.empty() ? "" : " | ") + v;
            s += "    " + line + "\n";
        }
    }
    // A negative row_count is taken to mean the statement reported no count, so it is left out.
    if (r.row_count >= 0)
        s += "    rows changed: " + std::to_string(r.row_count) + "\n";
    return s;
}

} // namespace

// A fresh Generator per case starts with no functions.
FunctionCase generate_function_case(Choices &choices) { return Generator(choices).make(); }

// Setup, then the DETERMINISTIC definitions, then the statement and the read-back query, each
// ending in ";\n", ready for a script runner.
std::string reproduction(const FunctionCase &c, const std::vector<std::string> &setup) {
    std::string script;
    for (const std::string &s : setup)
        script += s + ";\n";
    for (const SqlFunction &f : c.functions)
        script += f.definition(true) + ";\n";
    script += c.statement + ";\n";
    if (!c.content.empty())
        script += c.content + ";\n";
    return script;
}

bool CaseOutcome::operator==(const CaseOutcome &o) const {
    // Failed definitions are compared as their combined messages.
    return definitions == o.definitions && same_result(result, o.result) && same_result(content, o.content);
}

std::string describe(const CaseOutcome &o) {
    std::string s = o.definitions.empty() ? "" : "  definitions failed: " + o.definitions + "\n";
    s += "  " + describe(o.result);
    // The read-back is shown only when it returned columns or failed.
    if (!o.content.columns.empty() || o.content.sqlcode)
        s += "  the table afterwards: " + describe(o.content);
    return s;
}

FunctionComparison::FunctionComparison(const std::vector<std::string> &setup) {
    // Each database is created fresh, with its -wal and -shm files removed first so that no
    // earlier run leaves rows behind. Any failure sets error_ and stops construction, so the
    // second side may be left unopened.
    for (auto [side, database] : {std::pair{&written_, "DIFF_WRITTEN"}, std::pair{&called_, "DIFF_CALLED"}}) {
        const std::filesystem::path file = zal::database_path(database);
        std::error_code ec;
        for (const char *suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(file.string() + suffix, ec);
        zal::Diagnostic error;
        if (!zal::Connection::create(file.string(), database, "", error)) {
            error_ = error.text;
            return;
        }
        if (!open(*side, database))
            return;
        for (const std::string &s : setup)
            if (const Result r = run_statement(side->henv, side->hdbc, s); !r.ok()) {
                error_ = s + ": " + r.message;
                return;
            }
    }
}

FunctionComparison::~FunctionComparison() {
    for (Side *side : {&written_, &called_}) {
        // Only the handles that were allocated are freed, the connection before its environment.
        if (side->hdbc) {
            SQLDisconnect(side->hdbc);
            SQLFreeConnect(side->hdbc);
        }
        if (side->henv)
            SQLFreeEnv(side->henv);
    }
}

bool FunctionComparison::open(Side &side, const std::string &database) {
    SQLAllocEnv(&side.henv);
    SQLAllocConnect(side.henv, &side.hdbc);
    // The empty user and password texts are passed with SQL_NTS; only SQL_SUCCESS counts as
    // connected.
    const SQLRETURN rc = SQLConnect(side.hdbc, (SQLCHAR *)database.c_str(), SQL_NTS, (SQLCHAR *)"", SQL_NTS,
                                    (SQLCHAR *)"", SQL_NTS);
    if (rc != SQL_SUCCESS)
        error_ = database + ": " + diagnostic(rc, side.henv, side.hdbc, 0).message;
    return rc == SQL_SUCCESS;
}

// If BEGIN fails, the outcome is left empty and the failure goes to harness. A failed definition
// is recorded but does not stop the statement from running, so both sides are compared even then.
CaseOutcome FunctionComparison::run(Side &side, const FunctionCase &c, bool deterministic, std::string &harness) {
    CaseOutcome o;
    auto step = [&](const std::string &sql) {
        const Result r = run_statement(side.henv, side.hdbc, sql);
        if (!r.ok())
            harness += sql + ": " + r.message + "\n";
        return r.ok();
    };
    if (!step("BEGIN"))
        return o;
    for (const SqlFunction &f : c.functions)
        if (const Result r = run_statement(side.henv, side.hdbc, f.definition(deterministic)); !r.ok())
            o.definitions += f.name + ": " + r.message + "\n";
    o.result = run_statement(side.henv, side.hdbc, c.statement);
    if (!c.content.empty())
        o.content = run_statement(side.henv, side.hdbc, c.content);
    // a rollback writes nothing, where a savepoint rolled back and released would commit
    step("ROLLBACK");
    return o;
}

FunctionComparison::Outcomes FunctionComparison::compare(const FunctionCase &c) {
    Outcomes o;
    // The same case runs on both sides, DETERMINISTIC first; each run rolls back, so the second
    // sees the setup unchanged.
    o.written = run(written_, c, true, o.harness);
    o.called = run(called_, c, false, o.harness);
    return o;
}

std::string difference_report(const std::string &origin, const FunctionCase &c, const FunctionComparison::Outcomes &o,
                              const std::vector<std::string> &setup) {
    // Definitions are printed in their DETERMINISTIC form; the called side differs only by NOT.
    std::string s = origin + "\nfunctions (DETERMINISTIC, written out; NOT DETERMINISTIC, called):\n";
    for (const SqlFunction &f : c.functions)
        s += "  " + f.definition(true) + "\n";
    s += "statement:\n  " + c.statement + "\n";
    if (!o.harness.empty())
        s += "the case could not run in a transaction of its own:\n" + o.harness;
    s += "written out:\n" + describe(o.written) + "called:\n" + describe(o.called);
    s += "to repeat it, `zal -tvf` on a new database, and again with NOT DETERMINISTIC:\n" + reproduction(c, setup);
    return s;
}

} // namespace kestle_test
