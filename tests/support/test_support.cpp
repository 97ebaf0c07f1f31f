/*
 * Scoped test helpers that restore what they change when they end: a temporary directory, a
 * temporary ZAL_HOME and an environment variable. Client is a connection that commits after every
 * statement. in_child forks, runs a body there and returns the body's text through a pipe. Changes
 * made by mount_small_file_system and become_other_user (namespaces, mounts, identity) are meant
 * for such a body and stay in the child. UnwrittenFifo keeps a background thread that frees any
 * reader blocked on its FIFO.
 */
#include "test_support.h"

#include <zalapp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sched.h>
#include <mutex>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace kestle_test {

fs::path bin_dir() { return KESTLE_BIN_DIR; }
fs::path source_dir() { return KESTLE_SOURCE_DIR; }

TempDir::TempDir() {
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, which is why the edited pattern
    // becomes the path.
    std::string pattern = (fs::temp_directory_path() / "kestle-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make read-only folders of a test removable again.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    // The recursive iterator does not visit path_ itself, so its own permissions are restored
    // separately.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

TempHome::TempHome(bool started) {
    if (const char *old = std::getenv("ZAL_HOME")) {
        saved_ = old;
        had_saved_ = true;
    }
    // The directory already exists here, made by the TempDir base before this body runs.
    setenv("ZAL_HOME", path().c_str(), 1);
    if (started) {
        zal_sqlca ca{};
        zalStartManager(nullptr, &ca);
    }
}

TempHome::~TempHome() {
    if (had_saved_)
        setenv("ZAL_HOME", saved_.c_str(), 1);
    else
        unsetenv("ZAL_HOME");
}

Client::Client(const std::string &database, const std::string &user) { connect(database, user); }

Client::~Client() { disconnect(); }

SQLRETURN Client::connect(const std::string &database, const std::string &user) {
    // Any earlier connection is closed first, so connect may be called again on the same Client.
    disconnect();
    SQLAllocEnv(&henv);
    SQLAllocConnect(henv, &hdbc);
    SQLRETURN rc = SQLConnect(hdbc, (SQLCHAR *)database.c_str(), SQL_NTS, (SQLCHAR *)user.c_str(), SQL_NTS,
                              (SQLCHAR *)"", SQL_NTS);
    last = diagnostic(rc, henv, hdbc, 0);
    // Anything other than plain SQL_SUCCESS, SQL_SUCCESS_WITH_INFO included, frees both handles
    // and zeroes them, so disconnect later has nothing to release.
    if (rc != SQL_SUCCESS) {
        SQLFreeConnect(hdbc);
        SQLFreeEnv(henv);
        hdbc = henv = 0;
    }
    return rc;
}

void Client::disconnect() {
    if (hdbc) {
        SQLDisconnect(hdbc);
        SQLFreeConnect(hdbc);
    }
    if (henv)
        SQLFreeEnv(henv);
    hdbc = henv = 0;
}

Result Client::run(const std::string &sql) {
    last = run_statement(henv, hdbc, sql);
    // Committing after each statement, failed or not, means the Client never leaves a transaction
    // open between calls.
    SQLEndTran(SQL_HANDLE_DBC, hdbc, SQL_COMMIT);
    return last;
}

std::string Client::value(const std::string &sql) {
    Result r = run(sql);
    // A failure, an empty result and a first row without columns all give "", as does a value that
    // is itself empty.
    if (!r.ok() || r.rows.empty() || r.rows[0].empty())
        return "";
    return r.rows[0][0];
}

Command run_command(const std::string &command_line) {
    Command c;
    FILE *pipe = popen(command_line.c_str(), "r");
    if (!pipe)
        return c;
    std::array<char, 4096> chunk;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        c.output.append(chunk.data(), n);
    int status = pclose(pipe);
    // A command ended by a signal gives -1, as does one whose pipe could not be opened (the
    // default).
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return c;
}

std::string read_text(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const fs::path &file, const std::string &text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

void write_script(const fs::path &file, const std::string &body) {
    write_text(file, "#!/bin/sh\n" + body);
    fs::permissions(file, fs::perms::owner_all);
}

bool wait_for_file(const fs::path &file, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::error_code ec;
        // A missing file sets ec and an existing empty one has size 0; both count as not written
        // yet.
        const std::uintmax_t size = fs::file_size(file, ec);
        if (!ec && size > 0)
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

UnwrittenFifo::UnwrittenFifo(const fs::path &path, int seconds) {
    if (mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the FIFO " + path.string());
    // The mutex and condition variable only provide a timed wait that a stop request interrupts.
    // The predicate is always false, so wait_for returns false on a timeout and on a stop alike,
    // and stop_requested tells the two apart. Destroying the jthread requests a stop and joins it.
    guard_ = std::jthread([this, path, seconds](std::stop_token stop) {
        std::mutex m;
        std::condition_variable_any bound;
        std::unique_lock lock(m);
        while (!bound.wait_for(lock, stop, std::chrono::seconds(seconds), [] { return false; }) &&
               !stop.stop_requested()) {
            // Without a reader waiting this fails, and nothing happens.
            const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            // A successful open completes the reader's blocked open, and closing at once gives
            // that reader end of file.
            if (fd >= 0) {
                waited_on_ = true;
                close(fd);
            }
        }
    });
}

int ended_process() {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    // Reaping the child frees its id, so the returned pid names no process.
    waitpid(pid, nullptr, 0);
    return pid;
}

EnvVar::EnvVar(const char *name, const std::optional<std::string> &value) : name_(name) {
    if (const char *old = std::getenv(name))
        saved_ = old;
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
}

// name_ is the caller's pointer, so the string it points to must outlive the EnvVar.
EnvVar::~EnvVar() { saved_ ? setenv(name_, saved_->c_str(), 1) : unsetenv(name_); }

std::string in_child(const std::function<std::string()> &body, int timeout_seconds) {
    int out[2];
    if (pipe(out) != 0)
        return "no pipe to a child";
    const pid_t pid = fork();
    if (pid < 0)
        return "no child process";
    if (pid == 0) {
        close(out[0]);
        // After the timeout SIGALRM ends the child, which the parent reports as an end by signal.
        alarm(static_cast<unsigned>(timeout_seconds));
        std::string outcome;
        try {
            outcome = body();
        } catch (const std::exception &e) {
            outcome = std::string("exception: ") + e.what();
        }
        // Exit status 1 marks a short write, which the parent reports as a failed child.
        const bool sent = write(out[1], outcome.data(), outcome.size()) == static_cast<ssize_t>(outcome.size());
        _exit(sent ? 0 : 1);
    }
    // The parent must close its own write end, or read would never see end of file after the child
    // exits.
    close(out[1]);
    std::string outcome;
    char chunk[4096];
    // Reads until end of file; a read interrupted by a signal is retried, and any other error
    // stops reading.
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) != 0;)
        if (n > 0)
            outcome.append(chunk, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return outcome + "[the child ended by signal " + std::to_string(WTERMSIG(status)) + "]";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return outcome + "[the child failed]";
    return outcome;
}

namespace {

bool write_proc(const char *file, const std::string &text) {
    const int fd = open(file, O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0)
        close(fd);
    return ok;
}

// Another user than root may mount in a user namespace of its own, where it is root and its
// files stay its own; the child's one thread is allowed to make one.
bool own_user_namespace() {
    const std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
    // An unprivileged process must deny setgroups before it may write gid_map. Each map makes the
    // one outside id root inside the namespace.
    return unshare(CLONE_NEWUSER) == 0 && write_proc("/proc/self/setgroups", "deny") &&
           write_proc("/proc/self/uid_map", "0 " + uid + " 1") && write_proc("/proc/self/gid_map", "0 " + gid + " 1");
}

} // namespace

bool mount_small_file_system(const fs::path &dir, size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes);
    // Root needs no user namespace. Making / recursively private keeps the tmpfs mount from
    // propagating out of the new mount namespace.
    return (geteuid() == 0 || own_user_namespace()) && unshare(CLONE_NEWNS) == 0 &&
           mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

void fill_file_system(const fs::path &dir) {
    const int fd = open((dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    static const char zeros[65536] = {};
    // Writes in shrinking chunks: 64 KiB until a write falls short, then 4 KiB, then single bytes,
    // so even the last few free bytes are taken.
    for (size_t chunk : {sizeof zeros, size_t{4096}, size_t{1}})
        while (write(fd, zeros, chunk) == static_cast<ssize_t>(chunk)) {
        }
    close(fd);
}

std::vector<std::string> names_in(const fs::path &dir) {
    std::vector<std::string> names;
    for (const fs::directory_entry &e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // directory_iterator gives no particular order, so the names are sorted to compare them.
    std::sort(names.begin(), names.end());
    return names;
}

bool become_other_user() {
    if (geteuid() != 0)
        return true; // the files of the tests are guarded from this user by their modes
    constexpr uid_t nobody = 65534;
    // Groups, then group, then user: once setuid drops root, setgroups and setgid are no longer
    // allowed.
    return setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
}

} // namespace kestle_test
