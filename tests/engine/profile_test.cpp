/*
 * Checks that one key of an INI text can be read and replaced without disturbing anything around
 * it. The first tests work on strings, where FindProfileValue reads back what SetProfileValue
 * wrote; the later ones do the same through ReadProfileString and WriteProfileString on a real
 * file. Results are compared byte for byte, so a lost comment, line ending or blank fails a test.
 * The file tests also cover permissions, an unchanged file and writes that fail.
 */
#include "profile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "case_tables.h"
#include "error.h"
#include "test_support.h"

namespace kestova {
namespace {

namespace fs = std::filesystem;

TEST(FindProfileValue, ReadsTheFirstMatchingKeyOfTheFirstMatchingSection) {
    for (const auto& c : cases::kIniRows) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindProfileValue(c.content, "molv", "num"), c.value);
    }
}

TEST(SetProfileValue, ChangesOnlyTheKeyAndKeepsEveryOtherByte) {
    // An added key goes right after the section's last key, ahead of the blank line that ends the
    // section. Added lines take the line ending the text already uses, and a last line without one
    // gets it first, so x=1 and num=0.5 do not run together.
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
        const std::string after = SetProfileValue(c.before, "molv", "num", c.value);
        EXPECT_EQ(after, c.after);
        // Reading back shows that the quoting is undone: a value of 1 with a blank on either side
        // is stored in quotes, since unquoted outer blanks are dropped on reading.
        EXPECT_EQ(FindProfileValue(after, "molv", "num"), c.value);
    }
    // A line break would end the key's line and turn the rest of the value into a line of its own.
    EXPECT_THROW(SetProfileValue("", "molv", "num", "1\n2"), std::invalid_argument);
}

class ProfileFileTest : public testing::Test {
protected:
    static std::string Slurp(const fs::path& p) { return testing_support::ScratchDir::Read(p); }
    static void Put(const fs::path& p, const std::string& content) {
        // Binary mode keeps CRLF as written, and the temporary stream closes at the end of the
        // statement, so the content is on disk before the next call.
        std::ofstream(p, std::ios::binary) << content;
    }

    // Must stay ahead of ini_, whose initializer uses it; members are initialized in the order of
    // declaration.
    testing_support::ScratchDir scratch_;
    const fs::path ini_ = scratch_.Path() / "data.ini";
};

TEST_F(ProfileFileTest, MissingFileReadsNothingAndWriteCreatesIt) {
    EXPECT_EQ(ReadProfileString(ini_, "molv", "num"), std::nullopt);
    WriteProfileString(ini_, "molv", "num", "0.5,1/3");
    EXPECT_EQ(Slurp(ini_), "[molv]\nnum=0.5,1/3\n");
    EXPECT_EQ(ReadProfileString(ini_, "molv", "num"), "0.5,1/3");
    // Only data.ini may remain, with no helper file beside it.
    EXPECT_EQ(scratch_.Entries(), 1u);
}

TEST_F(ProfileFileTest, WriteKeepsCommentsAndOtherSectionsAndPermissions) {
    Put(ini_, "; kept\r\n[view]\r\nzoom=2\r\n[Molv]\r\nNUM=1\r\nother=x\r\n");
    ::chmod(ini_.c_str(), 0640);
    WriteProfileString(ini_, "molv", "num", "0.618");
    // Section and key match regardless of case. The header keeps its own spelling, while the key's
    // line is written anew with the caller's: NUM=1 becomes num=0.618.
    EXPECT_EQ(Slurp(ini_), "; kept\r\n[view]\r\nzoom=2\r\n[Molv]\r\nnum=0.618\r\nother=x\r\n");
    EXPECT_EQ(fs::status(ini_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ProfileFileTest, WriteOfTheStoredValueLeavesTheFileAlone) {
    Put(ini_, "[molv]\nnum = 1\n");
    const auto before = fs::last_write_time(ini_);
    // The blanks around the equals sign would vanish in a rewrite, and the time of the last write
    // would show one that stored the same bytes.
    WriteProfileString(ini_, "molv", "num", "1");
    EXPECT_EQ(Slurp(ini_), "[molv]\nnum = 1\n");
    EXPECT_EQ(fs::last_write_time(ini_), before);
}

TEST_F(ProfileFileTest, FailedWritesNameThePathAndLeaveNoTrace) {
    // data.ini is a directory.
    fs::create_directory(ini_);
    EXPECT_EQ(ReadProfileString(ini_, "molv", "num"), std::nullopt);
    EXPECT_EQ(testing_support::ErrorOf([&] { WriteProfileString(ini_, "molv", "num", "1"); }),
              "Unable to write to " + ini_.string());
    EXPECT_TRUE(fs::is_directory(ini_));
    EXPECT_EQ(scratch_.Entries(), 1u);

    // The folder of data.ini is a file.
    const fs::path file = scratch_.Path() / "folder";
    Put(file, "keep");
    const fs::path inside = file / "data.ini";
    EXPECT_EQ(testing_support::ErrorOf([&] { WriteProfileString(inside, "molv", "num", "1"); }),
              "Unable to write to " + inside.string());
    EXPECT_EQ(Slurp(file), "keep");
}

TEST_F(ProfileFileTest, AValueThatCannotBeStoredIsAWriteError) {
    Put(ini_, "[molv]\nnum=1\n");
    // Stored as it is, this value would open a section [x] of its own. At file level the refusal
    // arrives as Error, not as the std::invalid_argument of SetProfileValue.
    EXPECT_THROW(WriteProfileString(ini_, "molv", "num", "1\r\n[x]"), Error);
    EXPECT_EQ(Slurp(ini_), "[molv]\nnum=1\n");
}

}  // namespace
}  // namespace kestova
