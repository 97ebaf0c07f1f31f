// What the benchmarks of zal's reports share: `zal -o- -z` writing the report of a statement
// against a plain program that steps the engine and writes the same report. Both are started as
// processes, so each side pays its own start and connection, and timed in processor time.
#pragma once

#include "bench_support.h"
#include "connection.h"
#include "instance.h"
#include "types.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench {

// The plain program's report: the head of the query's columns (their names and the rule, each
// line with its line end), then a line for each row (without its line end), then the count.
using ReportHead = std::function<std::string(const std::vector<zal::ColumnType> &)>;
using ReportRow = std::function<void(sqlite3_stmt *, const std::vector<zal::ColumnType> &, std::string &line)>;

// The benchmark started as "<itself> raw <database file> <report file> <query>" is the plain
// program: it steps the engine with the interface's page cache and writes the report. Returns
// its exit status then, else -1.
inline int plain_program(int argc, char **argv, const ReportHead &head, const ReportRow &row) {
    if (argc != 5 || std::strcmp(argv[1], "raw") != 0)
        return -1;
    sqlite3 *db = nullptr;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    // the same pages in memory as the interface keeps: a long value's pages fill the cache
    sqlite3_exec(db, ("PRAGMA cache_size=-" + std::to_string(zal::page_cache_kib)).c_str(), nullptr, nullptr, nullptr);
    if (sqlite3_prepare_v2(db, argv[4], -1, &s, nullptr) != SQLITE_OK)
        return 1;
    FILE *out = std::fopen(argv[3], "wb");
    if (!out)
        return 1;
    const std::vector<zal::ColumnType> types = declared_types(s);
    std::string line = head(types);
    std::fwrite(line.data(), 1, line.size(), out);
    long rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        line.clear();
        row(s, types, line);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
        ++rows;
    }
    const std::string count = "\n  " + std::to_string(rows) + " record(s) selected.\n\n";
    std::fwrite(count.data(), 1, count.size(), out);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return std::fclose(out) == 0 ? 0 : 1;
}

struct ReportRuns {
    Pairs pairs; // zal first, the plain program second
    int spinning = 0;
};

// Runs zal and the plain program on the statement in turn, `runs` times on a busy machine, on
// SAMPLE of the benchmark's instance; the plain program is this benchmark started as its
// plain_program. The reports of the last runs must
// hold the same bytes, and `expected` among them; otherwise the benchmark ends.
inline ReportRuns zal_against_plain(const std::string &statement, int runs, const std::string &expected) {
    namespace fs = std::filesystem;
    const std::string database = zal::database_path("SAMPLE").string();
    const fs::path stem = fs::temp_directory_path() / (std::string(program) + "-" + std::to_string(getpid()));
    const std::string report = stem.string() + ".out", plain = stem.string() + ".txt";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string zal = (fs::path(KESTLE_BIN_DIR) / "zal").string();
    setenv("ZAL_DATABASE", "SAMPLE", 1);
    const std::vector<std::string> by_zal = {zal, "-o-", "-z", report, statement};
    const std::vector<std::string> by_raw = {self, "raw", database, plain, statement};
    ReportRuns r;
    {
        const Spinners busy(busy_spinners);
        r.spinning = busy.count();
        r.pairs = measure_pairs(runs, [&] { return process_seconds(by_zal, "zal"); },
                                [&] { return process_seconds(by_raw, "the plain program"); });
    }
    const std::string zal_text = read_file(report), raw_text = read_file(plain);
    fs::remove(report);
    fs::remove(plain);
    if (zal_text.find(expected) == std::string::npos || zal_text != raw_text) {
        std::fprintf(stderr, "%s: the report and the plain program's file differ\n", program);
        std::exit(1);
    }
    return r;
}

} // namespace bench
