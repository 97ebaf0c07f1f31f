/*
 * Turns one statement run through the CLI into a Result that compares as text. run_statement
 * executes the statement, describes every column, fetches each row with SQLGetData as character
 * data, and drops its statement handle on every path. diagnostic reads the first diagnostic of
 * whichever handle it is given. It serves allocation failures directly, and failures mid-run
 * through the fail lambda. No commit or rollback happens here.
 */
#include "statement_result.h"

namespace kestle_test {

Result diagnostic(SQLRETURN rc, SQLHENV henv, SQLHDBC hdbc, SQLHSTMT hstmt) {
    Result r;
    r.rc = rc;
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLCHAR message[SQL_MAX_MESSAGE_LENGTH + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Only SQL_SUCCESS from SQLError fills the fields; otherwise sqlstate and message stay empty
    // and sqlcode stays 0.
    if (SQLError(henv, hdbc, hstmt, state, &native, message, sizeof message, &length) == SQL_SUCCESS) {
        r.sqlcode = native;
        r.sqlstate = reinterpret_cast<char *>(state);
        r.message = reinterpret_cast<char *>(message);
    }
    return r;
}

Result run_statement(SQLHENV henv, SQLHDBC hdbc, const std::string &sql) {
    SQLHSTMT hstmt = 0;
    SQLRETURN rc = SQLAllocStmt(hdbc, &hstmt);
    if (rc != SQL_SUCCESS)
        return diagnostic(rc, henv, hdbc, 0);
    Result r;
    // Moves what was described and fetched so far into the failed Result, so a statement failing
    // after two rows still shows those two rows.
    auto fail = [&](SQLRETURN code) {
        Result failed = diagnostic(code, henv, hdbc, hstmt);
        failed.columns = std::move(r.columns);
        failed.types = std::move(r.types);
        failed.rows = std::move(r.rows);
        SQLFreeStmt(hstmt, SQL_DROP);
        return failed;
    };
    rc = SQLExecDirect(hstmt, (SQLCHAR *)sql.data(), (SQLINTEGER)sql.size());
    if (rc == SQL_ERROR)
        return fail(rc);
    SQLSMALLINT count = 0;
    SQLNumResultCols(hstmt, &count);
    for (SQLUSMALLINT c = 1; c <= count; ++c) {
        SQLCHAR name[129] = {};
        SQLSMALLINT name_len = 0, type = 0, scale = 0, nullable = 0;
        SQLUINTEGER size = 0;
        SQLDescribeCol(hstmt, c, name, sizeof name, &name_len, &type, &size, &scale, &nullable);
        r.columns.push_back(reinterpret_cast<char *>(name));
        r.types.push_back(std::to_string(type) + "(" + std::to_string(size) + ")");
    }
    // Without result columns the count of changed rows is read instead; for a query row_count
    // stays -1.
    if (count > 0) {
        std::vector<char> buffer(1 << 20);
        // After the last row SQLFetch gives SQL_NO_DATA_FOUND, which becomes rc below and counts
        // as ok().
        while ((rc = SQLFetch(hstmt)) == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
            std::vector<std::string> row;
            for (SQLUSMALLINT c = 1; c <= count; ++c) {
                SQLINTEGER ind = 0;
                SQLRETURN g = SQLGetData(hstmt, c, SQL_C_CHAR, buffer.data(), (SQLINTEGER)buffer.size(), &ind);
                if (g == SQL_ERROR)
                    return fail(g);
                row.push_back(ind == SQL_NULL_DATA ? "<null>" : std::string(buffer.data()));
            }
            r.rows.push_back(std::move(row));
        }
        if (rc == SQL_ERROR)
            return fail(rc);
    } else {
        SQLRowCount(hstmt, &r.row_count);
    }
    r.rc = rc;
    SQLFreeStmt(hstmt, SQL_DROP);
    return r;
}

} // namespace kestle_test
