// SQLCancel and the yield procedure: a statement without end stopped from the procedure on its
// own thread or from another thread, its change undone; a cancel while nothing runs does nothing.
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace kestle_test;

namespace {

// Counts to 10^9: a statement that does not end while a test waits.
constexpr const char *endless_count =
    "WITH RECURSIVE C(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM C WHERE N < 1000000000) SELECT COUNT(*) FROM C";
// Inserts rows from the first step on; ten million of them end it, should the cancel fail.
constexpr const char *long_insert = "INSERT INTO T (A) WITH RECURSIVE C(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM C "
                                    "WHERE N < 10000000) SELECT N FROM C";
constexpr const char *interrupted_message =
    "[ZAL][CLI Driver][ZAL] SQL0952N  Processing was cancelled due to an interrupt.  SQLSTATE=57014";

// The yield procedure of a test: counts its calls and cancels the statement at call cancel_at.
struct Yield {
    SQLHSTMT stmt = 0;
    int cancel_at = 0; // 0: never
    int calls = 0;
    SQLRETURN cancelled = -100; // what SQLCancel returned
    static void proc(SQLPOINTER context) {
        auto &y = *static_cast<Yield *>(context);
        if (++y.calls == y.cancel_at)
            y.cancelled = SQLCancel(y.stmt);
    }
};

class CliCancel : public ::testing::Test {
protected:
    TempHome home;
    Client db{"SAMPLE"};
    SQLHSTMT h = 0;
    Yield yield;
    void SetUp() override {
        ASSERT_EQ(db.last.rc, SQL_SUCCESS) << db.last.message;
        ASSERT_TRUE(db.run("CREATE TABLE T (A INTEGER)").ok()) << db.last.message;
        ASSERT_EQ(SQLAllocStmt(db.hdbc, &h), SQL_SUCCESS);
        yield.stmt = h;
        ASSERT_EQ(SQLSetYieldProc(db.hdbc, &Yield::proc, &yield), SQL_SUCCESS);
    }
    void TearDown() override { SQLFreeStmt(h, SQL_DROP); }
    SQLRETURN execute(const std::string &sql) {
        const SQLRETURN rc = SQLPrepare(h, (SQLCHAR *)sql.data(), SQL_NTS);
        return rc == SQL_SUCCESS ? SQLExecute(h) : rc;
    }
    void expect_interrupted(SQLRETURN rc) {
        ASSERT_EQ(rc, SQL_ERROR);
        const Result r = diagnostic(rc, db.henv, db.hdbc, h);
        EXPECT_EQ(r.sqlcode, -952);
        EXPECT_EQ(r.sqlstate, "57014");
        EXPECT_EQ(r.message, interrupted_message);
    }
    std::string rows() { return db.value("SELECT COUNT(*) FROM T"); }
};

} // namespace

TEST_F(CliCancel, TheYieldProcedureCancelsTheStatementItRunsIn) {
    // as execute starts: nothing runs at all
    yield.cancel_at = 1;
    expect_interrupted(execute("INSERT INTO T VALUES (1)"));
    EXPECT_EQ(yield.cancelled, SQL_SUCCESS);
    EXPECT_EQ(rows(), "0");

    // in the middle of the engine's work: the rows inserted so far go again
    yield = {h, 3};
    expect_interrupted(execute(long_insert));
    EXPECT_EQ(yield.calls, 3);
    EXPECT_EQ(rows(), "0");

    yield = {h, 3};
    expect_interrupted(execute(endless_count));

    // while rows are fetched one by one
    yield = {h, 0};
    ASSERT_EQ(execute("WITH RECURSIVE C(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM C WHERE N < 1000000000) "
                      "SELECT N FROM C"),
              SQL_SUCCESS);
    yield.cancel_at = yield.calls + 2;
    SQLRETURN rc = SQL_SUCCESS;
    int fetched = 0;
    while ((rc = SQLFetch(h)) == SQL_SUCCESS)
        ++fetched;
    expect_interrupted(rc);
    EXPECT_GT(fetched, 0);

    // The next statement runs as if nothing had happened.
    yield = {h, 0};
    ASSERT_EQ(execute("INSERT INTO T VALUES (2)"), SQL_SUCCESS);
    EXPECT_EQ(rows(), "1");
}

TEST_F(CliCancel, ACancelWhileNothingRunsDoesNothing) {
    EXPECT_EQ(SQLCancel(h), SQL_SUCCESS);
    ASSERT_EQ(execute("INSERT INTO T VALUES (1)"), SQL_SUCCESS);
    EXPECT_EQ(SQLCancel(h), SQL_SUCCESS);
    ASSERT_EQ(execute("INSERT INTO T VALUES (2)"), SQL_SUCCESS);
    EXPECT_EQ(rows(), "2");
    // a statement prepared and not yet executed
    ASSERT_EQ(SQLPrepare(h, (SQLCHAR *)"INSERT INTO T VALUES (3)", SQL_NTS), SQL_SUCCESS);
    EXPECT_EQ(SQLCancel(h), SQL_SUCCESS);
    EXPECT_EQ(SQLExecute(h), SQL_SUCCESS);
    EXPECT_EQ(rows(), "3");

    EXPECT_EQ(SQLCancel(0), SQL_INVALID_HANDLE);
    EXPECT_EQ(SQLCancel(db.hdbc), SQL_INVALID_HANDLE);
    EXPECT_EQ(SQLSetYieldProc(h, &Yield::proc, &yield), SQL_INVALID_HANDLE);
}

TEST_F(CliCancel, AnotherThreadCancelsARunningStatement) {
    ASSERT_EQ(SQLSetYieldProc(db.hdbc, nullptr, nullptr), SQL_SUCCESS);
    std::atomic<bool> done{false};
    SQLRETURN rc = -100;
    std::thread running([&] {
        rc = execute(endless_count);
        done = true;
    });
    // A cancel before the statement starts is lost: the thread cancels until it has ended.
    while (!done) {
        EXPECT_EQ(SQLCancel(h), SQL_SUCCESS);
        std::this_thread::yield();
    }
    running.join();
    expect_interrupted(rc);
    EXPECT_EQ(yield.calls, 0);
}
