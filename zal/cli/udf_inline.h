// Writing SQL functions out where they are called: a call of a DETERMINISTIC SQL function becomes
// its expression, each argument in place of its parameter, so that a statement costs what its
// expressions cost. A call is written out only where that cannot change what the statement
// gives, down to its errors:
// - the body and every argument never fail, change nothing and give the same value wherever and
//   however often they are evaluated, so that the body may evaluate an argument twice, late or
//   not at all; an argument that names something is used by the body, so that a name that is
//   not found fails the statement as the call would;
// - what is written out is wrapped in COALESCE(..., NULL), which keeps its value and nothing
//   else: no affinity, collation or declared type, no column number in ORDER BY or GROUP BY, no
//   terms of its own in a WHERE clause;
// - a body that could mean something else inside a statement (a subquery, a name that is not a
//   parameter, an aggregate, a collation) or a function that calls itself is called;
// - a result column of a subquery names what the query around it can refer to, so a statement
//   whose subqueries call SQL functions in unnamed result columns keeps all its calls.
// The statement as written, with its calls, stays the reference: its result columns are
// described from it, and it runs where the written-out one does not prepare.
#pragma once

#include "dialect.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zal {

// Functions written out one inside another at most this deep; deeper ones are called. The
// call path allows a function to call itself as deeply.
inline constexpr int max_nesting = 32;

// An SQL function's expression as it is written out: ?1, ?2, ... stand for its arguments, and
// the functions it calls are written out in it as far as they can be.
struct InlineBody {
    std::vector<Token> tokens;
    std::vector<size_t> uses; // for each parameter, how often its marker stands in tokens
    std::vector<bool> plain_place; // for each ?k in tokens: its place takes the argument's value alone
    bool pure = false;        // never fails, changes nothing, gives the same for the same arguments
    int height = 1;           // functions written out one inside another, itself included
};

// What writing out asks of the routines of a connection. Names are in upper case.
class RoutineSet {
public:
    enum class Kind { none, external, sql };
    struct Callee {
        Kind kind = Kind::none;
        bool deterministic = false;
        const InlineBody *body = nullptr; // an SQL function that is written out
    };
    // The routine a call of name with args arguments reaches (none: the engine's own function).
    virtual Callee callee(std::string_view name, size_t args) = 0;
    // Whether any routine, of any kind and arguments, has the name.
    virtual bool named(std::string_view name) const = 0;

protected:
    ~RoutineSet() = default;
};

struct Expansion {
    std::vector<Token> tokens;
    bool written_out = false;   // some call was written out
    bool names_routine = false; // some routine is called
};

// A query or a change of data with its calls of SQL functions written out where they can be.
// Any other statement stays as it is.
Expansion expand_statement(const std::vector<Token> &tokens, RoutineSet &routines);

// An SQL function's translated body (?k for parameter k) with the functions it calls written
// out, or with every call left a call (write_out false: where the written-out body is too deep
// or too large for the engine).
InlineBody expand_body(const std::vector<Token> &body, size_t params, RoutineSet &routines, bool write_out);

// Whether a translated body means the same written out inside any statement as in its own: no
// name but its parameters, no subquery, aggregate or collation.
bool stands_alone(const std::vector<Token> &body, size_t params);

// Whether tokens never fail, change nothing and give the same value each time, calling only
// the engine's functions that are such (no routine): the engine may then treat a function
// with such a body as deterministic without running it where a call would not run.
bool pure_expression(const std::vector<Token> &tokens, const RoutineSet &routines);

// The calls in tokens: each function's name in upper case and its number of arguments.
std::vector<std::pair<std::string, size_t>> calls(const std::vector<Token> &tokens);

} // namespace zal
