// The catalog tables SYSORL.SYSTABLES and SYSORL.SYSCOLUMNS and the product's own bookkeeping
// tables.
#pragma once

#include "diagnostics.h"

#include <string>

struct sqlite3;

namespace zal {

// The product's own tables (SYSZAL_...) and the catalog's (SYSORL.SYSTABLES, ...) are read-only
// to statements: the product's code changes them inside a CatalogChange, on its own thread. Any
// other statement that would change one, take one's name or hang an index or trigger on one is
// refused as it is prepared.
class CatalogChange {
public:
    CatalogChange() noexcept;
    ~CatalogChange();
    CatalogChange(const CatalogChange &) = delete;
    CatalogChange &operator=(const CatalogChange &) = delete;

    // For the engine's authorizer: the operation that a statement asks for, as the statement
    // names it, when it is refused by the above; else null.
    static const char *refused(int action, const char *first, const char *second);
};

// Creates the bookkeeping tables when they are missing.
bool ensure_system_tables(sqlite3 *db, Diagnostic &error);
// Registers the catalog tables.
bool install_catalog(sqlite3 *db, Diagnostic &error);

// The bookkeeping of CREATE and DROP, in the statement's own savepoint.
bool record_creator(sqlite3 *db, const std::string &object, const std::string &creator, bool replace);
bool forget_object(sqlite3 *db, const std::string &object);
bool table_exists(sqlite3 *db, const std::string &object);

} // namespace zal
