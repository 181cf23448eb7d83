// SPDX-License-Identifier: GPL-3.0-or-later
// The window's state files are the user's own: written whole as regular files for the user
// alone, never through a link or over what is not such a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "remembered_moves.h"
#include "state_files.h"
#include "test_support.h"

namespace kestova {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

QString Q(const fs::path& path) {
    return QString::fromStdString(path.string());
}

TEST(StateFiles, AreWrittenForTheUserAloneInAFolderOfTheirOwn) {
    testing_support::ScratchDir dir;
    const fs::path folder = dir.Path() / "state" / "kestova";
    WriteStateFile(Q(folder / "recent-files"), "/a.csv\n");
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder / "recent-files"), 0600u);
    EXPECT_EQ(ReadStateFile(Q(folder / "recent-files"), 1024), "/a.csv\n");

    // A folder and a file an earlier version left readable by all are made the user's alone.
    ::chmod(folder.c_str(), 0755);
    ::chmod((folder / "recent-files").c_str(), 0644);
    WriteStateFile(Q(folder / "recent-files"), "/b.csv\n");
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(folder / "recent-files"), 0600u);
    EXPECT_EQ(ReadStateFile(Q(folder / "recent-files"), 1024), "/b.csv\n");
}

// Lines are found by their key, newest first and at most as many as kept; a field may hold
// any byte; a line cut short and an earlier version's moves (without their bars' prices) read.
TEST(StateFiles, KeyedLinesKeepTheNewestOfEachKey) {
    testing_support::ScratchDir dir;
    const QString path = Q(dir.Path() / "picked-moves");
    KeyedStateFile lines(path, 2, 3, 4096);
    lines.Put({"/a.csv", "600519"}, {"x"});
    lines.Put({"/b.csv", "600519"}, {"tab\tand\nline"});
    lines.Put({"/a.csv", "600519"}, {"y", "z"});
    EXPECT_EQ(lines.Find({"/a.csv", "600519"}), (KeyedStateFile::Fields{"y", "z"}));
    EXPECT_EQ(lines.Find({"/b.csv", "600519"}), KeyedStateFile::Fields{"tab\tand\nline"});
    EXPECT_FALSE(lines.Find({"/a.csv", "000001"}));
    lines.Put({"/c.csv", "1"}, {"c"});
    lines.Put({"/d.csv", "1"}, {"d"});
    EXPECT_FALSE(lines.Find({"/b.csv", "600519"})) << "the oldest of four, past three";
    ASSERT_EQ(lines.Lines().size(), 3u);
    EXPECT_EQ(lines.Lines().front().front(), "/d.csv");
    lines.Forget({"/d.csv", "1"});
    EXPECT_EQ(lines.Lines().front().front(), "/c.csv");

    WriteStateFile(path, "%2Fold.csv\t600519\t2024-01-02\tL\t2024-03-01\tH\n%2Fcut.cs");
    const std::optional<RememberedMove> old = RememberedMoves(path).Find("/old.csv", "600519");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->low.date, "2024-01-02");
    EXPECT_TRUE(old->high.atHigh);
    EXPECT_FALSE(old->low.barHigh) << "no bars' prices in an earlier version's line";
    EXPECT_EQ(KeyedStateFile(path, 2, 3, 4096).Lines().size(), 1u) << "the cut line left out";
}

TEST(StateFiles, WhatIsNoRegularFileOfTheUsersOwnIsLeftAlone) {
    testing_support::ScratchDir dir;
    const fs::path folder = dir.Path() / "kestova";
    fs::create_directories(folder);
    const fs::path theirs = dir.Write("elsewhere", "someone's file\n");
    struct Case {
        const char* name;
        void (*make)(const fs::path& path, const fs::path& target);
        bool needsRoot;
    };
    const Case cases[] = {
        {"a link to a file",
         [](const fs::path& path, const fs::path& target) { fs::create_symlink(target, path); },
         false},
        {"a link to a device",
         [](const fs::path& path, const fs::path&) { fs::create_symlink("/dev/zero", path); },
         false},
        {"a FIFO", [](const fs::path& path, const fs::path&) { ::mkfifo(path.c_str(), 0600); },
         false},
        {"another user's file",
         [](const fs::path& path, const fs::path&) {
             std::ofstream(path, std::ios::binary) << "theirs\n";
             ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
         },
         true},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            continue;  // only root can give a file away
        }
        const fs::path path = folder / std::string("file").append(std::to_string(made++));
        c.make(path, theirs);
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        EXPECT_TRUE(ReadStateFile(Q(path), 1024).isEmpty());
        WriteStateFile(Q(path), "/mine.csv\n");
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    EXPECT_EQ(testing_support::ScratchDir::Read(theirs), "someone's file\n");
    struct stat zero {};
    ASSERT_EQ(::stat("/dev/zero", &zero), 0);
    EXPECT_TRUE(S_ISCHR(zero.st_mode));
}

}  // namespace
}  // namespace kestova
