// The command line processor writing 100 000 rows of five columns to a report file (-o- -z),
// against a plain program that steps the engine and writes the same report. Both are started as
// processes, so each side pays its own start and connection; both write the values as the
// interface converts them, and the two files are checked to hold the same bytes. Five runs on a
// busy machine, each of which runs both.
#include "report_bench.h"
#include "types.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int table_rows = 100000;
constexpr int runs = 5;
constexpr double target = 1.15;

// The report's columns of the BENCH table: as wide as their values may be, numbers on the right.
struct ReportColumn {
    const char *name;
    size_t width;
    bool right;
};
constexpr ReportColumn report_columns[bench::bench_columns] = {
    {"ID", 11, true}, {"NAME", 30, false}, {"AMOUNT", 11, true}, {"DAY", 10, false}, {"RATIO", 22, true}};

// Appends a value padded to its column of the report.
void append_cell(std::string &line, size_t column, std::string_view value) {
    const ReportColumn &col = report_columns[column];
    const size_t fill = col.width > value.size() ? col.width - value.size() : 0;
    if (column)
        line += ' ';
    if (col.right)
        line.append(fill, ' ');
    line += value;
    if (!col.right)
        line.append(fill, ' ');
}

// A line of the report has no blanks at its end.
void end_line(std::string &line) { line.erase(line.find_last_not_of(' ') + 1); }

// The plain program's report of the query, NULL as "-".
std::string head(const std::vector<zal::ColumnType> &types) {
    std::string line, rule;
    for (size_t c = 0; c < types.size(); ++c) {
        append_cell(line, c, report_columns[c].name);
        rule.append(c ? " " : "").append(report_columns[c].width, '-');
    }
    end_line(line);
    return line + "\n" + rule + "\n";
}

void row(sqlite3_stmt *s, const std::vector<zal::ColumnType> &types, std::string &line) {
    static std::string text; // its room kept from row to row
    for (size_t c = 0; c < types.size(); ++c) {
        text.clear();
        if (!zal::append_value_text(s, static_cast<int>(c), types[c], text))
            text = "-";
        append_cell(line, c, text);
    }
    end_line(line);
}

} // namespace

int main(int argc, char **argv) {
    if (const int status = bench::plain_program(argc, argv, head, row); status >= 0)
        return status;
    bench::Instance instance("zal_export_bench");
    bench::create_bench_table(table_rows);
    const bench::ReportRuns r =
        bench::zal_against_plain(bench::bench_query, runs, "  " + std::to_string(table_rows) + " record(s) selected.");
    std::printf("export of %d rows of %d columns to a report, processor time, median: zal %.4f s, plain program "
                "%.4f s\n",
                table_rows, bench::bench_columns, r.pairs.first.median, r.pairs.second.median);
    bench::report_median("export", r.pairs.ratio, target, r.spinning);
    return 0;
}
