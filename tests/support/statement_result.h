// One statement through the public CLI and its outcome as text: what the tests compare, the
// differential check of SQL functions included (which its fuzz target builds without the rest
// of the tests' helpers).
#pragma once

#include <zalcli.h>

#include <string>
#include <vector>

namespace kestle_test {

// The outcome of one statement through the CLI.
struct Result {
    SQLRETURN rc = 0;                     // of the failing call, or of the last fetch
    SQLINTEGER sqlcode = 0;               // native code of the first diagnostic, 0 when none
    std::string sqlstate;                 // its SQLSTATE
    std::string message;                  // its message
    std::vector<std::string> columns;     // column names
    std::vector<std::string> types;       // each column's SQL type and size as described, "12(20)"
    std::vector<std::vector<std::string>> rows; // values as text, NULL as "<null>"; those fetched before a failure
    SQLINTEGER row_count = -1;            // rows a change of data changed
    bool ok() const { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA_FOUND; }
};

// The diagnostic of a handle as a Result (rc left as given).
Result diagnostic(SQLRETURN rc, SQLHENV henv, SQLHDBC hdbc, SQLHSTMT hstmt);

// Runs one statement (SQLExecDirect, then each column described and every row fetched with
// SQLGetData as text) and leaves the transaction as it is.
Result run_statement(SQLHENV henv, SQLHDBC hdbc, const std::string &sql);

} // namespace kestle_test
