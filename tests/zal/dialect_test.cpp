// The ZAL dialect's translation into the engine's SQL, and the lexer under it.
#include "dialect.h"

#include <gtest/gtest.h>

using zal::StatementKind;
using zal::translate;

namespace {

// The translation with runs of blanks folded, so cases read as written.
std::string folded(const std::string &sql) {
    std::string out;
    // Each blank is dropped when the output is still empty or already ends in a blank, so leading
    // blanks vanish and a run keeps only its first; e.g. "A  ,   B" becomes "A , B". Only the
    // space character folds, so newlines that the comment cases depend on survive.
    for (char c : translate(sql).sql) {
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out += c;
    }
    // After folding, at most one blank can be left at the end, and it is removed so an expected
    // string never needs one.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace

// Each case pairs dialect input with the folded engine text. Worked numbers: K, M and G multiply
// by 1024, 1024² and 1024³, so BLOB(2M) becomes 2097152, and a FETCH FIRST count too large for a
// signed 64-bit integer is clamped to 9223372036854775807.
TEST(Dialect, TranslatesTheDialect) {
    const std::pair<const char *, const char *> cases[] = {
        {"values current user", "VALUES (ZAL_USER())"},
        {"VALUES 1, 2", "VALUES (1), (2)"},
        {"VALUES (1, 2), (3, 4)", "VALUES (1, 2), (3, 4)"},
        {"VALUES (1+2)*3", "VALUES ((1+2)*3)"},
        {"select user, current_user, current schema from t", "SELECT ZAL_USER(), ZAL_USER(), ZAL_USER() FROM T"},
        {"SELECT CURRENT DATE, CURRENT TIME, CURRENT TIMESTAMP FROM T",
         "SELECT ZAL_CURRENT_DATE(), ZAL_CURRENT_TIME(), ZAL_CURRENT_TIMESTAMP() FROM T"},
        {"SELECT * FROM T ORDER BY A FETCH FIRST 5 ROWS ONLY", "SELECT * FROM T ORDER BY A LIMIT 5"},
        {"SELECT * FROM T FETCH FIRST ROW ONLY", "SELECT * FROM T LIMIT 1"},
        {"SELECT * FROM T FETCH FIRST 99999999999999999999999 ROWS ONLY", "SELECT * FROM T LIMIT 9223372036854775807"},
        {"SELECT * FROM T FOR READ ONLY WITH UR", "SELECT * FROM T"},
        {"SELECT * FROM TABLE(airports()) AS A", "SELECT * FROM AIRPORTS() AS A"},
        {"SELECT * FROM TABLE ( f(1, 'x') ) x", "SELECT * FROM F(1, 'x') X"},
        {"CREATE TABLE P (PIC BLOB(2M), TXT CLOB(32K), V VARCHAR(1k))",
         "CREATE TABLE P (PIC BLOB(2097152), TXT CLOB(32768), V VARCHAR(1024))"},
        {"CREATE TABLE B (X VARCHAR(8) FOR BIT DATA)", "CREATE TABLE B (X VARCHAR(8) )"},
        {"CREATE TABLE K (ID INTEGER NOT NULL PRIMARY KEY, N INTEGER CHECK (N = INTEGER(N)))",
         "CREATE TABLE K (ID INT NOT NULL PRIMARY KEY, N INT CHECK (N = INTEGER(N)))"},
        {"SELECT INTEGER(X) FROM T WHERE X IS NOT NULL", "SELECT INTEGER(X) FROM T WHERE X IS NOT NULL"},
        {"SELECT NAME FROM sysorl.systables", "SELECT NAME FROM SYSORL_SYSTABLES"},
        {"SELECT A CONCAT B FROM T", "SELECT A || B FROM T"},
        {"CREATE TABLE L (T TIMESTAMP DEFAULT CURRENT TIMESTAMP)",
         "CREATE TABLE L (T TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"},
        // names change case in their ASCII letters only
        {"select grüße from straße", "SELECT GRüßE FROM STRAßE"},
    };
    // The input is streamed into the failure message so a failing case can be told apart from the
    // others.
    for (auto [zal, engine] : cases)
        EXPECT_EQ(folded(zal), engine) << zal;
}

// Text inside quotes and comments keeps its case and its keywords, a USER reached through a
// qualifier stays a column name, and an unterminated string passes through as written.
TEST(Dialect, LeavesQuotesAndCommentsAlone) {
    const std::pair<const char *, const char *> cases[] = {
        {"SELECT 'user -- current date', \"Mixed\" FROM t", "SELECT 'user -- current date', \"Mixed\" FROM T"},
        {"SELECT 1 -- values 1, 2\nFROM t", "SELECT 1 -- values 1, 2\nFROM T"},
        {"SELECT /* fetch first 1 rows only */ x FROM t", "SELECT /* fetch first 1 rows only */ X FROM T"},
        {"SELECT 'it''s', X'0aff' FROM t", "SELECT 'it''s', X'0aff' FROM T"},
        {"SELECT T.USER FROM T", "SELECT T.USER FROM T"},
        {"SELECT 'unterminated", "SELECT 'unterminated"},
    };
    for (auto [zal, engine] : cases)
        EXPECT_EQ(folded(zal), engine) << zal;
}

// The object is upper-cased unless quoted, and any schema before it is dropped, so admin.v gives
// V. Only a plain ROLLBACK is Rollback; ROLLBACK TO SAVEPOINT is Other. A statement made only of a
// comment and a semicolon is Empty, with an empty object.
TEST(Dialect, ClassifiesStatementsAndNamesTheirObject) {
    struct Case {
        const char *sql;
        StatementKind kind;
        const char *object;
    };
    const Case cases[] = {
        {"create table emp_x (a int)", StatementKind::CreateTable, "EMP_X"},
        {"CREATE TABLE IF NOT EXISTS \"Quoted\" (a int)", StatementKind::CreateTable, "Quoted"},
        {"CREATE VIEW admin.v AS SELECT 1", StatementKind::CreateView, "V"},
        {"CREATE TABLE main.t (a int)", StatementKind::CreateTable, "T"},
        {"DROP TABLE IF EXISTS t", StatementKind::DropTable, "T"},
        {"DROP VIEW v", StatementKind::DropView, "V"},
        {"CREATE FUNCTION rgb (BLOB) RETURNS INTEGER EXTERNAL NAME 'k!rgb'", StatementKind::CreateFunction, "RGB"},
        {"DROP FUNCTION rgb", StatementKind::DropFunction, "RGB"},
        {"COMMIT WORK", StatementKind::Commit, ""},
        {"ROLLBACK", StatementKind::Rollback, ""},
        {"ROLLBACK TO SAVEPOINT a", StatementKind::Other, ""},
        {"  -- nothing\n ;", StatementKind::Empty, ""},
        {"SELECT 1", StatementKind::Other, ""},
    };
    for (const Case &c : cases) {
        zal::Translation t = translate(c.sql);
        EXPECT_EQ(t.kind, c.kind) << c.sql;
        EXPECT_EQ(t.object, c.object) << c.sql;
    }
}

// 2G is 2 × 1024³ = 2147483648 and is accepted, with invalid_length left empty. 3G and 2049M
// (2148532224) lie above it. 17179869184G is 2³⁴ × 2³⁰ = 2⁶⁴, which would wrap to 0 in 64-bit
// arithmetic. Each refused length is reported back exactly as it was written.
TEST(Dialect, LengthBeyondTwoGigabytesIsRefusedNotWrapped) {
    EXPECT_EQ(folded("CREATE TABLE P (PIC BLOB(2G))"), "CREATE TABLE P (PIC BLOB(2147483648))");
    EXPECT_EQ(translate("CREATE TABLE P (PIC BLOB(2G))").invalid_length, "");
    for (const char *length : {"17179869184G", "3G", "2049M", "99999999999999999999999999K"})
        EXPECT_EQ(translate(std::string("CREATE TABLE P (V VARCHAR(") + length + "))").invalid_length, length);
}

// Names in the list become markers numbered from 1 by their list position, X as ?1 and Y as ?2. A
// name used as a qualifier, as in y.x, stays a name, and only its case changes.
TEST(Dialect, ExpressionParametersBecomeMarkers) {
    EXPECT_EQ(zal::translate_expression("x * 2 + y.x + f(y)", {"X", "Y"}), "?1 * 2 + Y.X + F(?2)");
}

// Each noted entry holds the schema, the name, and whether it was called as a routine. Two-part
// names before a column, such as ROOT.EMPLOYEE.EMP_NO, lose their schema. A table named several
// times is noted once, in the order of its first appearance; in the INSERT, ROOT.F comes before
// ROOT.U. Two-part names that are table.column, the engine's MAIN and TEMP, and the SYSORL catalog
// are not noted.
TEST(Dialect, NamesQualifiedByTheirSchemaLoseItAndAreNoted) {
    struct Case {
        const char *sql;
        const char *engine;
        std::vector<zal::QualifiedName> noted;
    };
    const Case cases[] = {
        {"SELECT COUNT(*) FROM root.employee", "SELECT COUNT(*) FROM EMPLOYEE", {{"ROOT", "EMPLOYEE", false}}},
        {"SELECT ROOT.EMPLOYEE.EMP_NO, E.LAST_NAME, ROOT.EMPLOYEE.* FROM ROOT.EMPLOYEE JOIN \"ROOT\".DEPARTMENT D "
         "ON D.DEPT_NO = ROOT.EMPLOYEE.DEPT_NO, A.PROJECT P, TABLE(A.AIRPORTS()) AS X WHERE A.F(E.X) = P.Y",
         "SELECT EMPLOYEE.EMP_NO, E.LAST_NAME, EMPLOYEE.* FROM EMPLOYEE JOIN DEPARTMENT D ON D.DEPT_NO = "
         "EMPLOYEE.DEPT_NO, PROJECT P, AIRPORTS() AS X WHERE F(E.X) = P.Y",
         {{"ROOT", "EMPLOYEE", false}, {"ROOT", "DEPARTMENT", false}, {"A", "PROJECT", false},
          {"A", "AIRPORTS", true}, {"A", "F", true}}},
        {"INSERT INTO ROOT.T (A, B) SELECT X, ROOT.F(Y) FROM ROOT.U, ROOT.V ORDER BY X, Y",
         "INSERT INTO T (A, B) SELECT X, F(Y) FROM U, V ORDER BY X, Y",
         {{"ROOT", "T", false}, {"ROOT", "F", true}, {"ROOT", "U", false}, {"ROOT", "V", false}}},
        {"UPDATE ROOT.T SET A = ROOT.T.B, C = Q.D FROM ROOT.Q WHERE ROOT.T.K = Q.K",
         "UPDATE T SET A = T.B, C = Q.D FROM Q WHERE T.K = Q.K", {{"ROOT", "T", false}, {"ROOT", "Q", false}}},
        {"UPDATE OR REPLACE ROOT.T SET A = 1", "UPDATE OR REPLACE T SET A = 1", {{"ROOT", "T", false}}},
        {"DELETE FROM ROOT.T WHERE A IN (SELECT B FROM BOB.U, BOB.V)", "DELETE FROM T WHERE A IN (SELECT B FROM U, V)",
         {{"ROOT", "T", false}, {"BOB", "U", false}, {"BOB", "V", false}}},
        // the object of a CREATE is not looked up: its schema is its creator's
        {"CREATE TABLE ROOT.T2 (A INT REFERENCES ROOT.T (ID))", "CREATE TABLE T2 (A INT REFERENCES T (ID))",
         {{"ROOT", "T", false}}},
        {"CREATE TABLE IF NOT EXISTS ROOT.T2 AS SELECT * FROM ROOT.T", "CREATE TABLE IF NOT EXISTS T2 AS SELECT * FROM T",
         {{"ROOT", "T", false}}},
        {"CREATE VIEW ROOT.V (A) AS SELECT ROOT.F(A) FROM ROOT.T", "CREATE VIEW V (A) AS SELECT F(A) FROM T",
         {{"ROOT", "F", true}, {"ROOT", "T", false}}},
        {"DROP TABLE IF EXISTS ROOT.T2", "DROP TABLE IF EXISTS T2", {{"ROOT", "T2", false}}},
        {"DROP VIEW ROOT.V", "DROP VIEW V", {{"ROOT", "V", false}}},
        {"CREATE UNIQUE INDEX ROOT.IX ON ROOT.T (A)", "CREATE UNIQUE INDEX IX ON T (A)",
         {{"ROOT", "IX", false}, {"ROOT", "T", false}}},
        {"SELECT A FROM T JOIN U ON T.A = U.A", "SELECT A FROM T JOIN U ON T.A = U.A", {}},
        // the engine's own databases, table.column, strings, comments and quotes stay
        {"SELECT MAIN.T.A, T.B FROM main.T, temp.U", "SELECT MAIN.T.A, T.B FROM MAIN.T, TEMP.U", {}},
        {"SELECT 'ROOT.T', \"ROOT.T\" /* ROOT.T */ FROM T", "SELECT 'ROOT.T', \"ROOT.T\" /* ROOT.T */ FROM T", {}},
        {"SELECT*FROM\"ROOT\".T", "SELECT*FROM T", {{"ROOT", "T", false}}},
        {"SELECT NAME FROM SYSORL.SYSTABLES", "SELECT NAME FROM SYSORL_SYSTABLES", {}},
        {"VALUES ROOT.F(1), 2", "VALUES (F(1)), (2)", {{"ROOT", "F", true}}},
    };
    // Every case is checked both ways: the folded text, then the noted list.
    for (const Case &c : cases) {
        EXPECT_EQ(folded(c.sql), c.engine) << c.sql;
        const zal::Translation t = translate(c.sql);
        // The sizes are asserted before the loop, so the indexing below stays within both lists.
        // The entries are compared by position, so both content and order must match.
        ASSERT_EQ(t.qualified.size(), c.noted.size()) << c.sql;
        for (size_t i = 0; i < c.noted.size(); ++i) {
            EXPECT_EQ(t.qualified[i].schema, c.noted[i].schema) << c.sql;
            EXPECT_EQ(t.qualified[i].name, c.noted[i].name) << c.sql;
            EXPECT_EQ(t.qualified[i].routine, c.noted[i].routine) << c.sql;
        }
    }

    // The routine catalog reads CREATE and DROP FUNCTION as written; what they name is noted.
    const zal::Translation create = translate("CREATE FUNCTION Root.F (X INT) RETURNS INT LANGUAGE SQL RETURN BOB.G(X)");
    // CREATE FUNCTION keeps its text unchanged, mixed-case Root included, while the schema field
    // holds that schema upper-cased. Only BOB.G, called in the body, is noted; the function being
    // created is not.
    EXPECT_EQ(create.sql, "CREATE FUNCTION Root.F (X INT) RETURNS INT LANGUAGE SQL RETURN BOB.G(X)");
    EXPECT_EQ(create.schema, "ROOT");
    ASSERT_EQ(create.qualified.size(), 1u);
    EXPECT_EQ(create.qualified[0].name, "G");
    // DROP SPECIFIC FUNCTION notes its target with the routine flag set, while the schema comes
    // through as written.
    const zal::Translation drop = translate("DROP SPECIFIC FUNCTION ROOT.F");
    ASSERT_EQ(drop.qualified.size(), 1u);
    EXPECT_EQ(drop.qualified[0].schema + "." + drop.qualified[0].name, "ROOT.F");
    EXPECT_TRUE(drop.qualified[0].routine);
    // In an expression, a schema-qualified routine call loses its schema as well, and its
    // arguments still become markers.
    EXPECT_EQ(zal::translate_expression("x + root.g(y) + y.x", {"X", "Y"}), "?1 + G(?2) + Y.X");
}
