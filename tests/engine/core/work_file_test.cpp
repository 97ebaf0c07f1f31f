#include "work_file.h"

#include <test_support.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace kestle;
using namespace kestle_test;
namespace fs = std::filesystem;

namespace {

TEST(WorkFile, ReplacesTheFileWhole) {
    TempDir dir;
    const std::string name = (dir / "ZALCMDS.BAT").string();
    ASSERT_TRUE(write_work_file(name, "a much longer earlier content\n"));
    ASSERT_TRUE(write_work_file(name, std::string("new\0text\n", 9)));
    EXPECT_EQ(read_text(dir / "ZALCMDS.BAT"), std::string("new\0text\n", 9));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"ZALCMDS.BAT"});
    // A name without a directory is one in the current directory.
    const fs::path saved = fs::current_path();
    fs::current_path(dir.path());
    const bool written = write_work_file("ZALSQL.SQL", "VALUES 1\n");
    fs::current_path(saved);
    ASSERT_TRUE(written);
    EXPECT_EQ(read_text(dir / "ZALSQL.SQL"), "VALUES 1\n");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"ZALCMDS.BAT", "ZALSQL.SQL"}));
}

TEST(WorkFile, WhatCannotBeWrittenLeavesNothingBehind) {
    TempDir dir;
    fs::create_directories(dir / "in the way" / "full");
    for (const std::string &name : {(dir / "missing" / "f").string(), (dir / "in the way").string(), std::string()})
        EXPECT_FALSE(write_work_file(name, "text")) << name;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"in the way"});
    EXPECT_EQ(names_in(dir / "in the way"), std::vector<std::string>{"full"});
}

fs::perms mode_of(const fs::path &file) { return fs::status(file).permissions(); }

// A file its owner made private stays private when it is written anew, and so does every other
// mode; a new file gets the mode the umask leaves.
TEST(WorkFile, KeepsTheModeOfTheFileItReplaces) {
    TempDir dir;
    const fs::path file = dir / "zalhelp.htm";
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0755), fs::perms(0444)}) {
        write_text(file, "earlier");
        fs::permissions(file, mode);
        ASSERT_TRUE(write_work_file(file.string(), "new"));
        EXPECT_EQ(mode_of(file), mode) << std::oct << static_cast<int>(mode);
        EXPECT_EQ(read_text(file), "new");
    }
    const mode_t umask_now = ::umask(0);
    ::umask(umask_now);
    fs::remove(file);
    ASSERT_TRUE(write_work_file(file.string(), "new"));
    EXPECT_EQ(mode_of(file), fs::perms(0666 & ~umask_now));
}

// What a killed write left goes; what a running process may still be writing stays, and so does
// everything that is not such a leftover, also in a folder below.
TEST(WorkFile, LeftoversOfEndedWritesAreRemoved) {
    TempDir dir;
    const std::string ended = std::to_string(ended_process()), running = std::to_string(::getpid());
    const std::vector<std::string> kept = {
        ".kestle-" + running + "-0.tmp",   ".kestle-1-0.tmp",           ".kestle-" + ended + ".tmp",
        ".kestle-" + ended + "-0.tmp.bak", "kestle-" + ended + "-0.tmp", ".kestle-" + ended + "-x.tmp",
        ".kestle--" + ended + "-0.tmp",   "ZALCMDS.BAT",
    };
    for (const std::string &name : kept)
        write_text(dir / name, "kept");
    for (const std::string &name : {".kestle-" + ended + "-0.tmp", ".kestle-" + ended + "-12.tmp"})
        write_text(dir / name, "left by a killed write");
    fs::create_directory(dir / "sub");
    fs::create_directory(dir / (".kestle-" + ended + "-1.tmp"));
    write_text(dir / "sub" / (".kestle-" + ended + "-0.tmp"), "another folder");

    remove_stale_work_files(dir.path().string());
    std::vector<std::string> expected = kept;
    expected.push_back("sub");
    expected.push_back(".kestle-" + ended + "-1.tmp");
    std::ranges::sort(expected);
    EXPECT_EQ(names_in(dir.path()), expected);
    EXPECT_EQ(names_in(dir / "sub"), std::vector<std::string>{".kestle-" + ended + "-0.tmp"});
}

// On a full disk the write fails: the earlier file stays as it was, and no part of the new one
// is left anywhere; once there is room again, the file is written whole.
TEST(WorkFile, FullDiskKeepsTheEarlierFile) {
    TempDir mount_point;
    const std::string outcome = in_child([&]() -> std::string {
        if (!mount_small_file_system(mount_point.path(), 1u << 20))
            return std::string(child_skipped) + "no small file system can be mounted here";
        const fs::path dir = mount_point.path();
        const std::string name = (dir / "zalhelp.htm").string();
        const std::string earlier = "the earlier page\n", page(64 * 1024, 'p');
        if (!write_work_file(name, earlier))
            return "the earlier page was not written";
        fill_file_system(dir);
        std::string failures;
        if (write_work_file(name, page))
            failures += "a write on the full disk was reported as done\n";
        if (read_text(name) != earlier)
            failures += "the earlier page is now " + std::to_string(read_text(name).size()) + " bytes\n";
        if (names_in(dir) != std::vector<std::string>{"filler", "zalhelp.htm"})
            failures += "something was left behind\n";
        fs::remove(dir / "filler");
        if (!write_work_file(name, page) || read_text(name) != page)
            failures += "the page was not written once there was room\n";
        return failures;
    });
    if (outcome.starts_with(child_skipped))
        GTEST_SKIP() << outcome;
    EXPECT_EQ(outcome, "");
}

} // namespace
