// The administrative calls: setting up and starting the instance, and table statistics.
#include <zalapp.h>

#include "catalog.h"
#include "connection.h"
#include "diagnostics.h"
#include "instance.h"
#include "manager.h"
#include "product.h"
#include "query.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

extern const char zal_sample_sql[];

namespace fs = std::filesystem;
using zal::Condition;
using zal::Diagnostic;

namespace {

// Fills the caller's SQLCA and returns the code either way, so a null ca still gets the result.
// The block is zeroed first; then the eye-catcher, its size, the code, the message cut to the
// field's size with its length in sqlerrml, and at most five bytes of SQLSTATE are set.
int32_t report(zal_sqlca *ca, const Diagnostic &d) {
    if (ca) {
        // Zeroing first leaves a message shorter than the field NUL-terminated.
        std::memset(ca, 0, sizeof *ca);
        std::memcpy(ca->sqlcaid, "SQLCA   ", 8);
        ca->sqlcabc = sizeof *ca;
        ca->sqlcode = d.sqlcode;
        const size_t n = std::min(d.text.size(), sizeof ca->sqlerrmc);
        std::memcpy(ca->sqlerrmc, d.text.data(), n);
        ca->sqlerrml = static_cast<int16_t>(n);
        std::memcpy(ca->sqlstate, d.sqlstate.data(), std::min<size_t>(d.sqlstate.size(), 5));
    }
    return d.sqlcode;
}

using zal::errno_text;
using zal::private_dir_mode;

// Holds an exclusive lock on the instance while it is set up, so two first starts at once do
// not both build SAMPLE.
class InstanceLock {
public:
    // The file is opened or created, and flock then waits until no other holder has an exclusive
    // lock; if the lock cannot be taken, the descriptor is closed and held() is false.
    explicit InstanceLock(const fs::path &file)
        : fd_(zal::open_private_file(file, O_RDWR | O_CREAT)) {
        if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~InstanceLock() {
        // Closing the descriptor releases the lock.
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

// A directory of the instance; false (errno set) when it cannot be made.
bool make_private_dir(const fs::path &dir) {
    // chmod follows mkdir because mkdir's mode is reduced by the umask; chmod is skipped if mkdir
    // fails, so errno is still mkdir's.
    return ::mkdir(dir.c_str(), private_dir_mode) == 0 && ::chmod(dir.c_str(), private_dir_mode) == 0;
}

bool write_private_file(const fs::path &file, std::string_view text) {
    const int fd = zal::open_private_file(file, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return false;
    // A single write must take the whole text; a short write counts as a failure.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The file is closed whatever the write did, and the result is true only if both the write and
    // the close succeeded.
    return ::close(fd) == 0 && written;
}

// The warning for an instance directory that others can look into, where its databases of
// earlier releases (or copied in by hand) may be readable too.
std::string exposure_warning(const fs::path &home) {
    struct stat st{};
    // No warning when the directory cannot be read or has no group or other permission bits.
    if (stat(home.c_str(), &st) != 0 || !(st.st_mode & (S_IRWXG | S_IRWXO)))
        return {};
    char mode[8];
    // The permission bits are shown as four octal digits; a directory with mode 755 gives "0755".
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return zal::text_of(Condition::HomeExposed, {home.string(), mode});
}

// Builds SAMPLE beside its final place and moves it there when it is complete.
Diagnostic create_sample() {
    const fs::path target = zal::database_path("SAMPLE");
    std::error_code ec;
    // An existing SAMPLE is never rebuilt.
    if (fs::is_regular_file(target, ec))
        return {}; // a SAMPLE from an earlier set-up keeps its data
    const fs::path building = target.string() + ".new";
    // Clears the remains of an earlier set-up that stopped part way: the half-built file and its
    // engine side files.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(building.string() + suffix, ec);
    Diagnostic error;
    {
        // The block ends the connection before the rename, so the finished file is closed when it
        // is moved.
        auto c = zal::Connection::create(building.string(), "SAMPLE", "", error);
        if (!c)
            return error;
        sqlite3 *db = c->db();
        // The whole script runs in one transaction, so a failed script leaves no partial SAMPLE;
        // the rollback's own result is ignored because the script's error is the one returned.
        if (!zal::engine_ok(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), error))
            return error;
        if (!c->execute_script(zal_sample_sql, error)) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return error;
        }
        if (!zal::engine_ok(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), error))
            return error;
    }
    // SAMPLE appears at its final name only once it is complete and committed.
    fs::rename(building, target, ec);
    if (ec)
        return zal::diagnose(Condition::FileNotCreated, {target.string(), ec.message()});
    return {};
}

// Sets the instance up unless it is already.
Diagnostic set_up(const fs::path &home) {
    std::error_code ec;
    // An instance already started is reported as ManagerActive before anything is made; an error
    // from the check means the home directory could not be read.
    if (zal::instance_started(ec))
        return zal::diagnose(Condition::ManagerActive);
    if (ec)
        return zal::diagnose(Condition::HomeNotReadable, {home.string(), ec.message()});
    if (!fs::is_directory(home, ec)) {
        // the directories above it are the user's own, with their usual modes
        if (home.has_parent_path())
            fs::create_directories(home.parent_path(), ec);
        if (ec)
            return zal::diagnose(Condition::HomeNotCreated, {home.string(), ec.message()});
        if (!make_private_dir(home))
            return zal::diagnose(Condition::HomeNotCreated, {home.string(), errno_text()});
    }
    // The lock file is inside the home directory, so the directory must exist before the lock is
    // taken.
    InstanceLock lock(home / ".lock");
    if (!lock.held())
        return zal::diagnose(Condition::HomeNotWritable, {home.string()});
    // Checked again under the lock: another process may have finished set-up while this one
    // waited.
    if (zal::instance_started(ec))
        return zal::diagnose(Condition::ManagerActive);
    const fs::path functions = home / "function";
    if (!fs::is_directory(functions, ec) && !make_private_dir(functions))
        return zal::diagnose(Condition::FileNotCreated, {functions.string(), errno_text()});
    if (Diagnostic d = create_sample(); d.sqlcode != 0)
        return d;
    // The marker is written only after the function directory and SAMPLE exist.
    if (!write_private_file(zal::instance_marker(), "ZAL instance\n"))
        return zal::diagnose(Condition::MarkerNotWritten, {zal::instance_marker().string()});
    return zal::diagnose(Condition::ManagerStarted);
}

} // namespace

zal::ManagerStart zal::start_manager() {
    try {
        const fs::path home = home_dir();
        ManagerStart start{set_up(home), {}};
        // The exposure warning is added only when the instance is started or already running;
        // other failures carry none.
        if (start.result.sqlcode == ZAL_SQLCODE_OK || start.result.sqlcode == ZAL_SQLCODE_ALREADY_ACTIVE)
            start.warning = exposure_warning(home);
        return start;
    } catch (const std::exception &e) {
        // An exception from the home lookup or from set-up becomes an AdminSystemError diagnostic,
        // with no warning.
        return {diagnose(Condition::AdminSystemError, {e.what()}), {}};
    }
}

// The first argument is not used; any warning from start_manager is dropped here, and only the
// result reaches the SQLCA.
extern "C" int32_t zalStartManager(void *, zal_sqlca *ca) {
    try {
        return report(ca, zal::start_manager().result);
    } catch (const std::exception &e) {
        return report(ca, zal::diagnose(Condition::AdminSystemError, {e.what()}));
    }
}

namespace {

// The table's name as the engine stores it; empty for no user table.
std::string stored_name(sqlite3 *db, const std::string &table) {
    // The match ignores case, so "employee" finds a table stored as "Employee"; engine tables and
    // the product's SYSZAL_ tables are never matched.
    zal::Query found(db,
                     "SELECT name FROM sqlite_schema WHERE type = 'table' AND upper(name) = upper(?1)"
                     " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND upper(name) NOT LIKE 'SYSZAL\\_%' ESCAPE '\\'",
                     {table});
    return found.next() ? found.text(0) : std::string();
}

Diagnostic collect_statistics(zal::Connection &c, const std::string &table) {
    sqlite3 *db = c.db();
    const std::string name = stored_name(db, table);
    if (name.empty())
        return zal::diagnose(Condition::NoSuchTable, {table});
    // %w doubles any double quote inside the identifier and %Q makes a quoted literal, so the
    // stored name is used as it is, whatever its characters.
    char *quoted = sqlite3_mprintf(
        "SAVEPOINT ZAL_RUNSTATS; ANALYZE \"%w\";"
        " INSERT OR REPLACE INTO SYSZAL_STATS (NAME, CARD, STATS_TIME)"
        " SELECT upper(%Q), count(*), datetime('now', 'localtime') FROM \"%w\"; RELEASE ZAL_RUNSTATS;",
        name.c_str(), name.c_str(), name.c_str());
    // While this object lives, the INSERT into SYSZAL_STATS is not refused as a change of a system
    // table.
    const zal::CatalogChange statistics;
    // ANALYZE and the count run under a savepoint, so the cardinality and its time replace the
    // table's earlier row in one step.
    int rc = sqlite3_exec(db, quoted, nullptr, nullptr, nullptr);
    sqlite3_free(quoted);
    if (rc != SQLITE_OK) {
        Diagnostic d = zal::from_engine(db, rc);
        // A failure part way undoes both ANALYZE and the insert; the diagnostic is taken before
        // the rollback so it reports the original error.
        sqlite3_exec(db, "ROLLBACK TO ZAL_RUNSTATS; RELEASE ZAL_RUNSTATS;", nullptr, nullptr, nullptr);
        return d;
    }
    return {};
}

} // namespace

extern "C" int32_t zalRunstats(uint32_t version, void *request, zal_sqlca *ca) {
    auto *r = static_cast<zal_runstats_request *>(request);
    // A wrong version, a null request or a null table name is refused before anything is read.
    if (version != ZAL_RUNSTATS_VERSION || !r || !r->table)
        return report(ca, zal::diagnose(Condition::BadRequest));
    try {
        // "SCHEMA.TABLE": statistics belong to the table; the schema only qualifies its name
        std::string name(r->table, strnlen(r->table, 1024));
        const auto dot = name.find('.');
        // Only the text after the first dot is kept: "SALES.EMP" gives "EMP", and "SALES." gives
        // an empty name, refused as NoSuchTable with the full "SALES.".
        const std::string table = dot == std::string::npos ? name : name.substr(dot + 1);
        if (table.empty())
            return report(ca, zal::diagnose(Condition::NoSuchTable, {name}));
        // NoConnection stays the result unless the callback runs on a current connection.
        Diagnostic d = zal::diagnose(Condition::NoConnection);
        zal::with_current_connection([&](zal::Connection &c) { d = collect_statistics(c, table); });
        return report(ca, d);
    } catch (const std::exception &e) {
        return report(ca, zal::diagnose(Condition::AdminSystemError, {e.what()}));
    }
}
