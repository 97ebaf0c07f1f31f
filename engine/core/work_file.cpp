#include "work_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>

namespace kestle {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view temp_prefix = ".kestle-", temp_suffix = ".tmp";

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A new file in dir under a name of its own, open for writing, with the permissions of the
// file named `name` when there is one; -1 when none can be made. The name is short, so that a
// work file named near the length limit still gets one.
int create_beside(const std::string &name, std::string &temp) {
    struct stat replaced;
    const bool replaces = ::stat(name.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
    const fs::path dir = fs::path(name).parent_path();
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = (dir / (std::string(temp_prefix) + std::to_string(::getpid()) + "-" + std::to_string(serial++) +
                       std::string(temp_suffix)))
                   .string();
        // A new work file gets 0666 before the umask, as it would if it were written in place; a
        // replacement is its owner's alone until it has the earlier file's permissions, so that
        // none of the bytes of a file its owner keeps private can be read meanwhile.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666);
        if (fd >= 0 && replaces && ::fchmod(fd, replaced.st_mode & 07777) != 0) {
            ::close(fd);
            ::unlink(temp.c_str());
            return -1;
        }
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The process whose write left the file `file_name`, or 0 when the name is not one of ours.
pid_t writer_of(std::string_view file_name) {
    if (!file_name.starts_with(temp_prefix) || !file_name.ends_with(temp_suffix))
        return 0;
    file_name.remove_prefix(temp_prefix.size());
    file_name.remove_suffix(temp_suffix.size());
    const std::size_t dash = file_name.find('-');
    pid_t pid = 0;
    unsigned serial = 0;
    const char *end = file_name.data() + file_name.size();
    const auto [pid_end, pid_error] = std::from_chars(file_name.data(), end, pid);
    if (dash == std::string_view::npos || pid_error != std::errc() || pid_end != file_name.data() + dash || pid <= 0)
        return 0;
    const auto [serial_end, serial_error] = std::from_chars(pid_end + 1, end, serial);
    return serial_error == std::errc() && serial_end == end ? pid : 0;
}

} // namespace

bool write_work_file(const std::string &name, std::string_view bytes) {
    if (name.empty() || name.find('\0') != std::string::npos)
        return false;
    std::string temp;
    // Beside the file, so that the rename stays on one file system.
    const int fd = create_beside(name, temp);
    if (fd < 0)
        return false;
    // Work files are scratch, rewritten on every use: a failing write or close is what must be
    // caught, not a power cut, so the data is not forced to the disk first.
    const bool written = write_all(fd, bytes);
    if (::close(fd) == 0 && written && std::rename(temp.c_str(), name.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

void remove_stale_work_files(const std::string &dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t pid = writer_of(it->path().filename().string());
        // A process that runs, also one of another user (EPERM), may still be writing.
        if (pid == 0 || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        std::error_code file_ec;
        if (it->symlink_status(file_ec).type() == fs::file_type::regular)
            fs::remove(it->path(), file_ec);
    }
}

} // namespace kestle
