// The catalog: the statements the program sends, live contents, creators and statistics.
#include "test_support.h"

#include <zalapp.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestle_test;

namespace {

// Compares whole rows with vector equality, so every cell must match in order and the row must
// have the same number of cells; an empty result never matches.
bool has_row(const Result &r, const std::vector<std::string> &row) {
    return std::find(r.rows.begin(), r.rows.end(), row) != r.rows.end();
}

// Builds a zero-filled request that names one table, with the qualifier the caller writes (as in
// "ME.STAFF"), and runs it at the current request version. request.table points into name, so name
// must stay alive for the whole call.
int32_t runstats(const std::string &name) {
    zal_runstats_request request{};
    request.table = name.c_str();
    request.flags = ZAL_RUNSTATS_TABLE;
    zal_sqlca ca{};
    int32_t code = zalRunstats(ZAL_RUNSTATS_VERSION, &request, &ca);
    // The returned code and the sqlca's sqlcode must agree. EXPECT rather than ASSERT lets the
    // helper still return the code, so callers can compare it with a failure code too.
    EXPECT_EQ(code, ca.sqlcode);
    return code;
}

} // namespace

// Runs catalog queries in the form a program sends them and checks the column names, some known
// rows, and that each filter is applied.
TEST(Catalog, AnswersTheProgramsStatementsAsWritten) {
    TempHome home;
    Client db("SAMPLE");
    // The user is read first because the next query filters on CREATOR=USER; an empty user would
    // make that query match nothing and the row checks would say little.
    const std::string user = db.value("VALUES CURRENT USER");
    ASSERT_FALSE(user.empty());

    Result tables = db.run("SELECT NAME, TYPE FROM SYSORL.SYSTABLES WHERE CREATOR=USER AND NAME LIKE '%EMP%'");
    ASSERT_TRUE(tables.ok()) << tables.message;
    EXPECT_EQ(tables.columns, (std::vector<std::string>{"NAME", "TYPE"}));
    EXPECT_TRUE(has_row(tables, {"EMPLOYEE", "T"}));
    // Checking every row, and not only that EMPLOYEE is present, proves the LIKE filter was
    // applied and is not just listing all tables.
    for (const auto &row : tables.rows)
        EXPECT_NE(row[0].find("EMP"), std::string::npos);

    // The two spaces before the pattern are part of the text as written and must still parse.
    Result columns = db.run("SELECT TBNAME, NAME, COLTYPE, LENGTH, SCALE FROM SYSORL.SYSCOLUMNS WHERE TBNAME LIKE  '%EMP%'");
    ASSERT_TRUE(columns.ok()) << columns.message;
    // Cells come back as text: DECIMAL(9,2) shows LENGTH 9 and SCALE 2, and CHAR(6) shows scale 0.
    EXPECT_TRUE(has_row(columns, {"EMPLOYEE", "SALARY", "DECIMAL", "9", "2"}));
    EXPECT_TRUE(has_row(columns, {"EMPLOYEE", "EMP_NO", "CHAR", "6", "0"}));

    Result one = db.run("SELECT NAME FROM SYSORL.SYSTABLES WHERE NAME='EMPLOYEE'");
    // Exactly one row, so EMPLOYEE is listed once under the name filter.
    EXPECT_EQ(one.rows, (std::vector<std::vector<std::string>>{{"EMPLOYEE"}}));
    // An unknown name gives an empty result, not an error.
    EXPECT_TRUE(db.run("SELECT NAME FROM SYSORL.SYSTABLES WHERE NAME='NOPE'").rows.empty());
}

// Objects created over live connections show up in the catalog at once, with their names in upper
// case and the creator who made each one.
TEST(Catalog, IsLiveInUpperCaseWithTheCreatorOfEachTable) {
    TempHome home;
    Client alice("SAMPLE", "alice");
    // The mixed-case user "Bob" must appear as CREATOR "BOB".
    Client bob("SAMPLE", "Bob");
    // Lower-case DDL is stored under the upper-case name LOWER_CASE, which Bob's view then reaches
    // without a qualifier.
    ASSERT_TRUE(alice.run("create table lower_case (id integer, label varchar(12) not null)").ok()) << alice.last.message;
    ASSERT_TRUE(bob.run("CREATE VIEW BOBS_VIEW AS SELECT ID FROM LOWER_CASE").ok()) << bob.last.message;

    Result r = bob.run("SELECT NAME, CREATOR, TYPE, COLCOUNT, CARD FROM SYSORL.SYSTABLES WHERE NAME IN ('LOWER_CASE', 'BOBS_VIEW') ORDER BY NAME");
    // CARD is -1 until statistics are gathered. COLCOUNT is 1 for the view's single column and 2
    // for the table. TYPE is V for a view and T for a table.
    EXPECT_EQ(r.rows, (std::vector<std::vector<std::string>>{{"BOBS_VIEW", "BOB", "V", "1", "-1"},
                                                            {"LOWER_CASE", "ALICE", "T", "2", "-1"}}));
    Result cols = alice.run("SELECT NAME, COLNO, COLTYPE, LENGTH, NULLS, TBCREATOR FROM SYSORL.SYSCOLUMNS WHERE TBNAME = 'LOWER_CASE'");
    // COLNO starts at 0. NULLS is Y for a nullable column and N for NOT NULL. LENGTH is 4 for
    // INTEGER and the declared 12 for VARCHAR(12).
    EXPECT_EQ(cols.rows, (std::vector<std::vector<std::string>>{{"ID", "0", "INTEGER", "4", "Y", "ALICE"},
                                                               {"LABEL", "1", "VARCHAR", "12", "N", "ALICE"}}));
    // For alice, USER is ALICE, so Bob's view does not count as hers.
    EXPECT_EQ(alice.value("SELECT COUNT(*) FROM SYSORL.SYSTABLES WHERE CREATOR = USER AND NAME = 'BOBS_VIEW'"), "0");

    ASSERT_TRUE(bob.run("DROP VIEW BOBS_VIEW").ok());
    // A drop on one connection removes the row as seen from another.
    EXPECT_EQ(alice.value("SELECT COUNT(*) FROM SYSORL.SYSTABLES WHERE NAME = 'BOBS_VIEW'"), "0");
    // the product's own bookkeeping never shows
    EXPECT_EQ(alice.value("SELECT COUNT(*) FROM SYSORL.SYSTABLES WHERE NAME LIKE 'SYSZAL%' OR NAME LIKE 'SQLITE%'"), "0");

    // An R*Tree is listed; the tables that hold its nodes are not.
    ASSERT_TRUE(alice.run("CREATE VIRTUAL TABLE SPOTS USING RTREE_I32 (ID, X1, X2)").ok()) << alice.last.message;
    // LIKE 'SPOTS%' would also match any table whose name starts with SPOTS, so a single row shows
    // that only the virtual table itself is listed.
    Result spots = alice.run("SELECT NAME FROM SYSORL.SYSTABLES WHERE NAME LIKE 'SPOTS%'");
    EXPECT_EQ(spots.rows, (std::vector<std::vector<std::string>>{{"SPOTS"}}));
    // In LIKE, '_' matches any one character, so 'SPOTS_%' matches every longer name starting with
    // SPOTS. A count of 0 means no node tables reach SYSCOLUMNS.
    EXPECT_EQ(alice.value("SELECT COUNT(*) FROM SYSORL.SYSCOLUMNS WHERE TBNAME LIKE 'SPOTS_%'"), "0");
}

// A CREATE refused because the name is taken must not rewrite the creator already recorded for
// that name.
TEST(Catalog, FailedCreateKeepsTheCreator) {
    TempHome home;
    Client db("SAMPLE", "carol");
    // The creator is read before the failing CREATE so it can be compared afterwards.
    const std::string creator = db.value("SELECT CREATOR FROM SYSORL.SYSTABLES WHERE NAME = 'EMPLOYEE'");
    EXPECT_FALSE(db.run("CREATE TABLE EMPLOYEE (X INT)").ok());
    // -601 is the code this test expects for a name that already exists.
    EXPECT_EQ(db.last.sqlcode, -601);
    EXPECT_EQ(db.value("SELECT CREATOR FROM SYSORL.SYSTABLES WHERE NAME = 'EMPLOYEE'"), creator);
    // This guards the meaning of the check: if the sample table were already CAROL's, an unchanged
    // creator would prove nothing.
    EXPECT_NE(creator, "CAROL");
}

// Statistics fill CARD only through an open connection; bad requests and unknown or internal
// tables are refused with distinct codes.
TEST(Catalog, RunstatsFillsCardOnTheCurrentConnection) {
    TempHome home;
    // No Client exists yet, so there is no connection for runstats to use.
    EXPECT_EQ(runstats("X.STAFF"), ZAL_SQLCODE_NO_CONNECTION);
    Client db("SAMPLE");
    const std::string staff = db.value("SELECT COUNT(*) FROM STAFF");
    // -1 marks a table whose rows were never counted.
    EXPECT_EQ(db.value("SELECT CARD FROM SYSORL.SYSTABLES WHERE NAME = 'STAFF'"), "-1");
    EXPECT_EQ(runstats(db.value("VALUES USER") + ".STAFF"), 0);
    // After runstats, CARD equals the row count read directly.
    EXPECT_EQ(db.value("SELECT CARD FROM SYSORL.SYSTABLES WHERE NAME = 'STAFF'"), staff);

    ASSERT_TRUE(db.run("CREATE TABLE EMPTY_ONE (A INT)").ok());
    // The test expects success with the qualifier ME as well as with the user's own name.
    EXPECT_EQ(runstats("ME.EMPTY_ONE"), 0);
    // An empty table gets 0, which is distinct from -1 for "never counted".
    EXPECT_EQ(db.value("SELECT CARD FROM SYSORL.SYSTABLES WHERE NAME = 'EMPTY_ONE'"), "0");

    EXPECT_EQ(runstats("ME.NO_SUCH_TABLE"), ZAL_SQLCODE_NO_TABLE);
    // An internal bookkeeping table is reported as not existing, just like an unknown name.
    EXPECT_EQ(runstats("ME.SYSZAL_STATS"), ZAL_SQLCODE_NO_TABLE);
    // A zero-filled request has no table, so it is refused as a bad request.
    zal_runstats_request request{};
    zal_sqlca ca{};
    EXPECT_EQ(zalRunstats(ZAL_RUNSTATS_VERSION, &request, &ca), ZAL_SQLCODE_BAD_REQUEST);
    request.table = "ME.STAFF";
    // An explicit version 1 is refused even when the request names a table.
    EXPECT_EQ(zalRunstats(1, &request, &ca), ZAL_SQLCODE_BAD_REQUEST);
}

// One database, one namespace: a name qualified by a schema reaches its object where the schema
// is the object's creator's or the current one, in every kind of statement.
TEST(Catalog, NamesQualifiedByTheirSchemaReachTheirCreatorsObjects) {
    TempHome home;
    Client owner("SAMPLE");
    Client alice("SAMPLE", "alice");
    Client bob("SAMPLE", "bob");
    // me is the owner's schema; the next line checks that the sample tables belong to it, which
    // the steps rely on.
    const std::string me = owner.value("VALUES CURRENT SCHEMA");
    ASSERT_EQ(owner.value("SELECT CREATOR FROM SYSORL.SYSTABLES WHERE NAME = 'EMPLOYEE'"), me);
    // One statement run by one connection, with the sqlcode expected; rows are compared only when
    // the expected list is not empty.
    struct Step {
        // A reference, so every step acts through the three connections opened above, which must
        // outlive the array.
        Client &by;
        std::string sql;
        SQLINTEGER sqlcode;
        std::vector<std::vector<std::string>> rows; // when the statement gives rows
    };
    // The count is taken once; every later count of EMPLOYEE, through any schema that reaches it,
    // must give the same number.
    const std::string count = owner.value("SELECT COUNT(*) FROM EMPLOYEE");
    // Steps run in order and depend on each other. For example, alice creates BOB.B1, so bob's
    // insert and the later DROP by bob work, and ALICE.B1 fails for the owner. T2 exists under the
    // owner's name, so IF NOT EXISTS succeeds through alice's own schema or the owner's, but fails
    // with -601 through BOB.
    const Step steps[] = {
        {owner, "VALUES CURRENT SCHEMA", 0, {{me}}},
        {owner, "SELECT COUNT(*) FROM " + me + ".EMPLOYEE", 0, {{count}}},
        {owner, "INSERT INTO " + me + ".DEPARTMENT (DEPT_NO, DEPT_NAME, ADMIN_DEPT) VALUES ('Z01', 'Z', 'A00')", 0, {}},
        {owner, "CREATE TABLE " + me + ".T2 (A INT)", 0, {}},
        {owner, "SELECT CREATOR FROM SYSORL.SYSTABLES WHERE NAME = 'T2'", 0, {{me}}},
        // the creator's schema and the current one reach an object; another does not
        {alice, "SELECT COUNT(*) FROM " + me + ".EMPLOYEE", 0, {{count}}},
        {alice, "SELECT COUNT(*) FROM alice.employee", 0, {{count}}},
        {alice, "SELECT COUNT(*) FROM BOB.EMPLOYEE", -204, {}},
        {alice, "SELECT COUNT(*) FROM NOBODY.NO_TABLE", -204, {}},
        // a new object named with a schema is that schema's
        {alice, "CREATE TABLE BOB.B1 (ID INT NOT NULL PRIMARY KEY, V VARCHAR(8))", 0, {}},
        {alice, "SELECT CREATOR FROM SYSORL.SYSTABLES WHERE NAME = 'B1'", 0, {{"BOB"}}},
        {bob, "INSERT INTO BOB.B1 VALUES (1, 'one')", 0, {}},
        {alice, "INSERT INTO ALICE.B1 (ID, V) VALUES (2, 'two')", 0, {}},
        {owner, "INSERT INTO ALICE.B1 VALUES (3, 'three')", -204, {}},
        {bob, "UPDATE BOB.B1 SET V = 'uno' WHERE BOB.B1.ID = 1", 0, {}},
        {owner, "UPDATE ALICE.B1 SET V = NULL", -204, {}},
        {owner, "SELECT B1.V FROM B1 WHERE ALICE.B1.ID = 1", -204, {}},
        {owner, "SELECT BOB.B1.V, D.DEPT_NAME FROM BOB.B1, " + me + ".DEPARTMENT D WHERE D.DEPT_NO = 'Z01' ORDER BY 1",
         0, {{"two", "Z"}, {"uno", "Z"}}},
        {bob, "CREATE VIEW BOB.BV AS SELECT V FROM BOB.B1 WHERE ID = 1", 0, {}},
        {alice, "SELECT V FROM BOB.BV", 0, {{"uno"}}},
        {owner, "SELECT V FROM ALICE.BV", -204, {}},
        {alice, "CREATE FUNCTION BOB.TWICE (X INT) RETURNS INT LANGUAGE SQL DETERMINISTIC RETURN X * 2", 0, {}},
        {owner, "VALUES BOB.TWICE(21)", 0, {{"42"}}},
        {owner, "SELECT ID FROM BOB.B1 WHERE BOB.TWICE(ID) = 4", 0, {{"2"}}},
        {owner, "VALUES ALICE.TWICE(1)", -204, {}},
        {owner, "CREATE FUNCTION ALICE.THRICE (X INT) RETURNS INT LANGUAGE SQL RETURN ALICE.TWICE(X) + X", -204, {}},
        {alice, "CREATE OR REPLACE FUNCTION CAROL.TWICE (X INT) RETURNS INT LANGUAGE SQL RETURN X", -454, {}},
        {owner, "DELETE FROM ALICE.B1", -204, {}},
        {bob, "DELETE FROM BOB.B1 WHERE ID = 2", 0, {}},
        {owner, "DROP VIEW ALICE.BV", -204, {}},
        {owner, "DROP TABLE ALICE.B1", -204, {}},
        {owner, "DROP FUNCTION ALICE.TWICE", -204, {}},
        {alice, "CREATE TABLE IF NOT EXISTS BOB.T2 (A INT)", -601, {}},
        {alice, "CREATE TABLE IF NOT EXISTS ALICE.T2 (A INT)", 0, {}},
        {owner, "CREATE TABLE IF NOT EXISTS " + me + ".T2 (A INT)", 0, {}},
        {bob, "SELECT COUNT(*) FROM BOB.B1", 0, {{"1"}}},
        {bob, "DROP VIEW BOB.BV", 0, {}},
        {alice, "DROP FUNCTION BOB.TWICE", 0, {}},
        {bob, "DROP TABLE BOB.B1", 0, {}},
        {owner, "SELECT COUNT(*) FROM SYSORL.SYSTABLES WHERE NAME IN ('B1', 'BV')", 0, {{"0"}}},
    };
    for (const Step &s : steps) {
        Result r = s.by.run(s.sql);
        EXPECT_EQ(r.sqlcode, s.sqlcode) << s.sql << ": " << r.message;
        // Every -204 message must contain a dot, so the error names the qualified name and not
        // only the object.
        if (s.sqlcode == -204) {
            EXPECT_NE(r.message.find("."), std::string::npos) << s.sql << ": names the schema: " << r.message;
        }
        // Steps with an empty expected list skip the row check.
        if (!s.rows.empty()) {
            EXPECT_EQ(r.rows, s.rows) << s.sql;
        }
    }
}

// A statement looks its names up as it is prepared and again at each later execute, whatever
// its text's translation was before: one prepared before the object changed hands finds it gone.
TEST(Catalog, StatementsLookTheirSchemasUpAtEachPrepareAndExecute) {
    TempHome home;
    Client alice("SAMPLE", "alice");
    Client bob("SAMPLE", "bob");
    const std::string insert = "INSERT INTO BOB.B2 VALUES (1)";
    // Before B2 exists, the qualified insert fails.
    EXPECT_EQ(alice.run(insert).sqlcode, -204);
    ASSERT_TRUE(bob.run("CREATE TABLE B2 (A INT)").ok());
    // Once bob creates B2, the same text succeeds. This shows that the earlier failure is not
    // remembered for the text.
    EXPECT_TRUE(alice.run(insert).ok()) << alice.last.message;
    SQLHSTMT h = 0;
    // This handle is prepared and executed while B2 is still Bob's.
    ASSERT_EQ(SQLAllocStmt(alice.hdbc, &h), SQL_SUCCESS);
    ASSERT_EQ(SQLPrepare(h, (SQLCHAR *)insert.c_str(), SQL_NTS), SQL_SUCCESS);
    EXPECT_EQ(SQLExecute(h), SQL_SUCCESS);
    ASSERT_TRUE(bob.run("DROP TABLE B2").ok());
    // B2 changes hands: Bob's is dropped and alice creates her own under the same name.
    ASSERT_TRUE(alice.run("CREATE TABLE B2 (A INT)").ok());
    // Re-executing looks BOB.B2 up again and finds it gone, instead of writing into Alice's new
    // B2.
    EXPECT_EQ(SQLExecute(h), SQL_ERROR);
    EXPECT_EQ(diagnostic(SQL_ERROR, alice.henv, alice.hdbc, h).sqlcode, -204);
    SQLFreeStmt(h, SQL_DROP);
    // Alice's B2 is empty, so the stale statement wrote nothing into it.
    EXPECT_EQ(alice.value("SELECT COUNT(*) FROM B2"), "0");
}

// The product's own tables and the catalog are read-only to statements, a trigger's included;
// reading them is allowed, and the product itself still keeps them.
TEST(Catalog, IsReadOnlyToStatements) {
    TempHome home;
    Client db("SAMPLE");
    // The function gives SYSZAL_FUNCTIONS a row to protect and to check later.
    ASSERT_TRUE(db.run("CREATE FUNCTION PLUS1 (X INTEGER) RETURNS INTEGER LANGUAGE SQL RETURN X + 1").ok())
        << db.last.message;
    ASSERT_TRUE(db.run("CREATE TABLE MINE (A INTEGER)").ok());
    // The trigger would empty the function bookkeeping whenever MINE gets a row; the last case
    // fires it.
    ASSERT_TRUE(db.run("CREATE TRIGGER WIPE AFTER INSERT ON MINE BEGIN DELETE FROM SYSZAL_FUNCTIONS; END").ok())
        << db.last.message;
    // Three counts joined as "a/b/c" in one value, so a single comparison covers all three
    // bookkeeping tables before and after.
    const std::string bookkeeping = "SELECT (SELECT COUNT(*) FROM SYSZAL_TABLES) || '/' || (SELECT COUNT(*) FROM "
                                    "SYSZAL_FUNCTIONS) || '/' || (SELECT COUNT(*) FROM SYSZAL_STATS)";
    const std::string before = db.value(bookkeeping);
    // Each case is a statement and the operation name its refusal message must show.
    const struct {
        const char *sql;
        const char *operation;
    } cases[] = {
        {"DROP TABLE SYSZAL_TABLES", "DROP TABLE"},
        {"DELETE FROM SYSZAL_FUNCTIONS", "DELETE"},
        {"DELETE FROM \"syszal_functions\"", "DELETE"},
        {"UPDATE SYSZAL_TABLES SET CREATOR = 'SOMEONE'", "UPDATE"},
        {"INSERT INTO SYSZAL_STATS (NAME, CARD) VALUES ('MINE', 5)", "INSERT"},
        {"ALTER TABLE SYSZAL_STATS ADD COLUMN X INTEGER", "ALTER TABLE"},
        {"CREATE INDEX BY_CREATOR ON SYSZAL_TABLES (CREATOR)", "CREATE INDEX"},
        {"CREATE TRIGGER SPY AFTER INSERT ON SYSZAL_TABLES BEGIN SELECT 1; END", "CREATE TRIGGER"},
        // a table of the product's names would stand in for the product's own
        {"CREATE TEMP TABLE SYSZAL_TABLES (NAME VARCHAR(128), CREATOR VARCHAR(128))", "CREATE TABLE"},
        {"CREATE VIEW SYSZAL_MORE AS SELECT 1 AS X", "CREATE VIEW"},
        {"CREATE TABLE SYSORL.SYSTABLES (NAME VARCHAR(128))", "CREATE TABLE"},
        {"DROP TABLE SYSORL.SYSCOLUMNS", "DROP TABLE"},
        {"DELETE FROM SYSORL.SYSTABLES", "DELETE"},
        {"UPDATE SYSORL.SYSTABLES SET CREATOR = 'SOMEONE'", "UPDATE"},
        // the user's trigger runs inside the user's statement
        {"INSERT INTO MINE VALUES (1)", "DELETE"},
    };
    for (const auto &k : cases) {
        const Result r = db.run(k.sql);
        EXPECT_EQ(r.sqlcode, -607) << k.sql << ": " << r.message;
        EXPECT_EQ(r.sqlstate, "42832") << k.sql;
        // The two spaces after SQL0607N are part of the message's format.
        EXPECT_NE(r.message.find("SQL0607N  \"" + std::string(k.operation) + "\" is not defined for system objects."),
                  std::string::npos)
            << k.sql << ": " << r.message;
    }
    // Unchanged counts show that no refused statement applied part of its change.
    EXPECT_EQ(db.value(bookkeeping), before);
    // a copy of the whole database is another database's catalog, which it may write
    const std::string copy = (home.path() / "COPY.db").string();
    // VACUUM INTO writes a separate database file, so it is allowed even though the copy holds the
    // catalog.
    EXPECT_TRUE(db.run("VACUUM INTO '" + copy + "'").ok()) << db.last.message;
    // The function still works after all the refusals.
    EXPECT_EQ(db.value("VALUES PLUS1(1)"), "2");
    // The catalog lists itself: SYSTABLES appears once in SYSORL.SYSTABLES.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM SYSORL.SYSTABLES WHERE NAME = 'SYSTABLES'"), "1");

    // A view that only reads a bookkeeping table is allowed and gets the current user as its
    // creator.
    ASSERT_TRUE(db.run("CREATE VIEW OVER_CATALOG AS SELECT NAME FROM SYSZAL_TABLES").ok()) << db.last.message;
    EXPECT_EQ(db.value("SELECT CREATOR FROM SYSORL.SYSTABLES WHERE NAME = 'OVER_CATALOG'"), db.value("VALUES USER"));
    // The trigger is dropped first; otherwise its DELETE would make the insert be refused again.
    ASSERT_TRUE(db.run("DROP TRIGGER WIPE").ok());
    ASSERT_TRUE(db.run("INSERT INTO MINE VALUES (1)").ok());
    // Statistics write into SYSZAL_STATS, so the product still keeps the tables that statements
    // may not change.
    EXPECT_EQ(runstats(db.value("VALUES USER") + ".MINE"), 0);
    EXPECT_EQ(db.value("SELECT CARD FROM SYSORL.SYSTABLES WHERE NAME = 'MINE'"), "1");
    ASSERT_TRUE(db.run("DROP TABLE MINE").ok());
    ASSERT_TRUE(db.run("DROP FUNCTION PLUS1").ok()) << db.last.message;
    // Dropping the table also removes its statistics row.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM SYSZAL_STATS WHERE NAME = 'MINE'"), "0");
    // With PLUS1 dropped, no functions are left, so PLUS1 was the only row here.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM SYSZAL_FUNCTIONS"), "0");
}
