// One statement of the CLI: prepare, execute, describe, fetch into buffers and files, get data.
#include "statement.h"

#include "catalog.h"
#include "connection.h"
#include "file_value.h"
#include "udf.h"

#include <zalcli.h>

#include <cstring>
#include <sqlite3.h>
#include <utility>

namespace zal {

namespace {

// A file name of a file binding: NUL-terminated when no length or SQL_NTS is given.
std::string file_name(const unsigned char *name, const int16_t *name_len) {
    // A null name pointer gives an empty file name.
    if (!name)
        return {};
    // With a non-negative length, the name is cut at that length or at the first NUL inside it,
    // whichever comes first: a length of 5 over "ab\0cd" gives "ab".
    if (name_len && *name_len >= 0)
        return std::string(reinterpret_cast<const char *>(name), strnlen(reinterpret_cast<const char *>(name), static_cast<size_t>(*name_len)));
    // Without a length, or with a negative one, the name runs to its NUL, but never past 32767
    // bytes.
    return std::string(reinterpret_cast<const char *>(name), strnlen(reinterpret_cast<const char *>(name), 32767));
}

} // namespace

// The statement holds a reference to its connection, so the connection must outlive it.
Statement::Statement(Connection &c) : c_(c) {}

Statement::~Statement() = default;

// The result is prepared_. A failure is retried only when its sqlcode is the one for
// RoutineNotFound and refresh() reports success. Any other failure returns false with its error
// left as it was.
bool Statement::prepare(std::string_view text, Diagnostic &error) {
    // a routine created elsewhere since the routines were last read is looked for once
    if (prepare_translation(text, error) || error.sqlcode != diagnose(Condition::RoutineNotFound).sqlcode ||
        !c_.routines().refresh())
        return prepared_;
    // In the second attempt, its error replaces the first one.
    return prepare_translation(text, error);
}

bool Statement::prepare_translation(std::string_view text, Diagnostic &error) {
    // Every piece of state is cleared first. A failed prepare therefore leaves nothing from an
    // earlier preparation that execute or fetch could use.
    query_ = Query();
    as_written_ = Query();
    prepared_ = executed_ = pending_row_ = done_ = described_ = false;
    // The row count stays -1 until an execute sets it.
    row_count_ = -1;
    columns_.clear();
    const std::shared_ptr<const Translation> &t = c_.translation(text);
    kind_ = t->kind;
    values_ = t->values;
    rollback_ = t->rollback;
    names_routine_ = t->names_routine;
    routines_generation_ = c_.routines().generation();
    // The text is kept so that execute can prepare it again after the routines change.
    if (names_routine_)
        text_ = text;
    // only a CREATE or DROP goes back to its text or its object as it runs, and a statement
    // that names a schema to its names
    translation_.reset();
    // execute_ddl reads object and schema from the held translation. The function cases read its
    // sql, and execute reads its qualified names.
    if (kind_ != StatementKind::Other || !t->qualified.empty())
        translation_ = t;
    // A refused length is reported before any schema check or engine prepare happens.
    if (!t->invalid_length.empty()) {
        error = diagnose(Condition::InvalidTypeLength, {t->invalid_length});
        return false;
    }
    if (!t->qualified.empty() && !schemas_reach(c_.db(), t->qualified, c_.user(), error))
        return false;
    // The first execute after this skips the repeated schema check. execute clears the flag with
    // std::exchange, so every later execute checks again.
    schemas_checked_ = true;
    switch (kind_) {
    case StatementKind::Empty:
        error = diagnose(Condition::BlankStatement);
        return false;
    case StatementKind::CreateFunction:
    case StatementKind::DropFunction:
    case StatementKind::Commit:
    case StatementKind::Rollback:
        // No engine statement is prepared for these kinds: query_ stays empty while prepared_ is
        // true.
        prepared_ = true; // carried out at execute
        return true;
    default:
        break;
    }
    if (t->called_sql.empty()) {
        query_ = c_.prepare(t->sql, error);
    } else {
        // The statement as written is the reference: its errors are the statement's, and where
        // the written-out one does not prepare (too deep or too long for the engine), it runs.
        as_written_ = c_.prepare(t->called_sql, error);
        // The written-out form is tried only once the called form prepares. Its own errors are
        // discarded. If it fails, the called form is moved into query_ and becomes the one that
        // runs.
        if (as_written_.prepared()) {
            Diagnostic ignored;
            query_ = c_.prepare(t->sql, ignored);
            if (!query_.prepared())
                query_ = std::move(as_written_);
        }
    }
    // prepared_ reports the statement that will run, which is either form.
    prepared_ = query_.prepared();
    return prepared_;
}

bool Statement::has_result() const { return query_.prepared() && sqlite3_column_count(query_.get()) > 0; }

// A statement with no engine query, such as COMMIT or CREATE FUNCTION, has zero columns.
int Statement::column_count() const { return query_.prepared() ? sqlite3_column_count(query_.get()) : 0; }

// SQLITE_ROW and SQLITE_DONE are returned as engine codes. Any other result becomes SQL_ERROR with
// the engine statement reset, so callers test for SQL_ERROR first.
int Statement::step(Diagnostic &error) {
    c_.clear_raised();
    int rc = sqlite3_step(query_.get());
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return rc;
    error = c_.engine_error(rc);
    sqlite3_reset(query_.get());
    return SQL_ERROR;
}

// Every marker must have a file binding; markers are numbered from 1 and slot 0 of file_params_ is
// unused. A marker with no binding, or one bound with a null name, fails as a parameter count
// error.
bool Statement::bind_parameters(Diagnostic &error) {
    const int n = sqlite3_bind_parameter_count(query_.get());
    if (n == 0)
        return true;
    // A limit of -1 reads the engine's current maximum length without changing it.
    const auto limit = static_cast<size_t>(sqlite3_limit(c_.db(), SQLITE_LIMIT_LENGTH, -1));
    for (int marker = 1; marker <= n; ++marker) {
        FileParam *p = static_cast<size_t>(marker) < file_params_.size() ? &file_params_[static_cast<size_t>(marker)] : nullptr;
        if (!p || !p->name) {
            error = diagnose(Condition::ParameterCount);
            return false;
        }
        // A NULL indicator binds NULL and the file is not opened.
        if (p->indicator && *p->indicator == SQL_NULL_DATA) {
            sqlite3_bind_null(query_.get(), marker);
            continue;
        }
        const std::string name = file_name(p->name, p->name_len);
        // Options that are given but lack SQL_FILE_READ are refused. Null options are accepted as
        // a read.
        if (p->options && !(*p->options & SQL_FILE_READ)) {
            error = diagnose(Condition::FileOptionNotRead, {name});
            return false;
        }
        // The bytes land in p->data, which the engine then uses in place (SQLITE_STATIC). That
        // buffer must stay as it is while the statement runs.
        if (!read_file_value(name, limit, p->data, error))
            return false;
        // what was read is within the limit, so the engine does not find it too long
        const int rc = sqlite3_bind_blob64(query_.get(), marker, p->data.data(), p->data.size(), SQLITE_STATIC);
        if (!engine_ok(c_.db(), rc, error))
            return false;
    }
    return true;
}

bool Statement::may_write() const {
    switch (kind_) {
    case StatementKind::CreateFunction:
    case StatementKind::DropFunction:
        return true;
    case StatementKind::Commit:
        // COMMIT writes only inside an explicit transaction, which is when autocommit is off.
        return !sqlite3_get_autocommit(c_.db());
    case StatementKind::Rollback:
        return false;
    default:
        // For everything else, the engine decides whether the statement can change the database.
        return !sqlite3_stmt_readonly(query_.get());
    }
}

int Statement::execute_ddl(Diagnostic &error) {
    sqlite3 *db = c_.db();
    const bool create = kind_ == StatementKind::CreateTable || kind_ == StatementKind::CreateView;
    const std::string &object = translation_->object, &schema = translation_->schema;
    // Whether the object existed is read before the step. record_creator is told the object is new
    // only when it did not exist.
    const bool existed = create && table_exists(db, object);
    done_ = true;
    // one name, one object: another schema's object of the name is in the way
    Diagnostic failed;
    // Example: for CREATE TABLE A.T, if T already exists and the catalog does not give it to A,
    // the creation is refused. It fails with the check's own error when the check set one, and
    // with ObjectExists otherwise.
    if (existed && !schema.empty() && !schema_reaches(db, {schema, object}, c_.user(), failed)) {
        error = failed.sqlcode != 0 ? failed : diagnose(Condition::ObjectExists, {object});
        return SQL_ERROR;
    }
    // The object and its bookkeeping change together or not at all.
    if (!engine_ok(db, sqlite3_exec(db, "SAVEPOINT ZAL_DDL", nullptr, nullptr, nullptr), error)) {
        // The prepared statement is reset so it is not left mid-use when the savepoint cannot be
        // opened.
        sqlite3_reset(query_.get());
        return SQL_ERROR;
    }
    bool ok = step(error) != SQL_ERROR;
    // The reset comes after the step whether it succeeded or not.
    sqlite3_reset(query_.get());
    // The creator recorded is the schema the statement names, or the current user when no schema
    // is named. DROP removes the object's record instead.
    if (ok && !(create ? record_creator(db, object, schema.empty() ? c_.user() : schema, !existed)
                       : forget_object(db, object))) {
        error = from_engine(db, sqlite3_errcode(db));
        ok = false;
    }
    // RELEASE commits when no transaction was open: a full disk fails the statement here
    if (ok && engine_ok(db, sqlite3_exec(db, "RELEASE ZAL_DDL", nullptr, nullptr, nullptr), error))
        return SQL_SUCCESS;
    // Where the engine has not rolled back itself, undo the change; when even that fails, the
    // whole transaction goes rather than half of the change being kept.
    if (!sqlite3_get_autocommit(db) &&
        sqlite3_exec(db, "ROLLBACK TO ZAL_DDL; RELEASE ZAL_DDL", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Every failure path, including one where the rollback itself failed, ends as SQL_ERROR with
    // the error set earlier.
    return SQL_ERROR;
}

int Statement::execute(Diagnostic &error) {
    // execute without a successful prepare is a sequence error.
    if (!prepared_) {
        error = diagnose(Condition::SequenceError);
        return SQL_ERROR;
    }
    // The routines may have changed since prepare, seen either through refresh_if_changed or
    // through a generation that moved on. In that case the statement is prepared again from its
    // kept text, which resets all of its state.
    if (names_routine_ && (c_.routines().refresh_if_changed() || routines_generation_ != c_.routines().generation()) &&
        !prepare(std::string(text_), error))
        return SQL_ERROR;
    // the catalog may have changed since the names were looked up for an earlier execute
    if (translation_ && !translation_->qualified.empty() && !std::exchange(schemas_checked_, false) &&
        !schemas_reach(c_.db(), translation_->qualified, c_.user(), error))
        return SQL_ERROR;
    c_.routines().statement_starts(names_routine_);
    if (rollback_)
        c_.routines().doubt();
    sqlite3 *db = c_.db();
    // Each execute starts with no row and a row count of 0.
    executed_ = pending_row_ = done_ = described_ = false;
    row_count_ = 0;
    // may_write tells file_present whether this statement can change the file.
    if (!c_.file_present(may_write(), error))
        return SQL_ERROR;
    switch (kind_) {
    case StatementKind::CreateFunction:
    case StatementKind::DropFunction: {
        bool ok = kind_ == StatementKind::CreateFunction ? c_.routines().create(translation_->sql, error)
                                                                      : c_.routines().drop(translation_->sql, error);
        // These kinds have no result columns, so a fetch after them reports a cursor state error.
        executed_ = done_ = true;
        return ok ? SQL_SUCCESS : SQL_ERROR;
    }
    case StatementKind::Commit:
    case StatementKind::Rollback: {
        // Statements commit as they end; COMMIT matters only inside an explicit transaction.
        executed_ = done_ = true;
        // Outside an explicit transaction, COMMIT and ROLLBACK succeed without calling the engine.
        if (sqlite3_get_autocommit(db))
            return SQL_SUCCESS;
        const char *end = kind_ == StatementKind::Commit ? "COMMIT" : "ROLLBACK";
        return engine_ok(db, sqlite3_exec(db, end, nullptr, nullptr, nullptr), error) ? SQL_SUCCESS : SQL_ERROR;
    }
    default:
        break;
    }
    // a statement is reset after its last row and after a failure: only one in the middle of
    // its rows needs it here
    if (sqlite3_stmt_busy(query_.get()))
        sqlite3_reset(query_.get());
    // Parameters are bound before executed_ is set. A failed bind therefore leaves the statement
    // unexecuted for fetch.
    if (!bind_parameters(error))
        return SQL_ERROR;
    executed_ = true;
    if (kind_ == StatementKind::CreateTable || kind_ == StatementKind::CreateView ||
        kind_ == StatementKind::DropTable || kind_ == StatementKind::DropView)
        return execute_ddl(error);
    int rc = step(error);
    if (rc == SQL_ERROR) {
        // After a failed step the statement counts as not executed, so fetch reports a cursor
        // state error.
        executed_ = false;
        return SQL_ERROR;
    }
    // The first row is already stepped and held here, and fetch delivers it without stepping
    // again.
    pending_row_ = rc == SQLITE_ROW;
    if (rc == SQLITE_DONE) {
        done_ = true;
        // Only a statement without result columns gets a change count. A query keeps 0.
        if (!has_result())
            row_count_ = sqlite3_changes64(db);
        sqlite3_reset(query_.get()); // ends the statement's read or write
    }
    return SQL_SUCCESS;
}

void Statement::describe_all() {
    const int n = column_count();
    columns_.assign(static_cast<size_t>(n), {});
    // Offsets are indexed by the 1-based column number, so there are n+1 entries.
    get_offset_.assign(static_cast<size_t>(n) + 1, 0);
    got_data_ = false;
    sqlite3 *db = c_.db();
    // Names and declared types come from the statement as written when it was prepared. Values
    // always come from query_, which is the one that runs.
    sqlite3_stmt *written = as_written_.prepared() ? as_written_.get() : query_.get();
    for (int i = 0; i < n; ++i) {
        Description &d = columns_[static_cast<size_t>(i)];
        const char *name = sqlite3_column_name(written, i);
        d.name = name ? name : "";
        // The engine names VALUES columns "column1", "column2", and so on. These become "1", "2":
        // the second column, named "column2", becomes "2".
        if (values_ && d.name == "column" + std::to_string(i + 1))
            d.name = std::to_string(i + 1);
        const char *declared = sqlite3_column_decltype(written, i);
        if (declared)
            d.type = parse_declared_type(declared);
        if (!d.type.known) {
            // an expression: the storage class of the first row tells its type
            int storage = pending_row_ ? sqlite3_column_type(query_.get(), i) : 0;
            std::string_view sample;
            int64_t integer = 0;
            if (storage == SQLITE_TEXT || storage == SQLITE_BLOB)
                sample = std::string_view(static_cast<const char *>(sqlite3_column_blob(query_.get(), i)),
                                          static_cast<size_t>(sqlite3_column_bytes(query_.get(), i)));
            else if (storage == SQLITE_INTEGER)
                integer = sqlite3_column_int64(query_.get(), i);
            d.type = type_of_value(storage, sample, integer);
        }
        const char *table = sqlite3_column_table_name(written, i);
        const char *origin = sqlite3_column_origin_name(written, i);
        const char *database = sqlite3_column_database_name(written, i);
        int not_null = 0;
        // Nullability is set only for a column that traces back to a table column. Any other
        // column keeps its default.
        if (table && origin &&
            sqlite3_table_column_metadata(db, database, table, origin, nullptr, nullptr, &not_null, nullptr,
                                          nullptr) == SQLITE_OK)
            d.nullable = !not_null;
    }
    described_ = true;
}

const Description &Statement::describe(int column) {
    if (!described_)
        describe_all();
    // Columns are numbered from 1. The first describe after an execute describes them all.
    return columns_[static_cast<size_t>(column - 1)];
}

void Statement::bind_column(int column, char *buffer, int32_t buffer_len, int32_t *len_or_ind) {
    if (bound_.size() <= static_cast<size_t>(column))
        bound_.resize(static_cast<size_t>(column) + 1);
    // Slot 0 is unused. Binding the same column again replaces the earlier binding.
    bound_[static_cast<size_t>(column)] = {buffer, buffer_len, len_or_ind};
}

void Statement::bind_file_column(int column, const unsigned char *name, const int16_t *name_len,
                                 const uint32_t *options, int32_t *data_len, int32_t *indicator) {
    if (file_columns_.size() <= static_cast<size_t>(column))
        file_columns_.resize(static_cast<size_t>(column) + 1);
    file_columns_[static_cast<size_t>(column)] = {name, name_len, options, data_len, indicator};
}

void Statement::bind_file_param(int marker, const unsigned char *name, const int16_t *name_len,
                                const uint32_t *options, const int32_t *indicator) {
    if (file_params_.size() <= static_cast<size_t>(marker))
        file_params_.resize(static_cast<size_t>(marker) + 1);
    FileParam &p = file_params_[static_cast<size_t>(marker)];
    p.name = name;
    p.name_len = name_len;
    p.options = options;
    p.indicator = indicator;
}

// Only column bindings are dropped here. Parameter files stay until reset_params.
void Statement::unbind() {
    bound_.clear();
    file_columns_.clear();
}

void Statement::reset_params() { file_params_.clear(); }

int Statement::deliver_row(Diagnostic &error) {
    int result = SQL_SUCCESS;
    const size_t n = columns_.size();
    // Bindings beyond the result's columns are ignored.
    const size_t bound = std::min(bound_.size(), n + 1);
    for (size_t col = 1; col < bound; ++col) {
        const Bound &b = bound_[col];
        // A column bound with neither a buffer nor an indicator is skipped.
        if (!b.buffer && !b.len_or_ind)
            continue;
        const int i = static_cast<int>(col) - 1;
        const ValueText value(query_.get(), i, sqlite3_column_type(query_.get(), i), columns_[col - 1].type, scratch_);
        if (value.null()) {
            if (b.len_or_ind)
                *b.len_or_ind = SQL_NULL_DATA;
            continue;
        }
        if (b.len_or_ind)
            *b.len_or_ind = static_cast<int32_t>(std::min<size_t>(value.size(), INT32_MAX));
        // A negative buffer length counts as 0. Copying fewer bytes than the value holds makes the
        // fetch SQL_SUCCESS_WITH_INFO.
        if (value.copy(0, b.buffer, static_cast<size_t>(std::max(b.buffer_len, 0))) < value.size())
            result = SQL_SUCCESS_WITH_INFO;
    }
    const size_t files = std::min(file_columns_.size(), n + 1);
    for (size_t col = 1; col < files; ++col) {
        const FileColumn &f = file_columns_[col];
        if (!f.name)
            continue;
        const int i = static_cast<int>(col) - 1;
        if (sqlite3_column_type(query_.get(), i) == SQLITE_NULL) {
            if (f.indicator)
                *f.indicator = SQL_NULL_DATA;
            continue;
        }
        const std::string name = file_name(f.name, f.name_len);
        const void *data = sqlite3_column_blob(query_.get(), i);
        const int bytes = sqlite3_column_bytes(query_.get(), i);
        // Null options mean SQL_FILE_OVERWRITE. A failed write ends the fetch with SQL_ERROR, and
        // the columns delivered before it stay delivered.
        if (!write_file_value(name, f.options ? *f.options : SQL_FILE_OVERWRITE, data, static_cast<size_t>(bytes),
                              error))
            return SQL_ERROR;
        // Both the data length and the indicator receive the byte count written.
        if (f.data_len)
            *f.data_len = bytes;
        if (f.indicator)
            *f.indicator = bytes;
    }
    // Truncation is reported once for the row, after every column has been delivered.
    if (result == SQL_SUCCESS_WITH_INFO)
        error = diagnose(Condition::DataTruncated);
    return result;
}

int Statement::fetch(Diagnostic &error) {
    // Columns are described lazily, on the first fetch after an execute.
    if (executed_ && query_.prepared() && !described_)
        describe_all();
    if (!executed_ || columns_.empty()) {
        error = diagnose(Condition::CursorState);
        return SQL_ERROR;
    }
    // SQLGetData starts each column of a new row again
    if (got_data_) {
        std::fill(get_offset_.begin(), get_offset_.end(), 0);
        got_data_ = false;
    }
    if (done_)
        return SQL_NO_DATA_FOUND;
    if (pending_row_) {
        pending_row_ = false;
    } else {
        int rc = step(error);
        if (rc == SQL_ERROR) {
            // After an error the cursor counts as finished, so later fetches report no data.
            done_ = true;
            return SQL_ERROR;
        }
        if (rc == SQLITE_DONE) {
            done_ = true;
            sqlite3_reset(query_.get());
            return SQL_NO_DATA_FOUND;
        }
    }
    return deliver_row(error);
}

int Statement::get_data(int column, char *buffer, int32_t buffer_len, int32_t *len_or_ind, Diagnostic &error) {
    // get_data needs a row that fetch has delivered. A row still pending from execute has not been
    // delivered yet.
    if (!executed_ || done_ || pending_row_ || get_offset_.size() <= static_cast<size_t>(column)) {
        error = diagnose(Condition::CursorState);
        return SQL_ERROR;
    }
    size_t &offset = get_offset_[static_cast<size_t>(column)];
    got_data_ = true;
    const int i = column - 1;
    // each piece reads only itself: the whole value is never made again for it
    const ValueText value(query_.get(), i, sqlite3_column_type(query_.get(), i), columns_[static_cast<size_t>(i)].type,
                          scratch_);
    // NULL is reported once: offset 1 marks it as delivered, and the next call returns no data.
    if (value.null()) {
        if (offset > 0)
            return SQL_NO_DATA_FOUND;
        offset = 1;
        if (len_or_ind)
            *len_or_ind = SQL_NULL_DATA;
        return SQL_SUCCESS;
    }
    if (offset > 0 && offset >= value.size())
        return SQL_NO_DATA_FOUND;
    // The indicator reports what remains from the offset onward. If a piece copies k of a 10-byte
    // value, the next call reports 10−k.
    const size_t available = value.size() - offset;
    if (len_or_ind)
        *len_or_ind = static_cast<int32_t>(std::min<size_t>(available, INT32_MAX));
    const size_t copied = value.copy(offset, buffer, static_cast<size_t>(std::max(buffer_len, 0)));
    offset += copied;
    if (copied < available) {
        error = diagnose(Condition::DataTruncated);
        return SQL_SUCCESS_WITH_INFO;
    }
    // An empty value copies nothing, so without this mark it would be delivered again on every
    // call.
    if (available == 0)
        offset = 1; // an empty value is delivered once
    return SQL_SUCCESS;
}

// Only the engine statement is reset. The preparation, bindings and descriptions stay in place, so
// execute can run the statement again.
void Statement::close() {
    if (query_.prepared())
        sqlite3_reset(query_.get());
    executed_ = pending_row_ = done_ = false;
}

} // namespace zal
