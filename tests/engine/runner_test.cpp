/*
 * Checks how a run of statement text is split, executed and reported. Each test opens an SQL
 * window with open_sql, so that messages land on its status line; without one they come in a
 * message box. It then hands a text to the runner through run() and checks three things: the rows
 * of table T through values(), the status line through status(), and at times the query log tree.
 * Run state such as run_at and cmd_error lives in program().run and is read after the run. Session
 * state lives in program().session and is also read after the run.
 */
#include "app_fixture.h"

#include "keyed_toolbar.h"
#include "runner.h"
#include "zal_graph.h"
#include "zal_toolbar.h"

#include <QLabel>
#include <QTimer>

using namespace kestle;
using namespace kestle_test;
namespace fs = std::filesystem;

namespace {

class RunnerTest : public RunTest {};

TEST_F(RunnerTest, StatementsRunInOrderWithTheirDelimitersAndComments) {
    open_sql();
    struct Case {
        std::string text;
        std::string rows;
    };
    const Case cases[] = {
        {"INSERT INTO T VALUES (1);INSERT INTO T VALUES (2);", "1,2"},
        {"INSERT INTO T VALUES (1);;INSERT INTO T VALUES (2)", "1,2"},
        {"$INSERT INTO T VALUES (1)$INSERT INTO T VALUES (2)", "1,2"},
        {"@INSERT INTO T VALUES (1)@INSERT INTO T VALUES (2)", "1,2"},
        // A text box gives LF line ends; they end comments as CR LF does.
        {"-- two rows\nINSERT INTO T\nVALUES (1);\nINSERT INTO T VALUES (2) -- the second", "1,2"},
        {"-- two rows\r\nINSERT INTO T\r\nVALUES (1);\r\nINSERT INTO T VALUES (2)", "1,2"},
        {"INSERT INTO T VALUES (1); -- INSERT INTO T VALUES (2);\nINSERT INTO T VALUES (3)", "1,3"},
        {"% a comment;%;INSERT INTO T VALUES (\t4)", "4"},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty T, so the rows seen are only those the case's own text
        // inserted.
        ASSERT_TRUE(query("DELETE FROM T").ok());
        run(c.text);
        EXPECT_EQ(values(), c.rows) << c.text;
        EXPECT_EQ(status(), "Command completed") << c.text;
    }
    // With run_at set, ";" stays inside the statement.
    program().run.run_at = true;
    // Emptied again so that the expected "5,6" can come only from the two statements split on "@".
    ASSERT_TRUE(query("DELETE FROM T").ok());
    run("INSERT INTO T VALUES (5)@INSERT INTO T VALUES (6)");
    EXPECT_EQ(values(), "5,6");
}

TEST_F(RunnerTest, InteractiveRunShowsRunningThenCompletion) {
    open_sql();
    std::string during_yield;
    // A zero-time single shot fires at the run's first yield to the event loop, so it samples the
    // status line while the statement is still in progress.
    QTimer::singleShot(0, [&] { during_yield = status(); });
    run("INSERT INTO T VALUES (1)");
    EXPECT_EQ(during_yield, "Running ...");
    EXPECT_EQ(status(), "Command completed");

    // A blank text does nothing at all.
    program().forms.cur_sql_form->set_status_text("kept");
    run("   ");
    EXPECT_EQ(status(), "kept");

    // A silent run reports no completion.
    run("INSERT INTO T VALUES (2)", false);
    // rfind with position 0 matches only at the start, so this checks the prefix. A silent run
    // leaves the timing line rather than "Command completed".
    EXPECT_EQ(status().rfind("Execution time=", 0), 0u);
    EXPECT_EQ(values(), "1,2");
}

TEST_F(RunnerTest, EveryRunEndsOnItsLastMessageNeverOnRunning) {
    open_sql();
    const struct {
        const char *text;
        const char *status; // how the status line opens when the run has ended
    } cases[] = {
        // told in a box: the status line takes it after OK
        {"%PLOT BAR LABELS=1 DATA=2", "No output currently defined"},
        {"INSERT INTO T VALUES (1)", "Command completed"},
        {"SELECT * FROM NOSUCH", "SQL0204N  \"NOSUCH\" is an undefined name."},
        {"%FROB", "Invalid keyword=FROB"},
        {"%EXIT;INSERT INTO T VALUES (2)", "Command completed"},
        {"%PROMPT TEXT=Value VAR=V;INSERT INTO T VALUES (3)", "Command completed"}, // no answer
        {"%IF EXISTS=NOSUCH;INSERT INTO T VALUES (4)", "Command completed"},
    };
    // The cases share table T and run in turn. Only the second one's insert of 1 stays, because
    // each later case stops or skips before its own insert. The %EXIT case never reaches insert 2.
    // The %PROMPT case is left unanswered and never reaches insert 3. The %IF case names a table
    // that does not exist and skips insert 4. The check of values() below proves all three stops.
    for (const auto &c : cases) {
        run(c.text);
        EXPECT_EQ(status().rfind(c.status, 0), 0u) << c.text << ": " << status();
    }
    // Only the PLOT failure was told in a box. Every other message stayed on the status line.
    EXPECT_EQ(dialogs().messages(), (std::vector<std::string>{"No output currently defined"}));
    EXPECT_EQ(values(), "1");

    // The window made current while the run yields shows the run's end, and so does the one
    // whose status line said "Running ...".
    ZALSQL &first = *program().forms.cur_sql_form;
    // Opens a second SQL window while the run yields, so the run ends with a different current
    // window than it started with.
    QTimer::singleShot(0, [&] { open_sql(); });
    run("INSERT INTO T VALUES (5)");
    EXPECT_NE(program().forms.cur_sql_form, &first);
    EXPECT_EQ(status(), "Command completed");
    EXPECT_EQ(first.status_text(), "Command completed");
}

TEST_F(RunnerTest, AFailedRunBringsItsStatusLineInFront) {
    program().master().resize(1024, 768);
    ZALSQL &w = open_sql();
    run("VALUES ('A', 1), ('B', 2)");
    run("%PLOT BAR LABELS=1 DATA=2");
    // The chart over the status line; the tools window over the statement only.
    QWidget &chart = *program().graph().frame();
    // The status line's top-left corner, in the coordinates of the SQL frame's parent. The chart
    // is moved there, so it covers the status line.
    const QPoint status_at = w.ZALMSG->mapTo(w.frame()->parentWidget(), QPoint(0, 0));
    chart.move(status_at - QPoint(20, 20));
    QWidget &tools = *program().tools().frame();
    program().tools().show_form();
    tools.move(w.frame()->pos() + QPoint(40, 40));
    tools.raise();
    // These preconditions make the later checks meaningful: before the failure the status line is
    // covered, and the tools toolbar is not.
    ASSERT_FALSE(seen_whole(*w.ZALMSG));
    ASSERT_TRUE(seen_whole(*program().tools().TB));

    // LABELS=9 names no valid column for the two-column result, so the plot fails and its message
    // must become visible.
    run("%PLOT PIE LABELS=9 DATA=2");
    EXPECT_EQ(status(), "Plot: Invalid Labels or Data value supplied for PIE chart");
    EXPECT_TRUE(seen_whole(*w.ZALMSG));
    EXPECT_TRUE(seen_whole(*program().tools().TB));

    // A run that ends well leaves the windows as its statements put them.
    run("%PLOT BAR LABELS=1 DATA=2");
    EXPECT_FALSE(seen_whole(*w.ZALMSG));
}

TEST_F(RunnerTest, CompletionGoesToABoxWithoutAnSqlWindow) {
    run("INSERT INTO T VALUES (1)");
    ASSERT_EQ(dialogs().shown.size(), 1u);
    EXPECT_EQ(dialogs().shown[0].text, "Command completed");
    EXPECT_EQ(dialogs().shown[0].title, app_title);
    EXPECT_EQ(dialogs().shown[0].icon, MessageIcon::None);
    EXPECT_EQ(dialogs().shown[0].buttons, MessageButtons::Ok);
}

TEST_F(RunnerTest, FailedIfSkipsToTheNextEndif) {
    open_sql();
    // The first %IF fails because staff exists. The runner skips up to the next endif, so inserts
    // 1 and 2 are both passed over, even though a second %IF lies between them. The "~ %endif
    // more" piece ends the skip: it is in lower case, follows a line mark and carries trailing
    // words. After it, inserts 3 and 4 run, giving "3,4".
    run("%IF NOTEXISTS=staff;INSERT INTO T VALUES (1);%IF EXISTS=staff;INSERT INTO T VALUES (2);"
        "~ %endif more;INSERT INTO T VALUES (3);%ENDIF;INSERT INTO T VALUES (4)");
    EXPECT_EQ(values(), "3,4");
    EXPECT_EQ(status(), "Command completed");

    // "% ENDIF" is a comment, not the end; a run without an end skips to its end, and the next
    // run starts executing again.
    ASSERT_TRUE(query("DELETE FROM T").ok());
    // Since "% ENDIF" does not end the skip, everything after the failed %IF is passed over to the
    // end of the text. That includes insert 2, so T stays empty.
    run("%IF EXISTS=NOSUCH;INSERT INTO T VALUES (1);% ENDIF;INSERT INTO T VALUES (2)");
    EXPECT_EQ(values(), "");
    EXPECT_EQ(status(), "Command completed");
    run("INSERT INTO T VALUES (3)");
    EXPECT_EQ(values(), "3");
}

TEST_F(RunnerTest, ExitStopsTheRunOnly) {
    open_sql();
    run("INSERT INTO T VALUES (1);%EXIT;INSERT INTO T VALUES (2)");
    EXPECT_EQ(values(), "1");
    EXPECT_EQ(status(), "Command completed");
    run("INSERT INTO T VALUES (3)");
    EXPECT_EQ(values(), "1,3");
}

TEST_F(RunnerTest, ARunExecutesItsFirstThousandStatements) {
    open_sql();
    std::string text;
    // Builds 1005 inserts of 1 to 1005. Only the first 1000 execute, so both the count and the
    // largest value come out as 1000.
    for (int i = 1; i <= 1005; ++i)
        text += "INSERT INTO T VALUES (" + std::to_string(i) + ");";
    run(text);
    const Result r = query("SELECT COUNT(*), MAX(A) FROM T");
    EXPECT_EQ(r.rows[0], (std::vector<std::string>{"1000", "1000"}));
    EXPECT_EQ(status(), "Command completed");
}

TEST_F(RunnerTest, UnknownKeywordIsReportedAndLaterCommandsAreKnown) {
    open_sql();
    // The bad keyword is reported but does not end the run. The insert after it runs, and its
    // timing line replaces the message.
    run("%FROB x=1;INSERT INTO T VALUES (1)");
    EXPECT_EQ(status().rfind("Execution time=", 0), 0u); // the run went on, without completion
    EXPECT_EQ(values(), "1");
    // Typed in lower case, the keyword is reported in upper case.
    run("%frob");
    EXPECT_EQ(status(), "Invalid keyword=FROB");
    EXPECT_TRUE(program().run.cmd_error);

    for (const char *keyword :
         {"DISPLAY", "DUMPVARS", "ENDIF", "EXTRAS", "DISCONNECT"}) {
        run(std::string("%") + keyword);
        EXPECT_EQ(status(), "Command completed") << keyword;
    }
    // After the loop of keywords, the toolbar shows the spatial and qbe buttons and the session is
    // no longer connected.
    EXPECT_TRUE(program().master().TB->button_visible("spatial"));
    EXPECT_TRUE(program().master().TB->button_visible("qbe"));
    EXPECT_FALSE(program().session.db_connected);

    // Without an SQL window the invalid keyword comes in a box.
    program().forms.cur_sql_form->unload();
    run("%FROB");
    EXPECT_EQ(dialogs().messages(), (std::vector<std::string>{"Invalid keyword=FROB"}));
}

TEST_F(RunnerTest, RefusedCommandsKeepTheirMessageAtTheEndOfTheRun) {
    open_sql();
    run("VALUES 1"); // PLOT needs an output window before it looks at its options
    // Each command given without arguments is refused. Its message is the last one of the run, so
    // it stays on the status line.
    for (const char *cmd : {"%VIEW", "%LOADSQL", "%IF", "%RUNSTATS", "%VAR", "%ERASE", "%MSG", "%PROMPT", "%ZAL",
                            "%EXPLAIN", "%PLOT", "%GRAPH", "%COMPARE"}) {
        run(cmd);
        EXPECT_EQ(status(), "No arguments supplied") << cmd;
    }
    run("%CONNECT FOO=1");
    EXPECT_EQ(status(), "Invalid keyword=FOO");
}

TEST_F(RunnerTest, CommandWithAnOpenQuoteDoesNotRun) {
    open_sql();
    // The handle is saved to prove that the refused CONNECT left the current connection in place.
    const SQLHDBC connection = program().session.hdbc;
    run("%CONNECT DATABASE=\"NOSUCH");
    EXPECT_EQ(status(), "No ending quote found in command string");
    EXPECT_EQ(program().session.hdbc, connection);
    EXPECT_TRUE(program().session.db_connected);
    EXPECT_EQ(program().settings.db_name, "SAMPLE");

    // The first command sets Q to 1. The second has an open quote and does nothing at all, so P
    // stays unset and Q keeps 1. var_sub leaves the unknown "[P]" as it stands.
    run("%VAR Q=1;%VAR P=2 Q='abc");
    EXPECT_EQ(status(), "No ending quote found in command string");
    EXPECT_EQ(var_sub(program().vars, "[Q][P]"), "1[P]");

    // The run goes on after it, as after any failing statement.
    run("%VAR Q=\"x;INSERT INTO T VALUES (1)");
    EXPECT_EQ(values(), "1");
    EXPECT_TRUE(program().run.cmd_error);
}

TEST_F(RunnerTest, VariablesAreSubstitutedBeforeAnythingElse) {
    open_sql();
    // Substitution happens before the text is split. P becomes "%", so "[P] INSERT ..." turns into
    // "% INSERT ...", which is a comment. Only 7 is inserted.
    run("%VAR N=7 P=%;INSERT INTO T VALUES ([N]);[P] INSERT INTO T VALUES (8)");
    EXPECT_EQ(values(), "7");
}

TEST_F(RunnerTest, EraseDeletesTheFilesItsNameMatches) {
    open_sql();
    for (const char *f : {"a1.tmp", "a22.tmp", "b.tmp", "a1.txt", "keep"})
        write_text(fx.dir / f, "x");
    fs::create_directory(fx.dir / "sub");
    write_text(fx.dir / "sub" / "c.tmp", "x");

    // "?" matches exactly one character: a1.tmp is erased but a22.tmp is not. The later "*.tmp"
    // stays out of sub.
    command("%ERASE a?.tmp");
    EXPECT_EQ(status(), "File erased: a?.tmp");
    EXPECT_FALSE(fs::exists(fx.dir / "a1.tmp"));
    EXPECT_TRUE(fs::exists(fx.dir / "a22.tmp"));
    command("%ERASE *.tmp");
    EXPECT_FALSE(fs::exists(fx.dir / "a22.tmp"));
    EXPECT_FALSE(fs::exists(fx.dir / "b.tmp"));
    EXPECT_TRUE(fs::exists(fx.dir / "a1.txt"));
    EXPECT_TRUE(fs::exists(fx.dir / "sub" / "c.tmp"));
    command("%ERASE sub/*");
    EXPECT_FALSE(fs::exists(fx.dir / "sub" / "c.tmp"));
    command("%ERASE keep");
    EXPECT_FALSE(fs::exists(fx.dir / "keep"));
    // A name that matches no file still reports the erase.
    command("%ERASE nothing-here");
    EXPECT_EQ(status(), "File erased: nothing-here");
    EXPECT_TRUE(fs::exists(fx.dir / "a1.txt"));

    command("%ERASE");
    EXPECT_EQ(status(), "No arguments supplied");
}

TEST_F(RunnerTest, StatementWithANulByteIsHandedOverWholeAndTheRunGoesOn) {
    open_sql();
    // The statement is 34 bytes: 24 bytes of text, a zero byte and " trailing". Passed whole, it
    // fails, and the insert of 2 after it still runs.
    run(std::string("INSERT INTO T VALUES (1)\0 trailing", 34) + ";INSERT INTO T VALUES (2)");
    EXPECT_EQ(values(), "2");
    QTreeWidgetItem *first = queries().topLevelItem(1);
    EXPECT_EQ(node_image(first), "sql-error");
    EXPECT_NE(child_texts(first).back().find("0x00"), std::string::npos);
}

} // namespace
