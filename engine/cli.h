// The database's call-level interface as the program reaches it: libzalcli.so bound by name,
// each function at its first call. A call that cannot be made (library or function missing)
// returns SQL_ERROR and leaves unavailable() true.
#pragma once

#include "bound_library.h"

#include <zalcli.h>

#include <string>

namespace kestle {

// Wraps each interface function in a method of the same name without its SQL prefix. Each method
// hands its arguments unchanged to the routine of that name in lib_, typed by the header's
// declaration of that routine.
class Cli {
public:
    // Only the file name is stored here. No routine is looked up until a method is called, so a
    // missing library first shows as a method returning SQL_ERROR.
    explicit Cli(std::string file = "libzalcli.so") : lib_(std::move(file)) {}

    // The decltype of the header's own declaration fixes the pointer type the name is resolved to.
    // The name string and the decltype must name the same function, or the call goes through a
    // pointer of the wrong signature.
    SQLRETURN AllocEnv(SQLHENV *henv) { return call<decltype(::SQLAllocEnv)>("SQLAllocEnv", henv); }
    SQLRETURN AllocConnect(SQLHENV henv, SQLHDBC *hdbc) {
        return call<decltype(::SQLAllocConnect)>("SQLAllocConnect", henv, hdbc);
    }
    SQLRETURN Connect(SQLHDBC hdbc, SQLCHAR *db, SQLSMALLINT db_len, SQLCHAR *user, SQLSMALLINT user_len,
                      SQLCHAR *pwd, SQLSMALLINT pwd_len) {
        return call<decltype(::SQLConnect)>("SQLConnect", hdbc, db, db_len, user, user_len, pwd, pwd_len);
    }
    SQLRETURN Disconnect(SQLHDBC hdbc) { return call<decltype(::SQLDisconnect)>("SQLDisconnect", hdbc); }
    SQLRETURN FreeConnect(SQLHDBC hdbc) { return call<decltype(::SQLFreeConnect)>("SQLFreeConnect", hdbc); }
    SQLRETURN FreeEnv(SQLHENV henv) { return call<decltype(::SQLFreeEnv)>("SQLFreeEnv", henv); }
    SQLRETURN AllocStmt(SQLHDBC hdbc, SQLHSTMT *hstmt) {
        return call<decltype(::SQLAllocStmt)>("SQLAllocStmt", hdbc, hstmt);
    }
    SQLRETURN Prepare(SQLHSTMT h, SQLCHAR *text, SQLINTEGER len) {
        return call<decltype(::SQLPrepare)>("SQLPrepare", h, text, len);
    }
    SQLRETURN Execute(SQLHSTMT h) { return call<decltype(::SQLExecute)>("SQLExecute", h); }
    SQLRETURN Fetch(SQLHSTMT h) { return call<decltype(::SQLFetch)>("SQLFetch", h); }
    SQLRETURN NumResultCols(SQLHSTMT h, SQLSMALLINT *count) {
        return call<decltype(::SQLNumResultCols)>("SQLNumResultCols", h, count);
    }
    SQLRETURN DescribeCol(SQLHSTMT h, SQLUSMALLINT col, SQLCHAR *name, SQLSMALLINT name_max, SQLSMALLINT *name_len,
                          SQLSMALLINT *type, SQLUINTEGER *size, SQLSMALLINT *scale, SQLSMALLINT *nullable) {
        return call<decltype(::SQLDescribeCol)>("SQLDescribeCol", h, col, name, name_max, name_len, type, size, scale,
                                                nullable);
    }
    SQLRETURN BindCol(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT c_type, SQLPOINTER buffer, SQLINTEGER buffer_len,
                      SQLINTEGER *ind) {
        return call<decltype(::SQLBindCol)>("SQLBindCol", h, col, c_type, buffer, buffer_len, ind);
    }
    SQLRETURN GetData(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT c_type, SQLPOINTER buffer, SQLINTEGER buffer_len,
                      SQLINTEGER *ind) {
        return call<decltype(::SQLGetData)>("SQLGetData", h, col, c_type, buffer, buffer_len, ind);
    }
    SQLRETURN BindFileToParam(SQLHSTMT h, SQLUSMALLINT marker, SQLSMALLINT type, SQLCHAR *name, SQLSMALLINT *name_len,
                              SQLUINTEGER *options, SQLSMALLINT name_max, SQLINTEGER *ind) {
        return call<decltype(::SQLBindFileToParam)>("SQLBindFileToParam", h, marker, type, name, name_len, options,
                                                    name_max, ind);
    }
    SQLRETURN BindFileToCol(SQLHSTMT h, SQLUSMALLINT col, SQLCHAR *name, SQLSMALLINT *name_len, SQLUINTEGER *options,
                            SQLSMALLINT name_max, SQLINTEGER *data_len, SQLINTEGER *ind) {
        return call<decltype(::SQLBindFileToCol)>("SQLBindFileToCol", h, col, name, name_len, options, name_max,
                                                  data_len, ind);
    }
    // Error goes through call as well, so asking for the diagnostic of a failed call overwrites
    // unavailable(). After this returns, unavailable() tells whether SQLError itself could be
    // bound, not the call being diagnosed.
    SQLRETURN Error(SQLHENV henv, SQLHDBC hdbc, SQLHSTMT hstmt, SQLCHAR *state, SQLINTEGER *native, SQLCHAR *message,
                    SQLSMALLINT message_max, SQLSMALLINT *message_len) {
        return call<decltype(::SQLError)>("SQLError", henv, hdbc, hstmt, state, native, message, message_max,
                                          message_len);
    }
    SQLRETURN FreeStmt(SQLHSTMT h, SQLUSMALLINT option) { return call<decltype(::SQLFreeStmt)>("SQLFreeStmt", h, option); }
    SQLRETURN EndTran(SQLSMALLINT kind, SQLHANDLE h, SQLSMALLINT completion) {
        return call<decltype(::SQLEndTran)>("SQLEndTran", kind, h, completion);
    }
    SQLRETURN Cancel(SQLHSTMT h) { return call<decltype(::SQLCancel)>("SQLCancel", h); }
    SQLRETURN SetYieldProc(SQLHDBC hdbc, SQLYIELDPROC proc, SQLPOINTER context) {
        return call<decltype(::SQLSetYieldProc)>("SQLSetYieldProc", hdbc, proc, context);
    }

    // The last call could not be made; unbound_reason() tells why.
    bool unavailable() const { return unavailable_; }
    std::string unbound_reason() const { return lib_.unbound_reason(); }
    // Binds another library file from the next call on (a test names one that does not exist).
    void set_library(std::string file) {
        // From here on, routines are looked up in the new file.
        lib_.set_file(std::move(file));
        // Cleared so that a failure under the old library does not show through unavailable()
        // before the next call runs.
        unavailable_ = false;
    }

private:
    // F is the function type, such as SQLRETURN(SQLHENV *) for AllocEnv, and A is deduced from
    // what the wrapper passes. Because each wrapper's parameters copy the declaration's, args
    // match F's parameters exactly.
    template <class F, class... A>
    SQLRETURN call(const char *name, A... args) {
        F *f = lib_.routine<F>(name);
        // Set on every call, success or not, so unavailable() speaks only of the most recent
        // method called.
        unavailable_ = !f;
        // The SQL_ERROR returned on a missing routine comes from no handle. A later Error call has
        // nothing about it, and only unbound_reason() explains it.
        return f ? f(args...) : SQL_ERROR;
    }

    // Holds the file name and whatever was bound from it. set_library changes the file in place
    // rather than replacing the Cli.
    BoundLibrary lib_;
    bool unavailable_ = false;
};

} // namespace kestle
