// The command line processor printing one value of 64 MiB (`zal -o- -z`), a text and a BLOB
// (as hexadecimal digits), against a plain program that steps the engine and writes the same
// report. zal fetches a value wider than its column in pieces of 4 KB, so this is the cost of
// SQLGetData in pieces against the value read whole. Nine runs on a busy machine, each of which
// runs both; the two files are checked to hold the same bytes.
#include "report_bench.h"
#include "types.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int value_bytes = 64 << 20;
constexpr int runs = 9;
constexpr double target = 1.5;
// zal pads a column to at most this many characters
constexpr size_t column_width = 254;

// The plain program's report of the query, whose one column's values are all wider than it.
std::string head(const std::vector<zal::ColumnType> &) { return "V\n" + std::string(column_width, '-') + "\n"; }

void row(sqlite3_stmt *s, const std::vector<zal::ColumnType> &types, std::string &line) {
    zal::append_value_text(s, 0, types[0], line);
}

} // namespace

int main(int argc, char **argv) {
    if (const int status = bench::plain_program(argc, argv, head, row); status >= 0)
        return status;

    bench::Instance instance("zal_long_value_bench");
    const std::string bytes = std::to_string(value_bytes);
    bench::exec("CREATE TABLE LONG_TEXT (V CLOB(64M))");
    bench::exec("INSERT INTO LONG_TEXT VALUES (substr(hex(randomblob(" + bytes + " / 2)), 1, " + bytes + "))");
    bench::exec("CREATE TABLE LONG_BLOB (V BLOB(64M))");
    bench::exec("INSERT INTO LONG_BLOB VALUES (randomblob(" + bytes + "))");
    // both sides read the values from the database file itself
    bench::exec("PRAGMA wal_checkpoint(TRUNCATE)");

    const struct {
        const char *what;
        const char *query;
    } cases[] = {{"text", "SELECT V FROM LONG_TEXT"}, {"BLOB", "SELECT V FROM LONG_BLOB"}};
    for (const auto &k : cases) {
        const bench::ReportRuns r = bench::zal_against_plain(k.query, runs, "  1 record(s) selected.");
        std::printf("a %s of %d MiB printed, processor time, median: zal %.4f s, plain program %.4f s\n", k.what,
                    value_bytes >> 20, r.pairs.first.median, r.pairs.second.median);
        bench::report_median((std::string("long ") + k.what).c_str(), r.pairs.ratio, target, r.spinning);
    }
    return 0;
}
