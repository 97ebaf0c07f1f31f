// SQL functions written out give what their calls give: generated cases, each run with the
// functions DETERMINISTIC (written out) and NOT DETERMINISTIC (called) on two copies of one
// database and compared exactly, and the cases that are known to have differed.
//
// SQL_FUNCTIONS_SEED picks the seed and SQL_FUNCTIONS_CASES the number of cases of a long run;
// SQL_FUNCTIONS_CASE runs one case of the seed alone; SQL_FUNCTIONS_SHOW is how many differences
// are shown whole, each shrunk to the fewest choices that still show its kind (3 by default).
#include "sql_function_cases.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace kestle_test;

namespace {

uint64_t number_from_environment(const char *name, uint64_t fallback) {
    const char *text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// Each case draws from a seed of its own, made from the run's seed and its number, so that it
// is made again alone.
uint64_t case_seed(uint64_t seed, uint64_t number) {
    uint64_t z = seed * 0x9E3779B97F4A7C15ULL + number + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Cases of more functions are chains, which are shown as they are.
constexpr size_t max_shrunk_functions = 4;

// What kind of difference two outcomes show: which SQLCODE each gave and what else differs.
std::string kind_of(const FunctionComparison::Outcomes &o) {
    const Result &w = o.written.result, &c = o.called.result;
    std::string kind = std::to_string(w.sqlcode) + "/" + std::to_string(c.sqlcode);
    if (!o.harness.empty())
        kind += " transaction";
    if (o.written.definitions != o.called.definitions)
        kind += " definitions";
    if (w.columns != c.columns)
        kind += " names";
    if (w.types != c.types)
        kind += " types";
    if (w.rows != c.rows)
        kind += " rows";
    if (w.message != c.message)
        kind += " message";
    if (w.row_count != c.row_count || !(o.written.content.rows == o.called.content.rows))
        kind += " changes";
    return kind;
}

// The fewest and smallest choices that still make a case with the same kind of difference:
// choices past the end are 0, and 0 is the simplest of each.
std::vector<uint32_t> shrink(std::vector<uint32_t> best, const std::function<bool(const std::vector<uint32_t> &)> &still) {
    int budget = 200;
    auto attempt = [&](const std::vector<uint32_t> &v) {
        if (budget <= 0 || v == best)
            return false;
        --budget;
        if (!still(v))
            return false;
        best = v;
        return true;
    };
    for (bool progress = true; progress && budget > 0;) {
        progress = false;
        for (size_t keep = 0; keep < best.size(); keep = keep * 2 + 1)
            if (attempt(std::vector<uint32_t>(best.begin(), best.begin() + static_cast<std::ptrdiff_t>(keep)))) {
                progress = true;
                break;
            }
        for (size_t i = 0; i < best.size(); ++i) {
            auto v = best;
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            if (attempt(v)) {
                progress = true;
                --i;
                continue;
            }
            for (uint32_t smaller : {0u, best[i] / 2, best[i] > 0 ? best[i] - 1 : 0u}) {
                v = best;
                v[i] = smaller;
                if (smaller < best[i] && attempt(v)) {
                    progress = true;
                    break;
                }
            }
        }
    }
    return best;
}

} // namespace

TEST(SqlFunctionsDifferential, WrittenOutGivesWhatTheCallGives) {
    TempHome home;
    FunctionComparison db;
    ASSERT_TRUE(db.ready()) << db.error();
    const uint64_t seed = number_from_environment("SQL_FUNCTIONS_SEED", 1);
    uint64_t first = 0, count = number_from_environment("SQL_FUNCTIONS_CASES", 3000);
    if (std::getenv("SQL_FUNCTIONS_CASE")) {
        first = number_from_environment("SQL_FUNCTIONS_CASE", 0);
        count = 1;
    }
    const uint64_t show = number_from_environment("SQL_FUNCTIONS_SHOW", 3);
    uint64_t differences = 0, ran = 0;
    for (uint64_t number = first; number < first + count; ++number) {
        Choices choices(case_seed(seed, number));
        const FunctionCase c = generate_function_case(choices);
        const FunctionComparison::Outcomes o = db.compare(c);
        if (o.called.result.ok())
            ++ran;
        if (o.same())
            continue;
        if (++differences > show)
            continue;
        const std::string kind = kind_of(o);
        const std::string origin = "seed " + std::to_string(seed) + ", case " + std::to_string(number) +
                                   " (SQL_FUNCTIONS_SEED=" + std::to_string(seed) +
                                   " SQL_FUNCTIONS_CASE=" + std::to_string(number) + "), a difference of kind " + kind;
        std::string report = difference_report(origin, c, o, function_case_setup());
        // a chain of functions is as plain as it gets, and each of its runs may be long
        if (c.functions.size() <= max_shrunk_functions) {
            Choices replayed(shrink(choices.made(), [&](const std::vector<uint32_t> &v) {
                Choices again(v);
                const FunctionComparison::Outcomes s = db.compare(generate_function_case(again));
                return !s.same() && kind_of(s) == kind;
            }));
            const FunctionCase small = generate_function_case(replayed);
            report += "\nshrunk:\n" + difference_report("the same kind with fewer choices", small, db.compare(small),
                                                        function_case_setup());
        }
        ADD_FAILURE() << report;
    }
    EXPECT_EQ(differences, 0u) << "of " << count << " cases of seed " << seed;
    // a generator whose cases mostly fail would compare little
    EXPECT_GT(ran * 2, count) << "cases that ran without an error when called";
}

namespace {

// The tables of the cases that are known to have differed.
const std::vector<std::string> known_setup = {
    "CREATE TABLE R1 (ID INTEGER, A INTEGER)",
    "INSERT INTO R1 VALUES (1, 30), (2, 10), (3, 20)",
    "CREATE TABLE R5 (ID INTEGER, V INTEGER)",
    "INSERT INTO R5 VALUES (1, 10), (2, 20)",
};

SqlFunction integer_function(const std::string &name, const std::string &params, const std::string &body) {
    return {name, params, "INTEGER", body};
}

// Gk(X) = ABS(Gk-1(X)) + 1 from G1(X) = ABS(X) + 1, to the depth that calls promise.
std::vector<SqlFunction> chain_of_calls() {
    std::vector<SqlFunction> g;
    for (int k = 1; k <= 33; ++k)
        g.push_back(integer_function("G" + std::to_string(k), "(X INTEGER)",
                                     k == 1 ? "ABS(X) + 1" : "ABS(G" + std::to_string(k - 1) + "(X)) + 1"));
    return g;
}

// Fk(X) = Fk-1(Fk-1(X)) from F1(X) = X + 1: each level doubles the calls, so that a call of
// F12 makes 2048 of F1.
std::vector<SqlFunction> tree_of_calls() {
    std::vector<SqlFunction> f;
    for (int k = 1; k <= 12; ++k) {
        const std::string below = "F" + std::to_string(k - 1);
        f.push_back(integer_function("F" + std::to_string(k), "(X INTEGER)", k == 1 ? "X + 1" : below + "(" + below + "(X))"));
    }
    return f;
}

} // namespace

TEST(SqlFunctionsDifferential, CasesThatDiffered) {
    TempHome home;
    FunctionComparison db(known_setup);
    ASSERT_TRUE(db.ready()) << db.error();
    using Rows = std::vector<std::vector<std::string>>;
    const SqlFunction same = integer_function("F", "(X INTEGER)", "X");
    const SqlFunction one = integer_function("F", "(X INTEGER)", "1");
    const struct {
        std::vector<SqlFunction> functions;
        const char *statement, *content;
        Rows rows;           // of the statement, or of the content after it
        SQLINTEGER sqlcode;  // of the statement
    } cases[] = {
        // a constant argument is no number of a result column, ties go by ID
        {{same}, "SELECT ID, A FROM R1 ORDER BY F(2), ID", "", {{"1", "30"}, {"2", "10"}, {"3", "20"}}, 0},
        {{same}, "SELECT N FROM (SELECT ID, COUNT(*) AS N FROM R1 GROUP BY F(1))", "", {{"3"}}, 0},
        // the sub-select sees the table as the statement found it
        {{integer_function("G", "(X INTEGER, Y INTEGER)", "CASE WHEN Y = 1 THEN X ELSE -1 END")},
         "UPDATE R5 SET V = G((SELECT V FROM R5 WHERE ID = 1), ID - 1)", "SELECT * FROM R5 ORDER BY ID",
         {{"1", "-1"}, {"2", "10"}}, 0},
        // functions that call functions, whichever way they are written
        {chain_of_calls(), "VALUES G20(1)", "", {{"21"}}, 0},
        {chain_of_calls(), "VALUES G33(1)", "", {{"34"}}, 0},
        {tree_of_calls(), "VALUES F6(0)", "", {{"32"}}, 0},
        {tree_of_calls(), "VALUES F12(0)", "", {{"2048"}}, 0},
        // an argument the body does not use is checked and run all the same
        {{one}, "SELECT F(NOSUCH) FROM R1", "", {}, -206},
        {{one}, "SELECT F((SELECT 1 FROM NOSUCH)) FROM R1", "", {}, -204},
        {{one}, "SELECT F('a' LIKE 'a' ESCAPE 'xy') FROM R1", "", {}, -901},
        // a constant of the body that fails fails in a WHERE too
        {{integer_function("K", "()", "5 BETWEEN 12 AND INT(1e300)")}, "SELECT ID FROM R1 WHERE NOT K()", "", {}, -413},
        // a body that is a constant takes nothing else of the statement with it, and a call that
        // the statement never reaches does not run ahead of the rows (cases the generator found)
        {{integer_function("Z", "(X INTEGER)", "X * 0")}, "SELECT ID FROM R1 WHERE CHAR(ID) LIKE 'a%' ESCAPE 'ab' AND Z(1)",
         "", {}, -901},
        {{same}, "SELECT ID FROM R1 WHERE A > 100 AND F(ABS(-9223372036854775808))", "", {}, 0},
        // the name of a result column is no column of the statement itself
        {{same}, "SELECT ID, F(A) FROM R1 WHERE \"F(A)\" > 15 ORDER BY ID", "", {{"1", "30"}, {"2", "10"}, {"3", "20"}}, 0},
        {{same}, "SELECT ID, F(A) FROM R1 ORDER BY \"F(A)\", ID", "", {{"1", "30"}, {"2", "10"}, {"3", "20"}}, 0},
    };
    for (const auto &k : cases) {
        const FunctionCase c{k.functions, k.statement, k.content};
        const FunctionComparison::Outcomes o = db.compare(c);
        EXPECT_TRUE(o.same()) << difference_report("a case that differed", c, o, known_setup);
        // and the calls themselves give what they should
        const Result &r = *k.content ? o.called.content : o.called.result;
        EXPECT_EQ(o.called.result.sqlcode, k.sqlcode) << k.statement << ": " << o.called.result.message;
        EXPECT_EQ(r.rows, k.rows) << k.statement;
    }
}
