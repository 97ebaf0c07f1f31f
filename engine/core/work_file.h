// Work files are written whole or not at all.
#pragma once

#include <string>
#include <string_view>

namespace kestle {

// Replaces the file `name` with `bytes`, as they stand: they go to a new file beside it, which
// is then renamed over it, so that a reader finds either the earlier file or the new one whole.
// The new file keeps the permissions of the one it replaces. False when the file cannot be
// written (a full disk, a directory without write access); the earlier file then stays as it
// was and nothing else is left behind.
bool write_work_file(const std::string &name, std::string_view bytes);

// Removes the files that writes in dir left behind when their process was killed mid-write:
// only files under the names write_work_file gives, and only those of processes that no
// longer run.
void remove_stale_work_files(const std::string &dir);

} // namespace kestle
