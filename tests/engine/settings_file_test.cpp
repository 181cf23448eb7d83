// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"
#include "settings/ini_text.h"

#include <sys/stat.h>

#include <chrono>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/error.h"
#include "case_tables.h"
#include "error_of.h"
#include "test_support.h"

namespace kestova {
namespace {

namespace fs = std::filesystem;

// Checks the INI rules twice: first on plain strings through FindIniValue and SetIniValue, then on
// real files through ReadSettingsValue and WriteSettingsValue. The file tests share a fixture that
// gives each test its own folder, and they judge a save by what is left there: bytes, permissions,
// timestamp, links and the number of entries. Failure texts are caught with ErrorOf. Two tests
// install the before-replace hook to change the file in the middle of a save, and both remove it
// again, because it outlives the call that set it.
TEST(FindIniValue, ReadsTheFirstMatchingKeyOfTheFirstMatchingSection) {
    for (const auto& c : cases::kIniRows) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindIniValue(c.content, "molv", "num"), c.value);
    }
}

TEST(SetIniValue, ChangesOnlyTheKeyAndKeepsEveryOtherByte) {
    struct Case {
        const char* name;
        std::string before;
        std::string value;
        std::string after;
    } const cases[] = {
        {"new file", "", "0.5", "[molv]\nnum=0.5\n"},
        {"replace in place", "; mine\n[a]\nx=1\n[molv]\nnum=1\nz=2\n", "0.5",
         "; mine\n[a]\nx=1\n[molv]\nnum=0.5\nz=2\n"},
        {"replace keeps CRLF", "[molv]\r\nnum=1\r\n[b]\r\n", "2", "[molv]\r\nnum=2\r\n[b]\r\n"},
        {"add key after the last key", "[molv]\nx=1\n\n[b]\ny=2\n", "0.5",
         "[molv]\nx=1\nnum=0.5\n\n[b]\ny=2\n"},
        {"add key to an empty section", "[molv]\n[b]\n", "0.5", "[molv]\nnum=0.5\n[b]\n"},
        {"add key at the end without newline", "[molv]\nx=1", "0.5", "[molv]\nx=1\nnum=0.5\n"},
        {"add section after other content", "[a]\nx=1", "0.5", "[a]\nx=1\n[molv]\nnum=0.5\n"},
        {"add section with CRLF", "[a]\r\nx=1\r\n", "2", "[a]\r\nx=1\r\n[molv]\r\nnum=2\r\n"},
        {"already stored", "[MOLV]\n num = 0.5 \n", "0.5", "[MOLV]\n num = 0.5 \n"},
        {"empty value", "[molv]\nnum=1\n", "", "[molv]\nnum=\n"},
        {"blanks are quoted", "", " 1 ", "[molv]\nnum=\" 1 \"\n"},
        {"outer quotes are quoted", "", "'1'", "[molv]\nnum=\"'1'\"\n"},
        {"BOM kept", "\xEF\xBB\xBF[molv]\nnum=1\n", "2", "\xEF\xBB\xBF[molv]\nnum=2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string after = SetIniValue(c.before, "molv", "num", c.value);
        // Whole texts are compared, so a lost comment, a changed line end or a dropped BOM fails
        // here even when the value itself is right.
        EXPECT_EQ(after, c.after);
        // Reading back ties the two functions together: " 1 " is stored as num=" 1 " with double
        // quotes, and the reader strips one pair of quotes, so the blanks survive.
        EXPECT_EQ(FindIniValue(after, "molv", "num"), c.value);
    }
    // A line break would end the stored line early and make the rest a line of its own, so the
    // value is refused with an exception and no text is returned.
    EXPECT_THROW(SetIniValue("", "molv", "num", "1\n2"), std::invalid_argument);
}

class SettingsFileTest : public testing::Test {
protected:
    static std::string Slurp(const fs::path& p) { return testing_support::ScratchDir::Read(p); }
    // Overwrites the file in place. The unnamed stream closes at the end of the statement, so the
    // content is written out before the next line of a test runs.
    static void Put(const fs::path& p, const std::string& content) {
        std::ofstream(p, std::ios::binary) << content;
    }

    testing_support::ScratchDir scratch_;
    // Initialised from scratch_, so it must stay declared after it. The fixture only names the
    // file; a test that needs it to exist creates it.
    const fs::path ini_ = scratch_.Path() / "data.ini";
};

TEST_F(SettingsFileTest, MissingFileReadsNothingAndWriteCreatesIt) {
    EXPECT_EQ(ReadSettingsValue(ini_, "molv", "num"), std::nullopt);
    WriteSettingsValue(ini_, "molv", "num", "0.5,1/3");
    EXPECT_EQ(Slurp(ini_), "[molv]\nnum=0.5,1/3\n");
    EXPECT_EQ(ReadSettingsValue(ini_, "molv", "num"), "0.5,1/3");
    // The one entry is data.ini itself; a temporary file left by the save would make it two.
    EXPECT_EQ(scratch_.Entries(), 1u);
}

TEST_F(SettingsFileTest, WriteKeepsCommentsAndOtherSectionsAndPermissions) {
    Put(ini_, "; kept\r\n[view]\r\nzoom=2\r\n[Molv]\r\nNUM=1\r\nother=x\r\n");
    ::chmod(ini_.c_str(), 0640);
    WriteSettingsValue(ini_, "molv", "num", "0.618");
    // [Molv] and NUM are matched without regard to case. The section line keeps its spelling,
    // while the key line is written anew with the caller's spelling, num.
    EXPECT_EQ(Slurp(ini_), "; kept\r\n[view]\r\nzoom=2\r\n[Molv]\r\nnum=0.618\r\nother=x\r\n");
    EXPECT_EQ(fs::status(ini_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SettingsFileTest, WriteOfTheStoredValueLeavesTheFileAlone) {
    // The blanks around the equals sign are the probe: the stored value is already "1", and a
    // rewritten line would read num=1.
    Put(ini_, "[molv]\nnum = 1\n");
    const auto before = fs::last_write_time(ini_);
    WriteSettingsValue(ini_, "molv", "num", "1");
    EXPECT_EQ(Slurp(ini_), "[molv]\nnum = 1\n");
    EXPECT_EQ(fs::last_write_time(ini_), before);
}

TEST_F(SettingsFileTest, FailedWritesNameThePathAndLeaveNoTrace) {
    // data.ini is a directory.
    fs::create_directory(ini_);
    // For a read, a directory counts as no file; only the write reports it as an error.
    EXPECT_EQ(ReadSettingsValue(ini_, "molv", "num"), std::nullopt);
    EXPECT_EQ(testing_support::ErrorOf([&] { WriteSettingsValue(ini_, "molv", "num", "1"); }),
              "Unable to write to " + ini_.string());
    EXPECT_TRUE(fs::is_directory(ini_));
    EXPECT_EQ(scratch_.Entries(), 1u);

    // The folder of data.ini is a file.
    const fs::path file = scratch_.Path() / "folder";
    Put(file, "keep");
    // A path below a regular file: nothing can be created there, so the save has to fail without
    // touching the file that stands in for the folder.
    const fs::path inside = file / "data.ini";
    EXPECT_EQ(testing_support::ErrorOf([&] { WriteSettingsValue(inside, "molv", "num", "1"); }),
              "Unable to write to " + inside.string());
    EXPECT_EQ(Slurp(file), "keep");
}

TEST_F(SettingsFileTest, AValueThatCannotBeStoredIsAWriteError) {
    Put(ini_, "[molv]\nnum=1\n");
    // Written as it stands, this value would add a line [x] and so open a new section. The caller
    // gets an Error, and the file keeps its old bytes.
    EXPECT_THROW(WriteSettingsValue(ini_, "molv", "num", "1\r\n[x]"), Error);
    EXPECT_EQ(Slurp(ini_), "[molv]\nnum=1\n");
}

// Whatever stands where data.ini should be, a read either gives its value or says why not,
// never blocks, and takes memory in proportion to the file.
TEST_F(SettingsFileTest, ReadsOnlyRegularFilesOfBoundedSize) {
    const fs::path fifo = scratch_.Path() / "fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path zero = scratch_.Path() / "zero.ini";
    fs::create_symlink("/dev/zero", zero);
    // One byte past the limit, the smallest size that must be refused.
    const fs::path large = scratch_.Write("large.ini", std::string(kMaxSettingsFileSize + 1, '\n'));
    // The length is given because the text holds NUL bytes: without it this string would stop
    // after three bytes, and the big-endian one below after two.
    const fs::path utf16 = scratch_.Write("data.ini", std::string("\xFF\xFE[\0m\0", 6));
    const fs::path utf16be = scratch_.Write("be.ini", std::string("\xFE\xFF\0[\0m", 6));
    struct Case {
        const char* name;
        fs::path path;
        std::string message;
    } const cases[] = {
        {"a FIFO", fifo, fifo.string() + " is not a regular file"},
        {"a link to a device", zero, zero.string() + " is not a regular file"},
        {"a file past the limit", large, large.string() + " is larger than 16 MiB"},
        {"UTF-16", utf16, "data.ini is UTF-16; save it as UTF-8"},
        {"UTF-16 big-endian", utf16be, "be.ini is UTF-16; save it as UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testing_support::ErrorOf([&] { ReadSettingsValue(c.path, "molv", "num"); }),
                  c.message);
        // symlink_status looks at the link and not at its target, so only the plain files are
        // read. Slurp would wait on the FIFO and never reach the end of /dev/zero.
        const bool regular = fs::is_regular_file(fs::symlink_status(c.path));
        const std::string before = regular ? Slurp(c.path) : "";
        EXPECT_EQ(testing_support::ErrorOf([&] { WriteSettingsValue(c.path, "molv", "num", "1"); }),
                  c.message);
        if (regular) {
            EXPECT_EQ(Slurp(c.path), before) << "the file was changed";
        }
    }
}

TEST_F(SettingsFileTest, MemoryStaysProportionalToTheFile) {
    // 10 << 20 is 10,485,760 line ends, so the limit below is 31,457,280 bytes. Keeping even one
    // 8-byte entry per line would take about 80 MB and fail.
    const std::string blanks(10 << 20, '\n');
    Put(ini_, blanks + "[molv]\nnum=0.5\n");
    std::optional<std::string> value;
    // The read runs in a forked child, so value is set only in the child's copy of memory; the
    // parent looks at the growth alone.
    const long growth =
        testing_support::PeakMemoryGrowth([&] { value = ReadSettingsValue(ini_, "molv", "num"); });
    // A growth of -1 means the measurement itself failed, and it would otherwise pass the upper
    // bound.
    ASSERT_GE(growth, 0);
    EXPECT_LT(growth, 3 * static_cast<long>(blanks.size())) << "bytes for a 10 MB file";
}

TEST_F(SettingsFileTest, ASaveThroughASymbolicLinkReplacesTheFileItNames) {
    const fs::path kept = scratch_.Path() / "kept";
    fs::create_directory(kept);
    Put(kept / "settings.ini", "[other]\nx=1\n");
    // A relative target counts from the folder of the link, not from the working directory, so it
    // leads to kept/settings.ini in the scratch folder.
    fs::create_symlink("kept/settings.ini", ini_);  // relative, as users make them
    const fs::path second = scratch_.Path() / "second.ini";
    fs::create_symlink(ini_, second);  // a chain of two links
    WriteSettingsValue(second, "molv", "num", "0.5");
    // Putting a new file at the path that was passed in would turn a link into a regular file and
    // leave the real settings unchanged.
    EXPECT_TRUE(fs::is_symlink(ini_));
    EXPECT_TRUE(fs::is_symlink(second));
    EXPECT_EQ(Slurp(kept / "settings.ini"), "[other]\nx=1\n[molv]\nnum=0.5\n");
    EXPECT_EQ(ReadSettingsValue(second, "molv", "num"), "0.5");
}

TEST_F(SettingsFileTest, AReadOnlyFileIsNotReplaced) {
    ::chmod(scratch_.Path().c_str(), 0777);  // the folder stays writable for anyone
    // Write access to the folder is enough to rename a new file over a read-only one, so the
    // refusal has to come from the file's own mode.
    Put(ini_, "[molv]\nnum=1\n");
    ::chmod(ini_.c_str(), 0444);
    EXPECT_TRUE(testing_support::AsUnprivilegedUser([&] {
        const auto error =
            testing_support::ErrorOf([&] { WriteSettingsValue(ini_, "molv", "num", "2"); });
        // The result goes back as a bool because this may run in a child process, where a failed
        // EXPECT would not reach the parent's test result.
        return error == "Unable to write to " + ini_.string();
    }));
    EXPECT_EQ(Slurp(ini_), "[molv]\nnum=1\n");
    EXPECT_EQ(scratch_.Entries(), 1u);
    // Root, who passes every permission check, keeps to the read-only file too.
    if (::geteuid() == 0) {
        EXPECT_EQ(testing_support::ErrorOf([&] { WriteSettingsValue(ini_, "molv", "num", "2"); }),
                  "Unable to write to " + ini_.string());
        EXPECT_EQ(Slurp(ini_), "[molv]\nnum=1\n");
        ::chmod(ini_.c_str(), 0644);
        WriteSettingsValue(ini_, "molv", "num", "2");
        EXPECT_EQ(Slurp(ini_), "[molv]\nnum=2\n");
    }
}

TEST_F(SettingsFileTest, AnotherProgramsChangeDuringASaveIsKept) {
    Put(ini_, "[molv]\nnum=1\n");
    int races = 0;
    SetBeforeReplaceHookForTesting([&] {
        // Only the first call changes the file. The save notices, starts again from the new text
        // and meets an unchanged file at the second call, hence two races and both changes in the
        // result.
        if (races++ == 0) {
            Put(ini_, "[molv]\nnum=1\n[window]\nx=9\n");  // the other program's save
        }
    });
    WriteSettingsValue(ini_, "molv", "num", "2");
    // The hook refers to locals of this test, so it must be gone before they are.
    SetBeforeReplaceHookForTesting(nullptr);
    EXPECT_EQ(races, 2);
    EXPECT_EQ(Slurp(ini_), "[molv]\nnum=2\n[window]\nx=9\n");
    EXPECT_EQ(scratch_.Entries(), 1u);
}

TEST_F(SettingsFileTest, AFileThatKeepsChangingIsAWriteError) {
    Put(ini_, "[molv]\nnum=1\n");
    int races = 0;
    // The counter makes each version differ from the last, so no attempt finds the file as it read
    // it, and the save has to give up.
    SetBeforeReplaceHookForTesting(
        [&] { Put(ini_, "[molv]\nnum=1\n; " + std::to_string(++races) + "\n"); });
    EXPECT_EQ(testing_support::ErrorOf([&] { WriteSettingsValue(ini_, "molv", "num", "2"); }),
              "Unable to write to " + ini_.string());
    SetBeforeReplaceHookForTesting(nullptr);
    EXPECT_GT(races, 1);
    EXPECT_EQ(FindIniValue(Slurp(ini_), "molv", "num"), "1");
    EXPECT_EQ(scratch_.Entries(), 1u) << "a temporary file was left";
}

TEST_F(SettingsFileTest, StaleTemporariesOfOursAreRemovedAtTheNextSave) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    const fs::path stale = scratch_.Write(".data.ini.Ab3xYz", "half a file");
    fs::last_write_time(stale, old);
    // Named like the stale file but just written: it may belong to a save still under way, so the
    // name alone must not condemn it.
    const fs::path fresh = scratch_.Write(".data.ini.Qw7rTy", "being written");
    // Old enough, but its ending does not have the form of the temporaries above, so age alone
    // must not condemn it either.
    const fs::path foreign = scratch_.Write(".data.ini.bak", "the user's");
    fs::last_write_time(foreign, old);
    const fs::path otherName = scratch_.Write(".other.ini.Ab3xYz", "not ours");
    fs::last_write_time(otherName, old);
    WriteSettingsValue(ini_, "molv", "num", "1");
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_TRUE(fs::exists(otherName));
}

}  // namespace
}  // namespace kestova
