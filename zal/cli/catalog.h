// The catalog tables SYSORL.SYSTABLES and SYSORL.SYSCOLUMNS and the product's own bookkeeping
// tables.
#pragma once

#include "diagnostics.h"
#include "dialect.h"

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
    // names it, when it is refused by the above; else null. Only the database's own objects are
    // system objects, not those of another database file (the copy VACUUM INTO writes).
    static const char *refused(int action, const char *first, const char *second, const char *database);
};

// Creates the bookkeeping tables when they are missing.
bool ensure_system_tables(sqlite3 *db, Diagnostic &error);
// Registers the catalog tables.
bool install_catalog(sqlite3 *db, Diagnostic &error);

// The bookkeeping of CREATE and DROP, in the statement's own savepoint.
bool record_creator(sqlite3 *db, const std::string &object, const std::string &creator, bool replace);
bool forget_object(sqlite3 *db, const std::string &object);
bool table_exists(sqlite3 *db, const std::string &object);

// Whether a name qualified by its schema reaches its object: the schema is the current one
// (user's) or the object's creator's. Indexes, triggers and the product's own tables have no
// creator: only the current schema reaches them. False with error set when the catalog cannot
// be read.
bool schema_reaches(sqlite3 *db, const QualifiedName &name, const std::string &user, Diagnostic &error);
// Every name reaches its object; else SQL0204N for the first that does not.
bool schemas_reach(sqlite3 *db, const std::vector<QualifiedName> &names, const std::string &user, Diagnostic &error);

} // namespace zal
