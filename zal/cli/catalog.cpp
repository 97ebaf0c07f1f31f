// The catalog tables SYSORL.SYSTABLES and SYSORL.SYSCOLUMNS and the bookkeeping behind them.
#include "catalog.h"

#include "ascii.h"
#include "query.h"
#include "types.h"
#include "vtab.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace zal {

// Creates the product's three bookkeeping tables when any of them is missing, and returns at once
// when all three exist.
bool ensure_system_tables(sqlite3 *db, Diagnostic &error) {
    {
        Query have(db, "SELECT count(*) FROM sqlite_schema WHERE type='table' AND name IN "
                       "('SYSZAL_TABLES','SYSZAL_STATS','SYSZAL_FUNCTIONS')");
        // A count query always gives a row, so no row means the engine failed.
        if (!have.next()) {
            error = from_engine(db, have.rc());
            return false;
        }
        if (have.integer(0) == 3)
            return true;
    } // done with the schema before it changes
    // Lets these CREATE statements past the authorizer's refusal of SYSZAL_ objects.
    const CatalogChange change;
    // IF NOT EXISTS lets a database holding only some of the tables gain the rest without an
    // error.
    const char *tables = "CREATE TABLE IF NOT EXISTS SYSZAL_TABLES (NAME VARCHAR(128) NOT NULL PRIMARY KEY, "
                         "CREATOR VARCHAR(128) NOT NULL);"
                         "CREATE TABLE IF NOT EXISTS SYSZAL_STATS (NAME VARCHAR(128) NOT NULL PRIMARY KEY, "
                         "CARD BIGINT NOT NULL, STATS_TIME TIMESTAMP);"
                         "CREATE TABLE IF NOT EXISTS SYSZAL_FUNCTIONS (NAME VARCHAR(128) NOT NULL PRIMARY KEY, "
                         "CREATOR VARCHAR(128) NOT NULL, DEFINITION CLOB NOT NULL);";
    return engine_ok(db, sqlite3_exec(db, tables, nullptr, nullptr, nullptr), error);
}

// Names are stored upper case; the creator is kept as given. With replace the creator is
// overwritten, otherwise an existing row is left as it was.
bool record_creator(sqlite3 *db, const std::string &object, const std::string &creator, bool replace) {
    const CatalogChange change;
    return Query(db,
                 replace ? "INSERT OR REPLACE INTO SYSZAL_TABLES (NAME, CREATOR) VALUES (upper(?1), ?2)"
                         : "INSERT OR IGNORE INTO SYSZAL_TABLES (NAME, CREATOR) VALUES (upper(?1), ?2)",
                 {object, creator})
        .run();
}

bool forget_object(sqlite3 *db, const std::string &object) {
    const CatalogChange change;
    // The statistics row goes with the creator row; if the first delete fails, the second is not
    // run.
    return Query(db, "DELETE FROM SYSZAL_TABLES WHERE NAME = upper(?1)", {object}).run() &&
           Query(db, "DELETE FROM SYSZAL_STATS WHERE NAME = upper(?1)", {object}).run();
}

bool table_exists(sqlite3 *db, const std::string &object) {
    // Views count as tables here, and case is ignored.
    return Query(db, "SELECT 1 FROM sqlite_schema WHERE type IN ('table','view') AND upper(name) = upper(?1)",
                 {object})
        .next();
}

bool schema_reaches(sqlite3 *db, const QualifiedName &name, const std::string &user, Diagnostic &error) {
    // A user always reaches their own schema.
    if (name.schema == user)
        return true;
    // Another schema is reached only through its creator row; function names are compared as
    // given, while table names are upper-cased first.
    Query creator(db,
                  name.routine ? "SELECT 1 FROM SYSZAL_FUNCTIONS WHERE NAME = ?1 AND CREATOR = ?2"
                               : "SELECT 1 FROM SYSZAL_TABLES WHERE NAME = upper(?1) AND CREATOR = ?2",
                  {name.name, name.schema});
    if (creator.next())
        return true;
    // No row with the query finished is a plain no, and error is left untouched; an unfinished
    // query means the engine failed.
    if (!creator.done())
        error = from_engine(db, creator.rc());
    return false;
}

bool schemas_reach(sqlite3 *db, const std::vector<QualifiedName> &names, const std::string &user, Diagnostic &error) {
    for (const QualifiedName &n : names) {
        Diagnostic failed;
        if (!schema_reaches(db, n, user, failed)) {
            // Stops at the first name not reached; without an engine error it reports the name as
            // undefined, for example "BOB.T".
            error = failed.sqlcode != 0 ? failed : diagnose(Condition::UndefinedName, {n.schema + "." + n.name});
            return false;
        }
    }
    return true;
}

namespace {

// A value of a catalog row: the catalog has no nulls.
struct Cell {
    bool integer = false;
    int64_t i = 0;
    std::string s;
};
using Row = std::vector<Cell>;

Cell text(std::string s) { return {false, 0, std::move(s)}; }
Cell number(int64_t i) { return {true, i, {}}; }

// One catalog table: the module name the engine knows it by, the CREATE TABLE statement that
// declares its columns, and the function that fills its rows.
struct CatalogTable {
    const char *name; // as the engine knows it
    const char *schema;
    bool (*produce)(sqlite3 *, std::vector<Row> &);
};

// A catalog table whose rows are read afresh at every scan.
struct CatalogVtab {
    // The base must come first, because the engine's pointer is cast back to the whole object; the
    // Cursor's base is first for the same reason.
    sqlite3_vtab base{};
    sqlite3 *db = nullptr;
    const CatalogTable *table = nullptr;

    struct Cursor {
        sqlite3_vtab_cursor base{};
        std::vector<Row> rows;
        size_t at = 0;
    };
    static Cursor &cursor(sqlite3_vtab_cursor *c) { return *reinterpret_cast<Cursor *>(c); }

    // aux is the CatalogTable passed to sqlite3_create_module_v2, so one type serves both catalog
    // tables.
    static int connect(sqlite3 *db, void *aux, int, const char *const *, sqlite3_vtab **out, char **) {
        auto *table = static_cast<const CatalogTable *>(aux);
        int rc = sqlite3_declare_vtab(db, table->schema);
        if (rc != SQLITE_OK)
            return rc;
        auto *v = new CatalogVtab;
        v->db = db;
        v->table = table;
        *out = &v->base;
        return SQLITE_OK;
    }
    static int disconnect(sqlite3_vtab *v) {
        delete reinterpret_cast<CatalogVtab *>(v);
        return SQLITE_OK;
    }
    // No constraint is taken over, so the engine filters every row itself; the fixed estimates
    // only give the planner numbers to work with.
    static int best_index(sqlite3_vtab *, sqlite3_index_info *info) {
        info->estimatedCost = 1000;
        info->estimatedRows = 100;
        return SQLITE_OK;
    }
    static int open(sqlite3_vtab *, sqlite3_vtab_cursor **out) {
        *out = &(new Cursor)->base;
        return SQLITE_OK;
    }
    static int close(sqlite3_vtab_cursor *c) {
        delete &cursor(c);
        return SQLITE_OK;
    }
    // Each scan clears and rebuilds its rows, so the catalog shows the schema as it is now; a
    // failed read sets the table's error message to the engine's.
    static int filter(sqlite3_vtab_cursor *c, int, const char *, int, sqlite3_value **) {
        auto *vtab = reinterpret_cast<CatalogVtab *>(c->pVtab);
        cursor(c).rows.clear();
        cursor(c).at = 0;
        if (!vtab->table->produce(vtab->db, cursor(c).rows)) {
            set_vtab_error(&vtab->base, sqlite3_errmsg(vtab->db));
            return SQLITE_ERROR;
        }
        return SQLITE_OK;
    }
    static int next(sqlite3_vtab_cursor *c) {
        ++cursor(c).at;
        return SQLITE_OK;
    }
    static int eof(sqlite3_vtab_cursor *c) { return cursor(c).at >= cursor(c).rows.size(); }
    // The column number indexes the row directly, so every row must hold as many cells as its
    // declared schema has columns.
    static int column(sqlite3_vtab_cursor *c, sqlite3_context *ctx, int n) {
        const Cell &cell = cursor(c).rows[cursor(c).at][static_cast<size_t>(n)];
        if (cell.integer)
            sqlite3_result_int64(ctx, cell.i);
        else
            sqlite3_result_text(ctx, cell.s.c_str(), static_cast<int>(cell.s.size()), SQLITE_TRANSIENT);
        return SQLITE_OK;
    }
    static int rowid(sqlite3_vtab_cursor *c, sqlite3_int64 *rowid) {
        *rowid = static_cast<sqlite3_int64>(cursor(c).at + 1);
        return SQLITE_OK;
    }
};

// The catalog takes no change. With an update callback of its own, never called, a change is put
// to the authorizer, which refuses it with the product's message instead of the engine's.
const sqlite3_module catalog_module = [] {
    sqlite3_module m = eponymous_module<CatalogVtab>();
    m.xUpdate = [](sqlite3_vtab *, int, sqlite3_value **, sqlite3_int64 *) { return SQLITE_READONLY; };
    return m;
}();

// The objects the catalog lists: user tables and views, never the engine's or the product's,
// nor the tables in which a virtual table (an R*Tree) keeps its own data.
const std::string user_objects =
    " WHERE s.type IN ('table','view') AND s.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"
    " AND upper(s.name) NOT LIKE 'SYSZAL\\_%' ESCAPE '\\'"
    " AND s.name NOT IN (SELECT name FROM pragma_table_list WHERE type = 'shadow')";

// Five columns, matching the five cells each SYSTABLES row holds.
const char *systables_schema =
    "CREATE TABLE x(NAME VARCHAR(128), CREATOR VARCHAR(128), TYPE CHAR(1), COLCOUNT SMALLINT, "
    "CARD BIGINT)";
// Eight columns, matching the eight cells of each SYSCOLUMNS row.
const char *syscolumns_schema =
    "CREATE TABLE x(NAME VARCHAR(128), TBNAME VARCHAR(128), TBCREATOR VARCHAR(128), COLNO SMALLINT, "
    "COLTYPE VARCHAR(9), LENGTH INTEGER, SCALE SMALLINT, NULLS CHAR(1))";

bool produce_systables(sqlite3 *db, std::vector<Row> &rows) {
    // A table without a creator row shows an empty creator, and one without statistics shows CARD
    // -1.
    const std::string sql =
        "SELECT upper(s.name), coalesce(t.CREATOR, ''), CASE s.type WHEN 'view' THEN 'V' ELSE 'T' END,"
        " (SELECT count(*) FROM pragma_table_info(s.name)),"
        " coalesce((SELECT CARD FROM SYSZAL_STATS st WHERE st.NAME = upper(s.name)), -1)"
        " FROM sqlite_schema s LEFT JOIN SYSZAL_TABLES t ON t.NAME = upper(s.name)" +
        user_objects + " ORDER BY 1";
    bool ok = Query(db, sql).each([&](const Query &q) {
        rows.push_back({text(q.text(0)), text(q.text(1)), text(q.text(2)), number(q.integer(3)), number(q.integer(4))});
    });
    // The two catalog tables are listed after the sorted user rows, even when the query failed,
    // with creator SYSORL and column counts of 8 and 5 matching their schemas.
    rows.push_back({text("SYSCOLUMNS"), text("SYSORL"), text("T"), number(8), number(-1)});
    rows.push_back({text("SYSTABLES"), text("SYSORL"), text("T"), number(5), number(-1)});
    return ok;
}

bool produce_syscolumns(sqlite3 *db, std::vector<Row> &rows) {
    const std::string sql =
        "SELECT upper(p.name), upper(s.name), coalesce(t.CREATOR, ''), p.cid, p.type, p.\"notnull\""
        " FROM sqlite_schema s JOIN pragma_table_info(s.name) p"
        " LEFT JOIN SYSZAL_TABLES t ON t.NAME = upper(s.name)" +
        user_objects + " ORDER BY 2, 4";
    // Rows are ordered by table name, then by column position within each table.
    return Query(db, sql).each([&](const Query &q) {
        ColumnType type = parse_declared_type(q.text(4));
        // A declared type that cannot be parsed falls back to what type_of_value gives for those
        // arguments.
        if (!type.known)
            type = type_of_value(0, "", 0);
        // NULLS is "N" for a NOT NULL column and "Y" otherwise.
        rows.push_back({text(q.text(0)), text(q.text(1)), text(q.text(2)), number(q.integer(3)), text(type.coltype),
                        number(type.length), number(type.scale), text(q.integer(5) ? "N" : "Y")});
    });
}

// Module names; system_object also treats exactly these names as system objects.
const CatalogTable catalog_tables[] = {{"SYSORL_SYSTABLES", systables_schema, produce_systables},
                                       {"SYSORL_SYSCOLUMNS", syscolumns_schema, produce_syscolumns}};

// Changes of system objects that the running thread's product code makes.
thread_local int catalog_changes = 0;

// The product's own tables and the catalog's, whatever the case of the name.
bool system_object(const char *name) {
    auto named = [name](std::string_view n) {
        for (size_t i = 0; i < n.size(); ++i)
            if (upper(name[i]) != n[i]) // stops at the end of name, whose NUL is no letter
                return false;
        return true;
    };
    if (!name)
        return false;
    // Any name that starts with SYSZAL_ in any case is the product's own, for example
    // "syszal_stats".
    if (named("SYSZAL_"))
        return true;
    for (const CatalogTable &t : catalog_tables)
        if (named(t.name) && !name[std::char_traits<char>::length(t.name)])
            return true;
    return false;
}

} // namespace

CatalogChange::CatalogChange() noexcept { ++catalog_changes; }

CatalogChange::~CatalogChange() { --catalog_changes; }

// Returns the name of the refused operation, or null to allow it. A change is refused only when no
// CatalogChange is live on this thread and the object is a system one.
const char *CatalogChange::refused(int action, const char *first, const char *second, const char *database) {
    // Objects of attached databases other than main and temp are never refused; a null database
    // name is checked like main.
    if (database && std::strcmp(database, "main") != 0 && std::strcmp(database, "temp") != 0)
        return nullptr;
    // what names the object: the table's name comes second for an index, a trigger and ALTER
    const char *operation = nullptr;
    const char *object = first;
    switch (action) {
    case SQLITE_INSERT:
        operation = "INSERT";
        break;
    case SQLITE_UPDATE:
        operation = "UPDATE";
        break;
    case SQLITE_DELETE:
        operation = "DELETE";
        break;
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_VTABLE:
        operation = "DROP TABLE";
        break;
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
        operation = "DROP VIEW";
        break;
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_VTABLE:
        operation = "CREATE TABLE";
        break;
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
        operation = "CREATE VIEW";
        break;
    case SQLITE_ALTER_TABLE:
        operation = "ALTER TABLE";
        object = second;
        break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
        operation = "CREATE INDEX";
        object = second;
        break;
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
        operation = "CREATE TRIGGER";
        object = second;
        break;
    // Any other action, including reads, is never refused here.
    default:
        return nullptr;
    }
    return catalog_changes == 0 && system_object(object) ? operation : nullptr;
}

bool install_catalog(sqlite3 *db, Diagnostic &error) {
    for (const CatalogTable &t : catalog_tables)
        if (!engine_ok(
                db, sqlite3_create_module_v2(db, t.name, &catalog_module, const_cast<CatalogTable *>(&t), nullptr), error))
            return false;
    return true;
}

} // namespace zal
