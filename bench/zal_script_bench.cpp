// The command line processor reading a script whose INSERT of 20 000 rows stands a row a line,
// against the same statement on one line: the lines of a statement cost what its bytes cost.
// Both scripts empty the table first and end with a query of what they inserted, and the two
// reports are checked to hold the same bytes. Nine runs on a busy machine, each of which runs
// both.
#include "bench_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int rows = 20000;
constexpr int runs = 9;
constexpr double target = 1.5;

// The script with the rows joined by the separator.
std::string script(const char *separator) {
    std::string text = "DELETE FROM LINES;\nINSERT INTO LINES VALUES";
    for (int i = 1; i <= rows; ++i) {
        const std::string n = std::to_string(i);
        text += (i == 1 ? std::string(separator) : "," + std::string(separator)) + "(" + n + ", 'name of row " + n +
                "', " + n + ".25)";
    }
    return text + ";\nSELECT COUNT(*), SUM(ID), SUM(LENGTH(NAME)), SUM(AMOUNT) FROM LINES;\n";
}

void write_file(const fs::path &file, const std::string &text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out.flush()) {
        std::fprintf(stderr, "zal_script_bench: %s cannot be written\n", file.c_str());
        std::exit(1);
    }
}

} // namespace

int main() {
    bench::Instance instance("zal_script_bench");
    bench::exec("CREATE TABLE LINES (ID INTEGER NOT NULL, NAME VARCHAR(30), AMOUNT DECIMAL(9,2))");
    setenv("ZAL_DATABASE", "SAMPLE", 1);
    const std::string zal = (fs::path(KESTLE_BIN_DIR) / "zal").string();
    const fs::path dir = fs::temp_directory_path();
    const std::string stem = (dir / ("zal_script_bench-" + std::to_string(getpid()))).string();
    const std::string lines = stem + "-lines.zal", one_line = stem + "-one.zal";
    const std::string lines_report = stem + "-lines.out", one_line_report = stem + "-one.out";
    write_file(lines, script("\n"));
    write_file(one_line, script(" "));

    const std::vector<std::string> by_lines = {zal, "-tf", lines, "-o-", "-z", lines_report};
    const std::vector<std::string> by_one_line = {zal, "-tf", one_line, "-o-", "-z", one_line_report};
    bench::Pairs pairs;
    int spinning = 0;
    {
        const bench::Spinners busy(bench::busy_spinners);
        spinning = busy.count();
        pairs = bench::measure_pairs(
            runs, [&] { return bench::process_seconds(by_lines, "zal on the script of lines"); },
            [&] { return bench::process_seconds(by_one_line, "zal on the script of one line"); });
    }
    const std::string lines_text = bench::read_file(lines_report), one_line_text = bench::read_file(one_line_report);
    for (const std::string &file : {lines, one_line, lines_report, one_line_report})
        fs::remove(file);
    if (lines_text.find("\n  1 record(s) selected.") == std::string::npos ||
        lines_text.find(" " + std::to_string(rows) + " ") == std::string::npos || lines_text != one_line_text) {
        std::fprintf(stderr, "zal_script_bench: the two scripts' reports differ or miss the rows:\n%s\n%s",
                     lines_text.c_str(), one_line_text.c_str());
        return 1;
    }

    std::printf("an INSERT of %d rows, processor time, median: a row a line %.4f s, one line %.4f s\n", rows,
                pairs.first.median, pairs.second.median);
    bench::report_median("script of lines", pairs.ratio, target, spinning);
    return 0;
}
