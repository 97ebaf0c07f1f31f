// The product's tools, run from the build's bin directory on a temporary instance.
#include "test_support.h"

#include <zalapp.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kestle_test;
namespace fs = std::filesystem;

namespace {

// Wraps the tool's path in single quotes so that a shell command line keeps it as one word even if
// the bin directory's path holds blanks.
std::string tool(const std::string &name) { return "'" + (bin_dir() / name).string() + "'"; }

// Runs a command line split at blanks, without a shell, as the program starts its tools.
int run_split(const std::string &line, const fs::path &dir) {
    // Words are split only at whitespace and nothing is quoted or expanded, so "-z ;" reaches the
    // program as the two words "-z" and ";", which a shell would have taken as the end of a
    // command.
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    // The pointers point into the strings held by words, so words must not change or go away
    // before execv has run.
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    // execv needs the argument list to end with a null pointer.
    argv.push_back(nullptr);
    // The first word names a program in the build's bin directory, not one found on PATH.
    const std::string program = (bin_dir() / words[0]).string();
    pid_t pid = fork();
    if (pid == 0) {
        // The child changes to the given directory before starting the program. If chdir or execv
        // fails, it ends with status 127. _exit keeps the child from running the test process's
        // exit handlers or flushing its buffers a second time.
        if (chdir(dir.c_str()) == 0)
            execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Returns the program's exit status, or -1 when it did not exit normally, for example when a
    // signal killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits the text at newlines. A last line without a newline is still kept, and a final newline
// adds no empty line. Carriage returns stay in the lines.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Parses the number that follows the first "Cost = " (7 characters), so "Estimated Cost = 10"
// gives 10. Returns -1 when the report has no such text. std::stod stops at the first character
// that cannot be part of the number, so anything after the number on that line is ignored.
double cost_of(const std::string &report) {
    const auto at = report.find("Cost = ");
    return at == std::string::npos ? -1 : std::stod(report.substr(at + 7));
}

// Members are built in the order they are declared, home before work, and destroyed in reverse
// order at the end of each test.
class Tools : public ::testing::Test {
protected:
    TempHome home;
    TempDir work;

    // Runs in the work directory without a current database unless the command sets one.
    Command run(const std::string &command) {
        // ZAL_DATABASE is unset, so a tool only finds a database that the command itself names, as
        // in "ZAL_DATABASE=SAMPLE zal". The && chain runs nothing if the cd fails.
        return run_command("cd '" + work.path().string() + "' && unset ZAL_DATABASE && " + command);
    }
    std::string path(const std::string &name) { return (work / name).string(); }
    // The report of one query on SAMPLE as its lines: the header, the rule, the rows.
    std::vector<std::string> report_lines(const std::string &sql) {
        // Each call overwrites q.zal. With -t the added ";" ends the statement, and the report's
        // lines begin with the column header, as the tests below index them.
        write_text(work / "q.zal", sql + ";\n");
        return lines_of(run("ZAL_DATABASE=SAMPLE " + tool("zal") + " -tf q.zal").output);
    }
};

} // namespace

TEST_F(Tools, ZalRunsAScriptAndReportsResultsAndErrors) {
    write_text(work / "s.zal",
               "-- two people of the field offices\n"
               "CONNECT TO SAMPLE;\n"
               "SELECT ID, NAME, YEARS, COMM FROM STAFF\n"
               "  WHERE ID IN (101, 109) ORDER BY ID;\n"
               "SELECT * FROM NOSUCH;\n"
               "VALUES 'semi;colon' ; CREATE TABLE T (A INTEGER);\n"
               "CONNECT RESET;\n");
    // The script goes on past the failing SELECT FROM NOSUCH. The statements after it still run,
    // so the exit status is 4 for an SQL error, not a failure to start.
    const Command c = run(tool("zal") + " -tvf s.zal");
    EXPECT_EQ(c.status, 4) << c.output;
    // Numbers are right-aligned, strings left-aligned, a null is shown as "-", and the summary
    // line follows one blank line.
    EXPECT_NE(c.output.find("    ID NAME          YEARS        COMM\n"
                            "------ ------------ ------ -----------\n"
                            "   101 Olsen            16           -\n"
                            "   109 Varga             -           -\n"
                            "\n"
                            "  2 record(s) selected.\n"),
              std::string::npos)
        << c.output;
    // -v echoes the statement as written, the comment line is skipped
    EXPECT_NE(c.output.find("SELECT ID, NAME, YEARS, COMM FROM STAFF\n  WHERE ID IN (101, 109) ORDER BY ID\n"),
              std::string::npos);
    // The "--" comment line is neither run nor echoed by -v.
    EXPECT_EQ(c.output.find("two people"), std::string::npos);
    EXPECT_NE(c.output.find("\nSQL0204N  \"NOSUCH\" is an undefined name.  SQLSTATE=42704\n"), std::string::npos);
    EXPECT_EQ(c.output.find("[ZAL]"), std::string::npos);
    // a ";" inside a string does not end the statement; two statements may share a line
    EXPECT_NE(c.output.find("\nsemi;colon\n"), std::string::npos);
    // This message comes from the CREATE TABLE that shares a line with the VALUES statement.
    EXPECT_NE(c.output.find("ZAL0000I  The SQL command completed successfully."), std::string::npos);
    EXPECT_NE(c.output.find("Local database alias   = SAMPLE"), std::string::npos);
    Client db("SAMPLE");
    // A second connection sees T, so the CREATE TABLE that ran after a failed statement was
    // committed.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM SYSORL.SYSTABLES WHERE NAME = 'T'"), "1");
}

// The expected statuses below are 0 for success, 4 when a statement fails and 8 when the command
// line or its file cannot be used at all.
TEST_F(Tools, ZalExitStatusAndConnection) {
    write_text(work / "ok.zal", "CONNECT TO SAMPLE\nSELECT COUNT(*) FROM STAFF\n");
    struct Case {
        const char *command;
        int status;
        const char *shows;
    } cases[] = {
        {"zal -f ok.zal", 0, "      35\n"},
        {"zal -f missing.zal 2>&1", 8, "missing.zal"},
        {"zal -q 2>&1", 8, "\"-q\" is not valid"},
        {"zal 'select count(*) from staff'", 4, "SQL1024N  A database connection does not exist."},
        {"ZAL_DATABASE=sample zal 'select count(*) from staff'", 0, "      35\n"},
        {"ZAL_DATABASE=nosuch zal select 1 from staff", 4, "SQL1013N"},
        {"echo 'VALUES 7' | ZAL_DATABASE=SAMPLE zal", 0, "          1\n-----------\n          7\n"},
        {"zal connect to sample user someone", 4, "SQL0104N  An unexpected token \"END-OF-STATEMENT\""},
        {"zal start database manager", 0, "SQL1026N  The database manager is already active."},
    };
    for (const Case &k : cases) {
        // The bin directory is put first on PATH so that each case can call "zal" by its bare
        // name. The case strings may start with their own variable settings or a pipe.
        const Command c = run("PATH='" + bin_dir().string() + "':\"$PATH\"; export PATH; " + k.command);
        EXPECT_EQ(c.status, k.status) << k.command << "\n" << c.output;
        EXPECT_NE(c.output.find(k.shows), std::string::npos) << k.command << "\n" << c.output;
        // Output is captured through a pipe, so zal has no terminal. Even the case that reads
        // statements from standard input must show no prompt.
        EXPECT_EQ(c.output.find("zal => "), std::string::npos) << "prompt without a terminal: " << k.command;
    }
}

// What stands in comments and strings never runs, whatever lines they span, and an input that
// cannot be read whole, or ends inside a comment or a string, says so in its exit status.
TEST_F(Tools, ZalRunsExactlyWhatTheScriptHolds) {
    Client db("SAMPLE");
    ASSERT_TRUE(db.run("CREATE TABLE KEEP (A INTEGER)").ok()) << db.last.message;
    // The directory is given as a script name, to show the error for reading a directory.
    fs::create_directory(work / "folder");
    const struct {
        const char *options; // the script s.zal follows them unless they name another
        const char *script;
        int status;
        const char *shows;
    } cases[] = {
        // the demonstration's ZAL command reads its script as -tvf does
        {"-tvf", "/*\nDROP TABLE KEEP;\n*/\nVALUES 'after';\n", 0, "\nafter\n"},
        {"-vf", "/*\nDROP TABLE KEEP\n*/ VALUES 'after'\n", 0, "\nafter\n"},
        {"-tf", "VALUES 'one;\n-- two /*' /* 'three;\n*/ || '!';\n", 0, "\none; -- two /*!\n"},
        {"-tvf", "VALUES 1;\n/* never closed\nDROP TABLE KEEP;\n", 4,
         "\nZAL0003N  The input ends inside the comment that begins on line 2.\n"},
        {"-tf", "VALUES 1;\nVALUES 'never closed;\nDROP TABLE KEEP;\n", 4,
         "\nSQL0010N  The string constant beginning with \"'never closed;\" does not have an ending string "
         "delimiter.  SQLSTATE=42603\n"},
        {"-tf", "\xEF\xBB\xBFVALUES 'marked';\r\nVALUES 'crlf'\r\n;\r\n", 0, "\nmarked\n"},
        {"-tf folder", nullptr, 8, "zal: the script file \"folder\" cannot be read: Is a directory\n"},
        {"-tf /proc/self/mem", nullptr, 8, "cannot be read: Input/output error\n"},
        {"-tf /dev/zero", nullptr, 4, "SQL0101N  The statement is too long or too complex.  SQLSTATE=54001\n"},
    };
    // When script is null, the options themselves name the input, which can be a directory, an
    // unreadable file or an endless device such as /dev/zero. Otherwise s.zal is written anew and
    // added after the options.
    for (const auto &k : cases) {
        std::string command = "ZAL_DATABASE=SAMPLE " + tool("zal") + " " + k.options;
        if (k.script) {
            write_text(work / "s.zal", k.script);
            command += " s.zal";
        }
        const Command c = run(command + " 2>&1");
        EXPECT_EQ(c.status, k.status) << k.options << " " << (k.script ? k.script : "") << "\n" << c.output;
        EXPECT_NE(c.output.find(k.shows), std::string::npos) << k.options << " " << (k.script ? k.script : "")
                                                             << "\n" << c.output;
        // Under -v a DROP that ran would be echoed, and so would a DROP that was split wrongly
        // into a statement of its own. In every case the text must not appear.
        EXPECT_EQ(c.output.find("DROP"), std::string::npos) << c.output;
        EXPECT_EQ(c.output.find("SQL0104N"), std::string::npos) << c.output;
    }
    EXPECT_TRUE(db.run("SELECT COUNT(*) FROM KEEP").ok()) << db.last.message;
}

// Statements commit as they end, but BEGIN holds them until COMMIT or ROLLBACK; a transaction
// still open when the connection ends is committed, and a commit that fails is reported.
TEST_F(Tools, ZalKeepsTheStatementsAfterBeginUntilTheyAreCommitted) {
    Client db("SAMPLE");
    // Deferred checking means that the foreign key of CHILD is only checked at commit. This lets
    // the last case fail at the implicit commit when the input ends.
    ASSERT_TRUE(db.run("CREATE TABLE TX (A INTEGER)").ok()) << db.last.message;
    ASSERT_TRUE(db.run("CREATE TABLE PARENT (ID INTEGER PRIMARY KEY)").ok()) << db.last.message;
    ASSERT_TRUE(db.run("CREATE TABLE CHILD (ID INTEGER REFERENCES PARENT (ID) DEFERRABLE INITIALLY DEFERRED)").ok())
        << db.last.message;
    const std::string two = "INSERT INTO TX VALUES (1);\nINSERT INTO TX VALUES (2);\n";
    const struct {
        std::string script;
        const char *rows; // in TX afterwards
        int status;
        const char *shows;
    } cases[] = {
        {"BEGIN;\n" + two + "SELECT COUNT(*) FROM TX;\nROLLBACK;\n", "0", 0, "\n          2\n"},
        {"BEGIN;\n" + two + "COMMIT;\nROLLBACK;\n", "2", 0, ""},
        {two + "ROLLBACK;\n", "2", 0, ""},
        {"BEGIN;\n" + two, "2", 0, ""},
        {"BEGIN;\n" + two + "TERMINATE;\n", "2", 0, "The TERMINATE command completed successfully."},
        {"BEGIN;\n" + two + "CONNECT RESET;\nROLLBACK;\n", "2", 0, ""},
        {"BEGIN;\n" + two + "CONNECT TO SAMPLE;\nROLLBACK;\n", "2", 0, ""},
        {"BEGIN;\n" + two + "INSERT INTO CHILD VALUES (9);\n", "0", 4,
         "\nSQL0530N  The insert, update or delete is not valid because a FOREIGN KEY value does not match its "
         "parent key.  SQLSTATE=23503\n"},
    };
    // TX is emptied before each case, so the count afterwards shows only what that script kept.
    for (const auto &k : cases) {
        ASSERT_TRUE(db.run("DELETE FROM TX").ok()) << db.last.message;
        write_text(work / "s.zal", k.script);
        const Command c = run("ZAL_DATABASE=SAMPLE " + tool("zal") + " -tf s.zal");
        EXPECT_EQ(c.status, k.status) << k.script << c.output;
        EXPECT_NE(c.output.find(k.shows), std::string::npos) << k.script << c.output;
        // In the first case the SELECT inside the transaction sees 2 rows, yet 0 stay after the
        // ROLLBACK. Without BEGIN each insert commits at once, so a later ROLLBACK finds nothing
        // to undo. TERMINATE, CONNECT RESET and CONNECT TO commit the open transaction, and so
        // does the end of input. When that final commit fails on the deferred key, the TX inserts
        // are lost too, giving 0 rows and status 4.
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM TX"), k.rows) << k.script << c.output;
    }
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM CHILD"), "0");
}

TEST_F(Tools, ZalSizesColumnsFromTheirDeclaredLengths) {
    const struct {
        const char *column; // name and declared type
        const char *value;  // as inserted
        size_t width;
        const char *shown; // the value in its column, padded
    } cases[] = {
        {"S SMALLINT", "-7", 6, "    -7"},
        {"I INTEGER", "12", 11, "         12"},
        {"B BIGINT", "3", 20, "                   3"},
        {"D DECIMAL(9,2)", "4.5", 11, "       4.50"},
        {"F DOUBLE", "0.25", 22, "                  0.25"},
        {"C CHAR(3)", "'ab'", 3, "ab "},
        {"DT DATE", "'2000-01-02'", 10, "2000-01-02"},
        {"A_LONG_NAME CHAR(2)", "'xy'", 11, "xy         "}, // as wide as its name
        {"V VARCHAR(200)", "'short'", 200, nullptr},
        {"X BLOB(4)", "X'0A0B'", 8, "0A0B    "},      // two hexadecimal digits a byte
        {"N VARCHAR(2)", "NULL", 2, "- "},
        {"L CLOB(1M)", "'last'", 254, "last"}, // padded no further than 254; the line is trimmed
    };
    // All the cases go into one table with one row, so that a single report shows every column
    // side by side in the order of the cases.
    std::string create, insert;
    for (const auto &k : cases) {
        create += (create.empty() ? "" : ", ") + std::string(k.column);
        insert += (insert.empty() ? "" : ", ") + std::string(k.value);
    }
    Client db("SAMPLE");
    ASSERT_TRUE(db.run("CREATE TABLE W (" + create + ")").ok()) << db.last.message;
    ASSERT_TRUE(db.run("INSERT INTO W VALUES (" + insert + ")").ok()) << db.last.message;
    const std::vector<std::string> lines = report_lines("SELECT * FROM W");
    ASSERT_GE(lines.size(), 3u);
    // at is the offset where the next column starts. Each column takes its width plus one
    // separating blank.
    size_t at = 0;
    for (const auto &k : cases) {
        const std::string name = std::string(k.column).substr(0, std::string(k.column).find(' '));
        // The rule under each header is width dashes then a blank. The last column has no blank
        // after it, because the line is trimmed.
        EXPECT_EQ(lines[1].substr(at, k.width + 1), std::string(k.width, '-') + (&k == std::end(cases) - 1 ? "" : " "))
            << name;
        EXPECT_NE(lines[0].substr(at, k.width).find(name), std::string::npos) << name;
        // A null shown marks a case whose width is checked but not its value.
        if (k.shown) {
            EXPECT_EQ(lines[2].substr(at, k.width), k.shown) << name;
        }
        at += k.width + 1;
    }
    // The rule ends one blank short of the sum of widths and separators. Here the widths add up to
    // 558, at ends at 570 after 12 separators, and the rule is 569 long.
    EXPECT_EQ(lines[1].size() + 1, at);
}

// A value wider than its column is printed whole; the rest of its line moves right.
TEST_F(Tools, ZalPrintsEveryValueWhole) {
    // 199 'v' plus "Z" makes 200 characters, exactly the declared width. The Z shows that the last
    // character is not cut off.
    const std::string long_text = std::string(199, 'v') + "Z";
    const std::string longer_than_declared = "abcdefghijklmnopqrstuvwxyz";
    const std::string huge = std::string(6000, 'h') + "END"; // past any fetch buffer
    const struct {
        const char *type;
        std::string value;
        size_t width;
    } cases[] = {
        {"VARCHAR(200)", long_text, 200},
        {"VARCHAR(200)", "with\ttab and\nline break", 200},
        // a tab wherever the test of a value's bytes looks at it
        {"VARCHAR(12)", "a\tb", 12},
        {"VARCHAR(12)", "abcd\te", 12},
        {"VARCHAR(12)", "abcdefgh\ti", 12},
        {"VARCHAR(10)", longer_than_declared, 10}, // the engine keeps what the type does not hold
        {"CLOB(1M)", huge, 254},
        {"VARCHAR(6)", "åäö", 6}, // characters, not bytes, line up
    };
    Client db("SAMPLE");
    int n = 0;
    for (const auto &k : cases) {
        // Each case gets its own table, T1, T2 and so on, because the cases need different types
        // for V.
        const std::string table = "T" + std::to_string(++n);
        ASSERT_TRUE(db.run("CREATE TABLE " + table + " (V " + k.type + ", N INTEGER)").ok()) << db.last.message;
        // Each value goes between quotes as a literal; none of the values holds a quote.
        ASSERT_TRUE(db.run("INSERT INTO " + table + " VALUES ('" + k.value + "', 7)").ok()) << db.last.message;
        const std::vector<std::string> lines = report_lines("SELECT V, N FROM " + table);
        ASSERT_GE(lines.size(), 3u) << k.type;
        // Tabs and newlines are expected as single blanks, so the report stays one line per row.
        std::string shown = k.value;
        for (char &c : shown)
            c = c == '\t' || c == '\n' ? ' ' : c;
        // "åäö" is 6 bytes in UTF-8 but 3 characters. Padding counts characters, so it gets 3
        // blanks to reach width 6, not 0. Every other case has as many characters as bytes.
        const size_t chars = k.type[0] == 'V' && k.value == "åäö" ? 3 : shown.size();
        // A value shorter than its width is padded to it. A longer one, such as the 26 letters in
        // VARCHAR(10) or the 6003 characters in CLOB, is printed whole with no padding. N follows
        // after a separating blank, right-aligned in its 11 places, which is where the 11 blanks
        // before "7" come from.
        EXPECT_EQ(lines[2], shown + std::string(k.width > chars ? k.width - chars : 0, ' ') + "           7")
            << k.type;
    }
}

// A statement past a limit of the engine, or one that asks what cannot be, is the statement's
// failure with the product's message, never a system error; what can be done is done.
TEST_F(Tools, ZalNamesEveryFailureOfAStatement) {
    // The longest statement accepted is 2 MiB, 2097152 bytes.
    constexpr size_t limit = 2 * 1024 * 1024;
    std::string sub_selects = "SELECT 1";
    for (int i = 0; i < 30; ++i)
        sub_selects = "SELECT * FROM (" + sub_selects + ")";
    std::string sum = "1";
    for (int i = 0; i < 1100; ++i)
        sum += "+1";
    // a VALUES element is put in parentheses: the text grows past the limit as it is translated
    auto of_length = [](size_t n) { return "VALUES LENGTH('" + std::string(n - 17, 'x') + "')"; };
    const struct {
        const char *what;
        std::string script; // one statement a line
        int status;
        std::string shows;
    } cases[] = {
        {"parentheses 10 000 deep", "VALUES " + std::string(10000, '(') + "1" + std::string(10000, ')'), 4,
         "SQL0101N  The statement is too long or too complex.  SQLSTATE=54001"},
        {"sub-selects 30 deep", sub_selects, 4, "SQL0101N"},
        {"an expression past the engine's depth", "VALUES " + sum, 4, "SQL0101N"},
        {"an integer sum that overflows",
         "SELECT SUM(X) FROM (SELECT 9223372036854775807 AS X UNION ALL SELECT 1)", 4,
         "SQL0802N  Arithmetic overflow or other arithmetic exception occurred.  SQLSTATE=22003"},
        // no result has more rows than that: all of them
        {"more rows than any result has", "SELECT ID FROM STAFF FETCH FIRST 99999999999999999999999 ROWS ONLY", 0,
         "  35 record(s) selected."},
        {"a count of rows that is no whole number", "SELECT ID FROM STAFF FETCH FIRST 1.5 ROWS ONLY", 4,
         "SQL0104N  An unexpected token \"FIRST\" was found."},
        {"a row count that is no number", "SELECT ID FROM STAFF LIMIT 1.5", 4,
         "SQL0408N  A value is not compatible with the data type of its target.  SQLSTATE=42821"},
        {"a value longer than the longest", "VALUES LENGTH(ZEROBLOB(1500000000))", 4,
         "SQL0137N  The length resulting from the statement is greater than \"1000000000\" bytes.  SQLSTATE=54006"},
        {"a NUL inside a database's name", std::string("CONNECT TO SAM\0PLE", 18), 4,
         "SQL0007N  The character \"0x00\" following \"SAM\" is not valid.  SQLSTATE=42601"},
        {"a statement of the longest length", of_length(limit), 0, "\n    " + std::to_string(limit - 17) + "\n"},
        {"a statement one byte longer", of_length(limit + 1), 4, "SQL0101N"},
        {"a catalog table dropped", "DROP TABLE SYSZAL_TABLES", 4,
         "SQL0607N  \"DROP TABLE\" is not defined for system objects.  SQLSTATE=42832"},
        {"a catalog table emptied", "DELETE FROM SYSZAL_FUNCTIONS", 4, "SQL0607N  \"DELETE\" is not defined"},
    };
    // The scripts are run with -f and no -t, so each line is one statement.
    for (const auto &k : cases) {
        write_text(work / "s.zal", k.script + "\n");
        const Command c = run("ZAL_DATABASE=SAMPLE " + tool("zal") + " -f s.zal");
        EXPECT_EQ(c.status, k.status) << k.what << "\n" << c.output.substr(0, 500);
        EXPECT_NE(c.output.find(k.shows), std::string::npos) << k.what << "\n" << c.output.substr(0, 500);
        // SQL0901N would be a system error. Every failure must instead carry a message of its own.
        EXPECT_EQ(c.output.find("SQL0901N"), std::string::npos) << k.what;
    }
    Client db("SAMPLE");
    // STAFF still has its catalog row, with a creator, after the attempts on the catalog tables
    // were refused.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM SYSORL.SYSTABLES WHERE NAME = 'STAFF' AND CREATOR <> ''"), "1");
}

// Tests under a memory limit; the sanitizer pass leaves their suite out, as its allocator
// reserves memory of its own.
class ToolsMemoryBounds : public Tools {};

// The rows go out as they are fetched: a result far larger than the memory allowed is reported.
TEST_F(ToolsMemoryBounds, ZalStreamsALargeResult) {
    // ulimit -v takes kilobytes, so 80000 is about 78 MiB, applied in a subshell. 400000 rows of
    // 250 digits are 100000000 bytes, more than that limit. tail keeps the summary, the blank line
    // and the "status" line echoed from $?.
    const Command c = run("(ulimit -v 80000; ZAL_DATABASE=SAMPLE " + tool("zal") +
                          " \"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 400000)"
                          " SELECT printf('%0250d', I) FROM N\"; echo \"status $?\") | tail -n 3");
    EXPECT_EQ(c.output, "  400000 record(s) selected.\n\nstatus 0\n");
}

TEST_F(Tools, ZalStartsTheManagerOnAFreshInstance) {
    // The test starts the manager in an instance set up by fresh, connects, and finds STAFF in the
    // catalog.
    TempHome fresh(false);
    write_text(work / "s.zal", "START DATABASE MANAGER;\nCONNECT TO SAMPLE;\n"
                               "SELECT NAME FROM SYSORL.SYSTABLES WHERE NAME = 'STAFF';\n");
    const Command c = run(tool("zal") + " -tf s.zal");
    EXPECT_EQ(c.status, 0) << c.output;
    EXPECT_NE(c.output.find("The START DATABASE MANAGER command completed successfully."), std::string::npos);
    EXPECT_NE(c.output.find("\nSTAFF\n"), std::string::npos) << c.output;
}

// A start that fails shows its whole message, path and reason; one on a directory that others
// can read says so.
TEST_F(Tools, ZalShowsTheManagerStartsWholeMessageAndItsWarning) {
    // A regular file stands where the instance directory should be created, so creating it fails
    // with "File exists" and status 4.
    const fs::path file = work / "a-file-where-the-instance-directory-should-be";
    write_text(file, "x");
    const fs::path shared = work / "shared";
    fs::create_directory(shared);
    // Mode 0755 lets other users read the directory. The start still succeeds with status 0 and
    // shows the ZAL0002W warning.
    fs::permissions(shared, fs::perms(0755));
    const struct {
        fs::path home;
        int status;
        std::string shows;
    } cases[] = {
        {file, 4, "cannot create the instance directory " + file.string() + ": File exists."},
        {shared, 0, "ZAL0002W  The instance directory " + shared.string() + " can be read by other users"},
    };
    for (const auto &k : cases) {
        // ZAL_HOME is set for this one command only, so each case points at its own directory.
        const Command c = run("ZAL_HOME='" + k.home.string() + "' " + tool("zal") + " START DATABASE MANAGER");
        EXPECT_EQ(c.status, k.status) << c.output;
        EXPECT_NE(c.output.find(k.shows), std::string::npos) << c.output;
    }
}

TEST_F(Tools, ZalWritesOnlyTheFileAndShellCommandsSeeTheReportSoFar) {
    write_text(work / "s.zal", "CONNECT TO SAMPLE;\nSELECT NAME FROM STAFF WHERE ID = 101;\n"
                               "!cp report.out seen.txt;\n"
                               "!exit 3;\n");
    // With -o- nothing reaches standard output, and -z report.out collects the report. The shell
    // command's exit status 3 is reported as ZAL0001N and turns zal's own status to 4.
    const Command c = run(tool("zal") + " -tvf s.zal -o- -z report.out");
    EXPECT_EQ(c.status, 4);
    EXPECT_EQ(c.output, "");
    const std::string report = read_text(work / "report.out");
    EXPECT_NE(report.find("Olsen\n\n  1 record(s) selected."), std::string::npos) << report;
    EXPECT_NE(report.find("ZAL0001N  The command \"exit 3\" ended with exit status 3."), std::string::npos);
    // the ";" of the command line is not passed to the shell, and the report was written first
    const std::string seen = read_text(work / "seen.txt");
    EXPECT_NE(seen.find("1 record(s) selected."), std::string::npos) << seen;
    EXPECT_NE(seen.find("!cp report.out seen.txt\n"), std::string::npos) << seen;
}

TEST_F(Tools, ProgramsZalCommandLineOpensTheReportInNotepad) {
    // The fake editor copies the file it is given and records the argument, so the test can see
    // both what it opened and what the file held.
    write_script(work / "editor", "cp \"$1\" '" + path("seen.txt") + "'\necho \"$1\" > '" + path("opened.txt") + "'\n");
    write_text(work / "ZALCMDS.ZAL", "SELECT COUNT(*) FROM STAFF;\n!notepad ZALCMDS.OUT;\n");
    // PATH without the tools: zalcmd puts them first
    const Command c = run("PATH=/usr/bin:/bin VISUAL='" + path("editor") +
                          "' ZAL_DATABASE=SAMPLE " + tool("zalcmd") +
                          " /i /w /c zal  -tvf ZALCMDS.ZAL -o- -z ZALCMDS.OUT");
    EXPECT_EQ(c.status, 0) << c.output;
    EXPECT_EQ(c.output, "");
    // The editor may still be running when zalcmd ends, so the test waits for its record to
    // appear.
    ASSERT_TRUE(wait_for_file(work / "opened.txt"));
    // The editor gets the name exactly as the script wrote it, a relative name.
    EXPECT_EQ(read_text(work / "opened.txt"), "ZALCMDS.OUT\n");
    EXPECT_NE(read_text(work / "seen.txt").find("35\n\n  1 record(s) selected."), std::string::npos);
}

TEST_F(Tools, ZalcmdSetsTheEnvironmentAndPassesTheExitStatus) {
    const std::string zalcmd = tool("zalcmd");
    // Without ZAL_HOME or XDG_DATA_HOME, zalcmd sets ZAL_HOME to $HOME/.local/share/zal and makes
    // zal found on PATH.
    Command c = run("env -u ZAL_HOME -u XDG_DATA_HOME HOME='" + work.path().string() + "' PATH=/usr/bin:/bin " +
                    zalcmd + " /c 'echo \"$ZAL_HOME\"; command -v zal'");
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.output, (work / ".local/share/zal").string() + "\n" + (bin_dir() / "zal").string() + "\n");

    // The command's exit status 3 comes back as zalcmd's own status.
    c = run(zalcmd + " /C /w 'exit 3'");
    EXPECT_EQ(c.status, 3);
    // several arguments are passed unchanged: no globbing, blanks kept
    c = run(zalcmd + " /c printf '%s\\n' 'a  b' '*'");
    EXPECT_EQ(c.output, "a  b\n*\n");
    c = run(zalcmd + " /c /bin/echo plain");
    EXPECT_EQ(c.output, "plain\n");

    // An unknown switch is refused before anything runs, so "hi" is never printed.
    c = run(zalcmd + " /x echo hi 2>&1");
    EXPECT_NE(c.status, 0);
    EXPECT_NE(c.output.find("\"/x\" is not valid"), std::string::npos) << c.output;
    EXPECT_EQ(c.output.find("hi\n"), std::string::npos);
    c = run(zalcmd + " /c 2>&1");
    EXPECT_NE(c.status, 0);
    EXPECT_NE(c.output.find("no command"), std::string::npos);
}

TEST_F(Tools, ProgramsExplainCommandLineWritesCostAndPlan) {
    write_text(work / "ZALSQL.SQL", "SELECT * FROM EMPLOYEE WHERE EMP_NO = '000010';SELECT * FROM STAFF;"
                                      "SELECT * FROM EMPLOYEE WHERE DEPT_NO = 'A00';\n");
    // run_split runs the program without a shell, so ";" reaches zalexpln as the statement
    // terminator for -z. The input holds three statements joined by ";".
    EXPECT_EQ(run_split("zalexpln -t -d SAMPLE  -z ; -o ZALCMDS.OUT -g -f ZALSQL.SQL", work.path()), 0);
    const std::vector<std::string> lines = lines_of(read_text(work / "ZALCMDS.OUT"));
    // what the program reads: a "Cost =" line, a later "Plan:" line, plan lines up to "==="
    size_t i = 0;
    // The report is scanned as a reading program would scan it. First comes the first line with
    // "Cost =", then the next line with "Plan:", then the plan lines up to one starting "===".
    // rfind(x, 0) == 0 tests whether a line starts with x.
    while (i < lines.size() && lines[i].find("Cost =") == std::string::npos)
        ++i;
    ASSERT_LT(i, lines.size());
    EXPECT_EQ(lines[i].rfind("Estimated Cost = ", 0), 0u);
    while (i < lines.size() && lines[i].find("Plan:") == std::string::npos)
        ++i;
    ASSERT_LT(i, lines.size());
    std::vector<std::string> plan;
    for (++i; i < lines.size() && lines[i].rfind("===", 0) != 0; ++i)
        plan.push_back(lines[i]);
    ASSERT_LT(i, lines.size()) << "no \"===\" line";
    // The key lookup of the first statement has a plan of exactly one line.
    ASSERT_EQ(plan.size(), 1u);
    // the primary key's index is named after its table, never by the engine's own name; an
    // index the user made keeps its name
    EXPECT_EQ(plan[0], "  SEARCH EMPLOYEE USING INDEX PK_EMPLOYEE (EMP_NO=?)");
    const std::string report = read_text(work / "ZALCMDS.OUT");
    EXPECT_NE(report.find("\n  SCAN STAFF\n===="), std::string::npos);
    EXPECT_NE(report.find("\n  SEARCH EMPLOYEE USING INDEX EMPLOYEE_DEPT (DEPT_NO=?)\n"), std::string::npos) << report;
}

TEST_F(Tools, ExplainEstimatesFromRowCountsAndStatistics) {
    Client db("SAMPLE");
    ASSERT_TRUE(db.run("CREATE TABLE T (ID INTEGER NOT NULL, V VARCHAR(10))").ok());
    ASSERT_TRUE(db.run("CREATE TABLE U (ID INTEGER NOT NULL)").ok());
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(db.run("INSERT INTO T VALUES (" + std::to_string(i) + ", 'x')").ok());
    ASSERT_TRUE(db.run("INSERT INTO U SELECT ID FROM T").ok());
    zal_runstats_request request{};
    // The table is named with the current user as its schema, such as "ROOT.T". request.table
    // points into table, which must stay alive through the call.
    const std::string table = db.value("VALUES USER") + ".T";
    request.table = table.c_str();
    zal_sqlca ca{};
    // Statistics are gathered while T holds 10 rows. The inserts after this double T and U to 20
    // rows each.
    ASSERT_EQ(zalRunstats(ZAL_RUNSTATS_VERSION, &request, &ca), 0);
    ASSERT_TRUE(db.run("INSERT INTO T SELECT ID + 10, V FROM T").ok());
    ASSERT_TRUE(db.run("INSERT INTO U SELECT ID + 10 FROM U").ok());

    auto explain = [&](const std::string &sql) {
        write_text(work / "in.sql", sql);
        EXPECT_EQ(run(tool("zalexpln") + " -d SAMPLE -f in.sql -o out.txt").status, 0) << sql;
        return read_text(work / "out.txt");
    };
    // T's CARD is 10 from the statistics although it holds 20 rows; U has no statistics
    EXPECT_DOUBLE_EQ(cost_of(explain("SELECT * FROM T")), 10);
    EXPECT_DOUBLE_EQ(cost_of(explain("SELECT * FROM U")), 20);
    EXPECT_DOUBLE_EQ(cost_of(explain("SELECT * FROM EMPLOYEE")), std::stod(db.value("SELECT COUNT(*) FROM EMPLOYEE")));
    // a key search is cheaper than the scan, and a join is dearer than either table alone
    const double key = cost_of(explain("SELECT * FROM EMPLOYEE E WHERE E.EMP_NO = '000010'"));
    EXPECT_GT(key, 0);
    // A search on the primary key of EMPLOYEE costs more than 0 but less than 10.
    EXPECT_LT(key, 10);
    const double join = cost_of(explain("SELECT * FROM EMPLOYEE E, DEPARTMENT D WHERE E.DEPT_NO = D.DEPT_NO"));
    EXPECT_GT(join, cost_of(explain("SELECT * FROM EMPLOYEE")));
    // a sort adds to the same scan
    EXPECT_GT(cost_of(explain("SELECT * FROM U ORDER BY ID")), 20);
}

TEST_F(Tools, ExplainNeverRunsTheStatementAndReportsErrors) {
    write_text(work / "in.sql",
               "DELETE FROM STAFF WHERE YEARS > 0@SELECT ';' FROM NOSUCH@ INSERT INTO STAFF (ID, NAME, DEPT_NO, JOB, SALARY) "
               "VALUES (999, 'New', 'O10', 'CLERK', 1)@");
    const Command c = run(tool("zalexpln") + " -d SAMPLE -z @ -f in.sql -o out.txt");
    // The NOSUCH error makes the status non-zero. Yet the third statement is still explained, and
    // in the report the message keeps its driver prefix.
    EXPECT_NE(c.status, 0);
    const std::string out = read_text(work / "out.txt");
    EXPECT_NE(out.find("[ZAL][CLI Driver][ZAL] SQL0204N  \"NOSUCH\" is an undefined name."), std::string::npos) << out;
    EXPECT_NE(out.find("SCAN STAFF"), std::string::npos);
    EXPECT_NE(out.find("Statement 3"), std::string::npos);
    Client db("SAMPLE");
    // STAFF still has 35 rows, so the DELETE and the INSERT were explained but never run.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM STAFF"), "35");

    struct Case {
        const char *arguments;
        const char *shows;
    } cases[] = {
        {"-d NOSUCHDB -f in.sql -o out.txt", "SQL1013N"},
        {"-d SAMPLE -f missing.sql -o out.txt", "missing.sql"},
        {"-d SAMPLE -f in.sql -o out.txt -q", "\"-q\" is not valid"},
        {"-d SAMPLE -o out.txt", "no input file"},
    };
    for (const Case &k : cases) {
        // out.txt is removed first, so the message looked for must have been written by this run.
        // Standard error is thrown away, so the report file alone must carry the failure.
        fs::remove(work / "out.txt");
        EXPECT_NE(run(tool("zalexpln") + " " + k.arguments + " 2>/dev/null").status, 0) << k.arguments;
        EXPECT_NE(read_text(work / "out.txt").find(k.shows), std::string::npos) << k.arguments;
    }
}

// A reader that waits for the report never finds a part of one: on a full disk there is none.
TEST_F(Tools, ExplainReportIsWrittenWholeOrNotAtAll) {
    write_text(work / "in.sql", "SELECT * FROM STAFF;\n");
    TempDir mount_point;
    // The lambda's string is its verdict. An empty string means the test passed; one starting with
    // child_skipped makes the test skip.
    const std::string outcome = in_child([&]() -> std::string {
        const fs::path dir = mount_point.path();
        // The file system is 1 MiB, small enough for fill_file_system to leave no room for the
        // report.
        if (!mount_small_file_system(dir, 1u << 20))
            return std::string(child_skipped) + "no small file system can be mounted here";
        const std::string explain = tool("zalexpln") + " -d SAMPLE -f in.sql -o '" + (dir / "out.txt").string() + "'";
        fill_file_system(dir);
        std::string failures;
        if (run(explain + " 2>/dev/null").status == 0)
            failures += "a report that was not written ended as written\n";
        // After the failure the directory holds only the filler, so neither a partial report nor a
        // temporary file was left behind.
        if (names_in(dir) != std::vector<std::string>{"filler"})
            failures += "the full disk holds more than its filler\n";
        fs::remove(dir / "filler");
        // Once the filler is removed the same command must succeed and write a whole report.
        if (run(explain).status != 0 || read_text(dir / "out.txt").find("Plan:") == std::string::npos)
            failures += "no report once there was room\n";
        return failures;
    });
    if (outcome.starts_with(child_skipped))
        GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "");
}

// Any name the file system takes is written, up to the longest, and a report written anew keeps
// the mode of the one it replaces; nothing else is left beside it.
TEST_F(Tools, ExplainWritesAnyOutputNameAndKeepsItsMode) {
    write_text(work / "in.sql", "SELECT * FROM STAFF;\n");
    // 255 is the longest file name that Linux allows in a directory entry.
    for (const std::size_t length : {241u, 255u}) {
        const std::string name(length, 'r');
        ASSERT_EQ(run(tool("zalexpln") + " -d SAMPLE -f in.sql -o " + name).status, 0) << length;
        EXPECT_NE(read_text(work / name).find("Plan:"), std::string::npos);
        // The mode is narrowed after the first report. The second run writes a different report,
        // naming EMPLOYEE, to the same name and must keep mode 0600.
        fs::permissions(work / name, fs::perms(0600));
        write_text(work / "in.sql", "SELECT * FROM EMPLOYEE;\n");
        ASSERT_EQ(run(tool("zalexpln") + " -d SAMPLE -f in.sql -o " + name).status, 0) << length;
        EXPECT_NE(read_text(work / name).find("SCAN EMPLOYEE"), std::string::npos);
        EXPECT_EQ(fs::status(work / name).permissions(), fs::perms(0600));
        // Only the input and the report remain, so no temporary file is left next to the report.
        EXPECT_EQ(names_in(work.path()), (std::vector<std::string>{"in.sql", name}));
        fs::remove(work / name);
    }
}

TEST_F(Tools, NotepadOpensTheFileInTheFirstEditorFound) {
    // a PATH that holds only the fake programs of each case and setsid
    const fs::path tools = work / "tools";
    fs::create_directory(tools);
    // setsid is the one real program kept on the short PATH.
    fs::create_symlink("/usr/bin/setsid", tools / "setsid");
    const std::string record = path("record.txt");
    const std::string recorder = "echo \"${0##*/} $*\" > '" + record + "'\n";
    struct Case {
        const char *environment;
        std::vector<const char *> programs;
        const char *opened; // empty: no editor
    } cases[] = {
        {"VISUAL='fake-visual --new'", {"fake-visual", "gedit"}, "fake-visual --new f.txt\n"},
        {"DISPLAY=:9", {"kate", "geany", "xdg-open"}, "kate f.txt\n"},
        {"DISPLAY=:9", {"xdg-open"}, "xdg-open f.txt\n"},
        {"WAYLAND_DISPLAY=w EDITOR=vi TERMINAL=myterm", {"myterm", "xterm"}, "myterm -e vi f.txt\n"},
        {"DISPLAY=:9 EDITOR=vi", {"xterm"}, "xterm -e vi f.txt\n"},
        {"EDITOR=vi", {"gedit", "xterm", "xdg-open"}, ""}, // no display: desktop programs cannot open
        {"", {}, ""},
    };
    for (const Case &k : cases) {
        // The fakes from the previous case are removed, all but setsid, so that only this case's
        // programs can be found.
        for (const auto &e : fs::directory_iterator(tools))
            if (e.path().filename() != "setsid")
                fs::remove(e.path());
        for (const char *p : k.programs)
            write_script(tools / p, recorder);
        // The record is removed, so a file left by an earlier case cannot pass for this one.
        fs::remove(record);
        // The variables that choose an editor are cleared, and then only this case's settings are
        // given. VISUAL comes first, with its own argument kept. With a display, kate is chosen
        // before geany and xdg-open. A terminal runs EDITOR with "-e". Without DISPLAY or
        // WAYLAND_DISPLAY, no program is opened.
        const Command c = run("env -u VISUAL -u EDITOR -u DISPLAY -u WAYLAND_DISPLAY -u TERMINAL PATH='" +
                              tools.string() + "' " + k.environment + " " + tool("notepad") + " f.txt 2>&1");
        if (*k.opened) {
            EXPECT_EQ(c.status, 0) << k.environment << c.output;
            ASSERT_TRUE(wait_for_file(record)) << k.environment;
            EXPECT_EQ(read_text(record), k.opened);
        } else {
            // When no editor is found, the status is 1 and a message says so.
            EXPECT_EQ(c.status, 1) << k.environment;
            EXPECT_NE(c.output.find("no text editor was found"), std::string::npos) << c.output;
        }
    }
}

TEST_F(Tools, ProgramAndZalWriteToOneDatabaseAtOnce) {
    Client db("SAMPLE");
    ASSERT_TRUE(db.run("CREATE TABLE BOTH (WHO VARCHAR(10) NOT NULL, N INTEGER NOT NULL)").ok());
    std::string script;
    for (int i = 0; i < 100; ++i)
        script += "INSERT INTO BOTH VALUES ('zal', " + std::to_string(i) + ");\n";
    write_text(work / "s.zal", script);
    Command zal;
    // zal inserts its 100 rows from a separate process while this thread inserts 100 of its own
    // through db at the same time.
    std::thread other([&] { zal = run("ZAL_DATABASE=SAMPLE " + tool("zal") + " -tf s.zal"); });
    int failed = 0;
    for (int i = 0; i < 100; ++i)
        failed += !db.run("INSERT INTO BOTH VALUES ('program', " + std::to_string(i) + ")").ok();
    other.join();
    // No insert on either side may fail while the other writes, and all 200 rows must be kept.
    EXPECT_EQ(failed, 0) << db.last.message;
    EXPECT_EQ(zal.status, 0) << zal.output;
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM BOTH WHERE WHO = 'zal'"), "100");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM BOTH WHERE WHO = 'program'"), "100");
}

TEST_F(Tools, ZalFindsNamesQualifiedByTheirSchema) {
    write_text(work / "s.zal", "CONNECT TO SAMPLE USER root USING x;\n"
                               "SELECT COUNT(*) FROM ROOT.EMPLOYEE WHERE ROOT.EMPLOYEE.EMP_NO = (SELECT MIN(EMP_NO) FROM EMPLOYEE);\n"
                               "CREATE TABLE ROOT.T2 (A INT);\n"
                               "INSERT INTO ROOT.T2 VALUES (7);\n"
                               "SELECT CREATOR FROM SYSORL.SYSTABLES WHERE NAME = 'T2';\n"
                               "SELECT COUNT(*) FROM BOB.T2;\n");
    // The USER given in CONNECT sets the current schema, ROOT. Unqualified EMPLOYEE and
    // ROOT.EMPLOYEE name the same table, and T2 is created with ROOT as its creator.
    const Command c = run(tool("zal") + " -tf s.zal");
    EXPECT_EQ(c.status, 4) << c.output;
    EXPECT_NE(c.output.find("          1\n\n  1 record(s) selected."), std::string::npos) << c.output;
    EXPECT_NE(c.output.find("\nROOT\n"), std::string::npos) << c.output;
    EXPECT_NE(c.output.find("ZAL0000I  The SQL command completed successfully.\n\n"
                            "ZAL0000I  The SQL command completed successfully."),
              std::string::npos)
        << c.output;
    // BOB has no T2, so the last statement fails and zal's status is 4.
    EXPECT_NE(c.output.find("SQL0204N  \"BOB.T2\" is an undefined name."), std::string::npos) << c.output;
}
