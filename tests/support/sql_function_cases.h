// The differential check of SQL functions: generated functions and a statement that calls them,
// run on two databases made from one set-up, the functions DETERMINISTIC (written out into the
// statement) on one and NOT DETERMINISTIC (each call runs the body as a statement of its own) on
// the other, the outcomes compared exactly. The suite's test draws its cases from a seed, the
// fuzz target from its input.
#pragma once

#include "statement_result.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kestle_test {

// Where the generator's choices come from: drawn from a seed, or given (a fuzzer's bytes, a
// shrunk case). Choice 0 is always the simplest, and every choice past the given ones is 0, so
// that a case shrinks by setting its choices to 0 or dropping them.
class Choices {
public:
    explicit Choices(uint64_t seed);
    explicit Choices(std::vector<uint32_t> given);
    // A choice from 0 to n - 1.
    size_t below(size_t n);
    // A choice of an index by weight: the index whose share the choice falls into.
    size_t weighted(std::initializer_list<unsigned> weights);
    // Each choice made, as the value taken: given again, they make the same case.
    const std::vector<uint32_t> &made() const { return made_; }

private:
    std::vector<uint32_t> made_;
    size_t next_ = 0;
    bool drawing_ = false;
    std::mt19937_64 random_;
};

struct SqlFunction {
    std::string name, params, returns, body; // params with their parentheses
    std::string definition(bool deterministic) const;
};

struct FunctionCase {
    std::vector<SqlFunction> functions; // each may call those before it, some themselves
    std::string statement;
    std::string content; // after a change of data: the query of the changed table's content
};

// The tables every generated case runs on, one statement each.
const std::vector<std::string> &function_case_setup();

FunctionCase generate_function_case(Choices &choices);

// A statement, each function and the set-up as a script for `zal -tvf` on a new database.
std::string reproduction(const FunctionCase &c, const std::vector<std::string> &setup);

// What one database gave for a case.
struct CaseOutcome {
    std::string definitions; // the definitions that failed, with their messages
    Result result;           // of the statement
    Result content;          // of the changed table afterwards
    bool operator==(const CaseOutcome &o) const;
};
std::string describe(const CaseOutcome &o);

// Two databases of the instance in $ZAL_HOME, which must be set up, made from one set-up. Each
// case runs in a transaction that is rolled back after it, functions and changes of data alike,
// so every case starts from the data of the set-up.
class FunctionComparison {
public:
    explicit FunctionComparison(const std::vector<std::string> &setup = function_case_setup());
    ~FunctionComparison();
    FunctionComparison(const FunctionComparison &) = delete;
    FunctionComparison &operator=(const FunctionComparison &) = delete;

    // False when the databases could not be made; why is in error().
    bool ready() const { return error_.empty(); }
    const std::string &error() const { return error_; }

    struct Outcomes {
        CaseOutcome written, called;
        std::string harness; // not empty when the case's transaction could not begin or roll back
        bool same() const { return harness.empty() && written == called; }
    };
    Outcomes compare(const FunctionCase &c);

private:
    struct Side {
        SQLHENV henv = 0;
        SQLHDBC hdbc = 0;
    };
    bool open(Side &side, const std::string &database);
    CaseOutcome run(Side &side, const FunctionCase &c, bool deterministic, std::string &harness);

    Side written_, called_;
    std::string error_;
};

// A difference shown whole: how the case came about, the functions, the statement, both
// outcomes and the script that repeats it.
std::string difference_report(const std::string &origin, const FunctionCase &c,
                              const FunctionComparison::Outcomes &o, const std::vector<std::string> &setup);

} // namespace kestle_test
