// External and SQL-bodied routines: registration, calls, failures, persistence and DROP.
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <new>
#include <sqlite3.h>

using namespace kestle_test;

namespace {

// Allocations of the product's C++ code above this size fail, as they do when memory runs out;
// the engine allocates with malloc and goes on. What this operator new takes from malloc, the
// operator deletes below give back to free.
size_t fail_new_above = SIZE_MAX;

} // namespace

// Replaces the global operator new so that the out-of-memory test can make large requests fail
// while fail_new_above is lowered; a zero-size request asks malloc for one byte, since malloc(0)
// may return null and would then be thrown as bad_alloc.
void *operator new(std::size_t n) {
    if (n > fail_new_above)
        throw std::bad_alloc();
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

// gcc cannot see that the operator new above is malloc's, and warns of a mismatch
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *p) noexcept {
    // Pairs with the malloc in operator new above.
    std::free(p);
}

// The sized form ignores the size and frees the same way, so either delete matches the operator
// new above.
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

// Every test starts with all of these created by SetUp; MISSING_LIB and MISSING_ENTRY are accepted
// at CREATE and fail only when called, and ADD_TAX is the one SQL-bodied routine.
const char *definitions[] = {
    "CREATE FUNCTION TWICE (INTEGER) RETURNS INTEGER EXTERNAL NAME 'zaltest!twice' LANGUAGE C PARAMETER STYLE ZAL "
    "NO SQL DETERMINISTIC",
    "CREATE FUNCTION GREET (VARCHAR(20)) RETURNS VARCHAR(40) EXTERNAL NAME 'zaltest!greet' LANGUAGE C",
    "CREATE FUNCTION BLOB_SIZE (BLOB(1M)) RETURNS INTEGER EXTERNAL NAME 'zaltest!blob_size' LANGUAGE C",
    "CREATE FUNCTION REFUSE (INTEGER) RETURNS INTEGER EXTERNAL NAME 'zaltest!refuse' LANGUAGE C",
    "CREATE FUNCTION COUNT_TO (INTEGER) RETURNS TABLE (VALUE INTEGER, LABEL VARCHAR(10)) "
    "EXTERNAL NAME 'zaltest!count_to' LANGUAGE C PARAMETER STYLE ZAL NO SQL",
    "CREATE FUNCTION MISSING_LIB (INTEGER) RETURNS INTEGER EXTERNAL NAME 'nosuchlibrary!x' LANGUAGE C",
    "CREATE FUNCTION MISSING_ENTRY (INTEGER) RETURNS INTEGER EXTERNAL NAME 'zaltest!not_there' LANGUAGE C",
    "CREATE FUNCTION ADD_TAX (AMOUNT DECIMAL(9,2), RATE DOUBLE) RETURNS DOUBLE LANGUAGE SQL "
    "RETURN AMOUNT * (1 + RATE)",
};

// home is declared before db, so it is constructed before the connection and destroyed after it.
class Routines : public ::testing::Test {
protected:
    TempHome home;
    Client db{"SAMPLE"};
    void SetUp() override {
        // ASSERT_TRUE stops SetUp at the first definition refused and names it with the engine's
        // message.
        for (const char *d : definitions)
            ASSERT_TRUE(db.run(d).ok()) << d << ": " << db.last.message;
    }
};

} // namespace

TEST_F(Routines, ScalarRoutinesAreCalledWithTheirArguments) {
    EXPECT_EQ(db.value("VALUES TWICE(21)"), "42");
    EXPECT_EQ(db.value("VALUES GREET('Ann')"), "Hello, Ann");
    EXPECT_EQ(db.value("VALUES BLOB_SIZE(X'0102FF')"), "3");
    // 100 * (1 + 0.25) = 125, shown as a DOUBLE.
    EXPECT_EQ(db.value("VALUES ADD_TAX(100, 0.25)"), "125.0");
    // TWICE(NULL) yields NULL, so COALESCE falls back to the literal; this row expects that text.
    EXPECT_EQ(db.value("VALUES COALESCE(CHAR(TWICE(NULL)), 'not called')"), "not called");
    // A true comparison comes back as "1".
    EXPECT_EQ(db.value("SELECT SUM(TWICE(ID)) = 2 * SUM(ID) FROM STAFF"), "1");
}

TEST_F(Routines, TableFunctionScansFromOpenToClose) {
    Result r = db.run("SELECT * FROM TABLE(COUNT_TO(3)) AS C");
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.columns, (std::vector<std::string>{"VALUE", "LABEL"}));
    // Row 2 shows the routine leaving LABEL null for even values.
    EXPECT_EQ(r.rows, (std::vector<std::vector<std::string>>{{"1", "row 1"}, {"2", "<null>"}, {"3", "row 3"}}));
    // An argument of 0 gives an empty table rather than an error.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM TABLE(COUNT_TO(0)) AS C"), "0");
    // the scan restarts for every outer row
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM (SELECT ID FROM STAFF FETCH FIRST 4 ROWS ONLY) S, "
                       "TABLE(COUNT_TO(2)) AS C"),
              "8");
    // an argument taken from the outer row
    const std::string id = db.value("SELECT MIN(ID) FROM STAFF WHERE YEARS > 1");
    // The sum 1 + ... + YEARS equals YEARS * (YEARS + 1) / 2; for YEARS = 4 both sides give 10.
    EXPECT_EQ(db.value("SELECT SUM(C.VALUE) FROM STAFF S, TABLE(COUNT_TO(S.YEARS)) AS C WHERE S.ID = " + id),
              db.value("SELECT YEARS * (YEARS + 1) / 2 FROM STAFF WHERE ID = " + id));
}

TEST_F(Routines, TableFunctionColumnsMayHaveAnyName) {
    // The doubled quote makes the first column a single quoted name, A" INTEGER, B, so the table
    // has only two columns, the second named ARG.
    ASSERT_TRUE(db.run("CREATE FUNCTION NAMED (INTEGER) RETURNS TABLE (\"A\"\" INTEGER, B\" INTEGER, \"ARG\" "
                       "VARCHAR(10)) EXTERNAL NAME 'zaltest!count_to' LANGUAGE C").ok())
        << db.last.message;
    Result r = db.run("SELECT * FROM TABLE(NAMED(1)) AS N");
    ASSERT_TRUE(r.ok()) << r.message;
    // Two names, not three, show that the quoted text was not split at the comma.
    EXPECT_EQ(r.columns, (std::vector<std::string>{"A\" INTEGER, B", "ARG"}));
    EXPECT_EQ(r.rows, (std::vector<std::vector<std::string>>{{"1", "row 1"}}));
}

TEST_F(Routines, ErrorStateOfARoutineFailsTheStatementAndChangesNothing) {
    // The sum is taken before the UPDATE so that it can be compared afterwards: rows updated
    // before REFUSE fails must be undone.
    const std::string before = db.value("SELECT SUM(YEARS) FROM STAFF");
    Result r = db.run("UPDATE STAFF SET YEARS = REFUSE(YEARS)");
    EXPECT_EQ(r.rc, SQL_ERROR);
    // The routine's error state comes back as SQLCODE -443 with the routine's own SQLSTATE and
    // message text.
    EXPECT_EQ(r.sqlcode, -443);
    EXPECT_EQ(r.sqlstate, "38601");
    EXPECT_NE(r.message.find("refused on purpose"), std::string::npos) << r.message;
    EXPECT_EQ(db.value("SELECT SUM(YEARS) FROM STAFF"), before);
}

TEST_F(Routines, RoutinesThatCannotBeBoundSayWhy) {
    // Both binding failures surface only at call time, with the same SQLCODE and SQLSTATE.
    for (const char *call : {"VALUES MISSING_LIB(1)", "VALUES MISSING_ENTRY(1)"}) {
        Result r = db.run(call);
        EXPECT_EQ(r.sqlcode, -444) << call << ": " << r.message;
        EXPECT_EQ(r.sqlstate, "42724");
    }
    // The message names the entry point that could not be found.
    EXPECT_NE(db.run("VALUES MISSING_ENTRY(1)").message.find("not_there"), std::string::npos);
}

TEST_F(Routines, DefinitionsLiveInTheDatabaseUntilDropped) {
    // A second connection sees the definitions, so they are stored in the database and not kept
    // per connection.
    Client other("SAMPLE");
    EXPECT_EQ(other.value("VALUES TWICE(5)"), "10");
    EXPECT_EQ(other.value("SELECT MAX(VALUE) FROM TABLE(COUNT_TO(4)) AS C"), "4");

    // Creating a name that already exists is refused with -454.
    EXPECT_FALSE(db.run(definitions[0]).ok());
    EXPECT_EQ(db.last.sqlcode, -454);

    ASSERT_TRUE(db.run("DROP FUNCTION TWICE").ok()) << db.last.message;
    ASSERT_TRUE(db.run("DROP FUNCTION COUNT_TO").ok()) << db.last.message;
    // A dropped scalar function gives -440 on a call, while a dropped table function and a second
    // DROP give -204.
    EXPECT_EQ(db.run("VALUES TWICE(1)").sqlcode, -440);
    EXPECT_EQ(db.run("SELECT * FROM TABLE(COUNT_TO(1)) AS C").sqlcode, -204);
    EXPECT_EQ(db.run("DROP FUNCTION TWICE").sqlcode, -204);

    // A connection opened after the DROP still lacks TWICE but keeps GREET, so DROP removes only
    // the named definition.
    Client later("SAMPLE");
    EXPECT_EQ(later.run("VALUES TWICE(1)").sqlcode, -440);
    EXPECT_EQ(later.value("VALUES GREET('again')"), "Hello, again");
    ASSERT_TRUE(db.run(definitions[0]).ok()) << "a dropped name can be created again";
    EXPECT_EQ(db.value("VALUES TWICE(4)"), "8");
}

TEST_F(Routines, BadDefinitionsAreRefused) {
    // In order: no EXTERNAL NAME, an unknown type, an unclosed parameter list, an SQL function
    // without a body, a table with no columns, and an empty name.
    const char *bad[] = {
        "CREATE FUNCTION F1 (INTEGER) RETURNS INTEGER LANGUAGE C",
        "CREATE FUNCTION F2 (NOTATYPE) RETURNS INTEGER EXTERNAL NAME 'zaltest!twice'",
        "CREATE FUNCTION F3 (INTEGER RETURNS INTEGER EXTERNAL NAME 'zaltest!twice'",
        "CREATE FUNCTION F4 (X INTEGER) RETURNS INTEGER LANGUAGE SQL",
        "CREATE FUNCTION F5 () RETURNS TABLE () EXTERNAL NAME 'zaltest!count_to'",
        "CREATE FUNCTION \"\" (INTEGER) RETURNS INTEGER EXTERNAL NAME 'zaltest!twice'",
    };
    for (const char *d : bad) {
        Result r = db.run(d);
        EXPECT_EQ(r.rc, SQL_ERROR) << d;
        EXPECT_LT(r.sqlcode, 0) << d;
    }
    // F1 must not have been registered by its failed CREATE.
    EXPECT_EQ(db.run("VALUES F1(1)").sqlcode, -440);
}

TEST_F(Routines, LibraryNamedByAPathIsRefusedAtCreate) {
    const std::string bin = bin_dir().string();
    // Each name has a path part, a leading dot, an empty library or a blank in it; all must be
    // refused at CREATE.
    const std::string names[] = {
        bin + "/libzaltest.so!twice", "../bin/zaltest!twice", "./zaltest!twice", "sub/zaltest!twice",
        "..!twice", ".zaltest!twice", "!twice", "zal test!twice",
    };
    for (const std::string &name : names) {
        Result r = db.run("CREATE FUNCTION PATHED (INTEGER) RETURNS INTEGER EXTERNAL NAME '" + name + "' LANGUAGE C");
        EXPECT_EQ(r.sqlcode, -444) << name << ": " << r.message;
        EXPECT_EQ(r.sqlstate, "42724") << name;
        EXPECT_NE(r.message.find("without a path"), std::string::npos) << r.message;
        // Every iteration reuses the name PATHED, so each one checks that nothing was left
        // registered.
        EXPECT_EQ(db.run("VALUES PATHED(1)").sqlcode, -440) << name << " was registered";
    }
}

TEST_F(Routines, LibrariesAreLookedUpOnlyInTheInstanceAndTheProductDirectory) {
    // a library of the system's search path is never bound, so its entry never runs
    const auto ran = home / "ran";
    // CREATE accepts a system library name; only the call fails, because the library is not
    // searched for on the system path.
    ASSERT_TRUE(db.run("CREATE FUNCTION SHELL (VARCHAR(200)) RETURNS INTEGER EXTERNAL NAME 'libc.so.6!system' "
                       "LANGUAGE C").ok())
        << db.last.message;
    Result r = db.run("VALUES SHELL('touch " + ran.string() + "')");
    EXPECT_EQ(r.sqlcode, -444) << r.message;
    EXPECT_NE(r.message.find("library not found"), std::string::npos) << r.message;
    // The file would exist only if the entry had run.
    EXPECT_FALSE(std::filesystem::exists(ran));

    // the instance's function directory holds libraries of the user's own
    std::filesystem::create_directories(home / "function");
    // The test names the copy libmine.so and refers to it as 'mine', the form that EXTERNAL NAME
    // uses.
    std::filesystem::copy_file(bin_dir() / "libzaltest.so", home / "function" / "libmine.so");
    ASSERT_TRUE(db.run("CREATE FUNCTION MINE (INTEGER) RETURNS INTEGER EXTERNAL NAME 'mine!twice' LANGUAGE C").ok())
        << db.last.message;
    EXPECT_EQ(db.value("VALUES MINE(8)"), "16");
}

TEST_F(Routines, LibraryIsLoadedAtTheFirstCallNotAtConnect) {
    const std::string probe = (bin_dir() / "libzalprobe.so").string();
    auto loaded = [&] {
        // RTLD_NOLOAD returns a handle only when the library is already loaded, without loading
        // it, and the dlclose drops the reference this check added.
        void *h = dlopen(probe.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (h)
            dlclose(h);
        return h != nullptr;
    };
    ASSERT_FALSE(loaded());
    ASSERT_TRUE(db.run("CREATE FUNCTION PROBE (INTEGER) RETURNS INTEGER EXTERNAL NAME 'zalprobe!twice' LANGUAGE C")
                    .ok())
        << db.last.message;
    // a definition stored with a path, as a database file from elsewhere may hold one: the
    // product itself writes none, nor lets a statement write it
    sqlite3 *raw = nullptr;
    // The database file is opened directly with SQLite so that a definition can be stored that
    // CREATE FUNCTION would refuse; the doubled quotes nest it inside the INSERT's string.
    ASSERT_EQ(sqlite3_open((home / "SAMPLE.db").c_str(), &raw), SQLITE_OK);
    const std::string pathed = "INSERT INTO SYSZAL_FUNCTIONS (NAME, CREATOR, DEFINITION) VALUES ('PATHED', 'X', "
                               "'CREATE FUNCTION PATHED (INTEGER) RETURNS INTEGER EXTERNAL NAME ''" +
                               probe + "!twice'' LANGUAGE C')";
    EXPECT_EQ(sqlite3_exec(raw, pathed.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    // Connecting reads the stored definitions, PATHED included, and must still leave the probe
    // library unloaded.
    Client other("SAMPLE");
    ASSERT_EQ(other.last.rc, SQL_SUCCESS) << other.last.message;
    EXPECT_FALSE(loaded()) << "creating or connecting loaded the library";
    // The stored path is refused when called, so the library never gets loaded.
    Result r = other.run("VALUES PATHED(2)");
    EXPECT_EQ(r.sqlcode, -444) << r.message;
    EXPECT_NE(r.message.find("without a path"), std::string::npos) << r.message;
    EXPECT_FALSE(loaded());
    // The first call of a valid definition is what loads the library.
    EXPECT_EQ(other.value("VALUES PROBE(2)"), "4");
    EXPECT_TRUE(loaded());
}

TEST_F(Routines, ArgumentThatDoesNotFitItsTypeIsAnOverflow) {
    // 1073741823 * 2 = 2147483646 and -1073741824 * 2 = -2147483648 are the INTEGER limits; 2.9
    // becomes 2 before doubling, and '21' is converted from text.
    const std::pair<const char *, const char *> fits[] = {
        {"VALUES TWICE(1073741823)", "2147483646"},
        {"VALUES TWICE(-1073741824)", "-2147483648"},
        {"VALUES TWICE(2.9)", "4"},
        {"VALUES TWICE('21')", "42"},
    };
    for (auto [sql, expected] : fits)
        EXPECT_EQ(db.value(sql), expected) << sql << ": " << db.last.message;
    // 4294967306 is 2^32 + 10, so cutting it to 32 bits would give 10 and a wrong result instead
    // of an error; 2147483648 and -2147483649 lie one past each end.
    const char *overflows[] = {
        "VALUES TWICE(4294967306)",   "VALUES TWICE(2147483648)", "VALUES TWICE(-2147483649)",
        "VALUES TWICE(1e10)",         "VALUES TWICE('4294967306')", "VALUES TWICE(9223372036854775807)",
        "SELECT * FROM TABLE(COUNT_TO(4294967306)) AS C",
    };
    for (const char *sql : overflows) {
        Result r = db.run(sql);
        // Each out-of-range argument must be an overflow, SQLCODE -413 with SQLSTATE 22003, and
        // never a wrapped value.
        EXPECT_EQ(r.sqlcode, -413) << sql << ": " << r.message;
        EXPECT_EQ(r.sqlstate, "22003") << sql;
    }
}

// A function, routine or table the engine calls back that runs out of memory fails its statement
// as the engine's own shortage; nothing unwinds through the engine.
TEST_F(Routines, OutOfMemoryInACallbackFailsTheStatement) {
    // A VARCHAR(2000000) result makes the buffer for the routine's value larger than the limit set
    // below.
    ASSERT_TRUE(db.run("CREATE FUNCTION GREET_LONG (VARCHAR(20)) RETURNS VARCHAR(2000000) "
                       "EXTERNAL NAME 'zaltest!greet' LANGUAGE C").ok())
        << db.last.message;
    ASSERT_TRUE(db.run("CREATE FUNCTION COUNT_LONG (INTEGER) RETURNS TABLE (VALUE INTEGER, LABEL VARCHAR(2000000)) "
                       "EXTERNAL NAME 'zaltest!count_to' LANGUAGE C").ok())
        << db.last.message;
    // The first statement exercises the engine's own string functions, the second a scalar
    // routine's result, and the third a table function's column.
    for (const char *sql : {"VALUES LENGTH(UCASE(printf('%*s', 2000000, '')))", "VALUES GREET_LONG('x')",
                            "SELECT COUNT(*) FROM TABLE(COUNT_LONG(2)) AS C"}) {
        // The limit is lowered only while the statement runs and restored before the check, so the
        // test framework's own allocations are not failed.
        fail_new_above = 1000000;
        Result r = db.run(sql);
        fail_new_above = SIZE_MAX;
        EXPECT_EQ(r.sqlcode, -954) << sql << ": " << r.message;
    }
    // After the failures the same routine works again, so a failed allocation left the connection
    // usable.
    EXPECT_EQ(db.value("VALUES GREET_LONG('again')"), "Hello, again");
}
