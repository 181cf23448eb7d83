// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ratio_store.h"

#include <pwd.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/error.h"
#include "case_tables.h"
#include "error_of.h"
#include "test_support.h"
#include "version.h"

namespace kestova {
namespace {

using testing_support::ErrorOf;
using testing_support::ScratchDir;

// Gives each test a folder of its own. The data.ini named here does not exist until a test writes
// it, which is how the tests reach the case of no stored list.
class RatioStore : public testing::Test {
protected:
    ScratchDir scratch_;
    const std::filesystem::path ini_ = scratch_.Path() / "data.ini";
};

// Three states must stay apart: no key at all, a key with an empty value, and a value of blanks.
// The last is taken as it stands and parses to a list without items, so trimming the text before
// this choice would turn it into the built-in list.
TEST(RatioTextInEffect, AMissingKeyKeepsTheCurrentListAndAnEmptyValueMeansTheBuiltInOne) {
    EXPECT_EQ(RatioTextInEffect(std::nullopt, "0.5,1"), "0.5,1");
    EXPECT_EQ(RatioTextInEffect(std::string(), "0.5,1"), kDefaultRatioText);
    EXPECT_EQ(RatioTextInEffect(std::string("0.618"), "0.5,1"), "0.618");
    EXPECT_EQ(RatioTextInEffect(std::string(" "), "0.5,1"), " ") << "blanks are a list of none";
}

TEST_F(RatioStore, LoadsTheTextInEffectAndItsList) {
    EXPECT_EQ(LoadRatios(ini_, "0.5").text, "0.5") << "no file keeps the current list";
    scratch_.Write("data.ini", "[molv]\nnum=1/3, 2\n");
    const LoadedRatios loaded = LoadRatios(ini_, kDefaultRatioText);
    EXPECT_EQ(loaded.text, "1/3, 2");
    EXPECT_EQ(loaded.list.labels, (std::vector<std::string>{"1/3", "2"}));
    EXPECT_DOUBLE_EQ(loaded.list.values[0], 1.0 / 3);
}

TEST_F(RatioStore, AListThatWouldNotLoadIsNeverStored) {
    const std::string before = "; mine\n[molv]\nnum=0.5,1\n";
    scratch_.Write("data.ini", before);
    for (const auto& c : cases::kFailingRatioLists) {
        SCOPED_TRACE(c.text);
        // The message is that of the parser, so the list has to convert before it may replace the
        // stored one. The old file must survive each refusal byte for byte.
        EXPECT_EQ(ErrorOf([&] { StoreRatioText(ini_, c.text); }), c.message);
        EXPECT_EQ(ScratchDir::Read(ini_), before);
    }
    EXPECT_EQ(scratch_.Entries(), 1u);
}

TEST_F(RatioStore, StoresAListThatLoadsAndTheEmptyListThatMeansTheBuiltInOne) {
    StoreRatioText(ini_, "0.382,1/3");
    EXPECT_EQ(ScratchDir::Read(ini_), "[molv]\nnum=0.382,1/3\n");
    EXPECT_EQ(LoadRatios(ini_, "").text, "0.382,1/3");
    StoreRatioText(ini_, "");
    EXPECT_EQ(ScratchDir::Read(ini_), "[molv]\nnum=\n");
    // The stored empty value wins over the current list "0.5" passed here, and stands for the
    // built-in list.
    EXPECT_EQ(LoadRatios(ini_, "0.5").text, kDefaultRatioText);
}

TEST_F(RatioStore, LoadingAFailingStoredListThrowsItsMessage) {
    for (const auto& c : cases::kFailingRatioLists) {
        SCOPED_TRACE(c.text);
        // Written straight to the file, because StoreRatioText refuses these lists.
        scratch_.Write("data.ini", std::string("[molv]\nnum=") + c.text + "\n");
        EXPECT_EQ(ErrorOf([&] { LoadRatios(ini_, kDefaultRatioText); }), c.message);
    }
}

// The store of a copy run from its own folder is beside it; an installed copy, whose folder
// the user may not write, keeps its list in the user's configuration folder.
TEST(StoredListWithNul, IsReportedWithItsLineNotCutShort) {
    ScratchDir scratch;
    // The length of 25 counts the NUL and the four characters around and after it that a plain
    // literal would lose: without it the string would end after "num=0.5", at 21.
    const auto ini = scratch.Write("data.ini", std::string("; mine\n[molv]\nnum=0.5\0,1\n", 25));
    // ErrorOf yields only a message, and this test also needs the line number from the exception's
    // own type.
    try {
        LoadRatios(ini, kDefaultRatioText);
        ADD_FAILURE() << "no error";
    } catch (const NulInStoredList& e) {
        // Lines count from 1, comment and section header included.
        EXPECT_EQ(e.Line(), 3);
        EXPECT_EQ(e.Message(), ini.string() +
                                   ", line 3: the list holds a NUL byte; everything after it would "
                                   "be lost");
    }
    StoreRatioText(ini, "0.618");  // saving a list mends the file
    EXPECT_EQ(LoadRatios(ini, kDefaultRatioText).text, "0.618");
}

class StoreLocation : public testing::Test {
protected:
    // The modes are set by chmod because those of newly created folders are cut down by the umask.
    // The scratch folder itself must be open too, or the unprivileged user could not reach the
    // folders inside it.
    void SetUp() override {
        ::chmod(scratch_.Path().c_str(), 0777);
        std::filesystem::create_directory(installed_);
        ::chmod(installed_.c_str(), 0555);  // as /usr/bin is to a user
        std::filesystem::create_directory(config_);
        ::chmod(config_.c_str(), 0777);
    }
    ScratchDir scratch_;
    const std::filesystem::path installed_ = scratch_.Path() / "bin";
    const std::filesystem::path config_ = scratch_.Path() / "config";
};

// Covers the order of choice: the program's own folder if it can be written, then an absolute
// XDG_CONFIG_HOME, then .config under the home folder. A relative XDG_CONFIG_HOME counts as not
// set. Only paths are compared, so /home/u need not exist.
TEST_F(StoreLocation, FollowsTheFolderThatHoldsTheProgram) {
    const std::filesystem::path portable = scratch_.Path();
    const std::filesystem::path xdg = config_ / "kestova" / "data.ini";
    struct Case {
        const char* name;
        std::filesystem::path folder;
        const char* xdgConfigHome;
        const char* home;
        std::filesystem::path expected;
    } const cases[] = {
        {"a writable folder", portable, config_.c_str(), "/home/u", portable / "data.ini"},
        {"an installed folder", installed_, config_.c_str(), "/home/u", xdg},
        {"no XDG_CONFIG_HOME", installed_, nullptr, "/home/u", "/home/u/.config/kestova/data.ini"},
        {"a relative XDG_CONFIG_HOME", installed_, "config", "/home/u",
         "/home/u/.config/kestova/data.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Root may write to a folder of mode 0555, so the check has to run as a user whom the mode
        // stops.
        EXPECT_TRUE(testing_support::AsUnprivilegedUser(
            [&] { return RatioStorePath(c.folder, c.xdgConfigHome, c.home) == c.expected; }));
    }
    // A data.ini already beside an installed program is the store, writable or not.
    scratch_.Write("bin/data.ini", "[molv]\nnum=0.5\n");
    EXPECT_TRUE(testing_support::AsUnprivilegedUser([&] {
        return RatioStorePath(installed_, config_.c_str(), "/home/u") == installed_ / "data.ini";
    }));
}

TEST_F(StoreLocation, AnInstalledCopyNeverWritesIntoItsInstallFolderWhoeverRunsIt) {
    // A package unpacked under another root is installed as much as one under /.
    const std::filesystem::path usrBin = scratch_.Path() / "root" / "usr" / "bin";
    std::filesystem::create_directories(usrBin);
    ::chmod(usrBin.c_str(), 0777);
    scratch_.Write("root/usr/bin/data.ini", "[molv]\nnum=0.5\n");
    const std::filesystem::path xdg = config_ / "kestova" / "data.ini";
    EXPECT_TRUE(IsInstallFolder(usrBin));
    EXPECT_TRUE(IsInstallFolder(kInstallBinDir));
    EXPECT_FALSE(IsInstallFolder(scratch_.Path()));
    // A prefix given at install time, as ~/.local: its manual page says it is one.
    const std::filesystem::path local = scratch_.Path() / "home" / ".local";
    std::filesystem::create_directories(local / "bin");
    EXPECT_FALSE(IsInstallFolder(local / "bin"));
    scratch_.Write("home/.local/share/man/man1/kestova-levels.1.gz", "");
    EXPECT_TRUE(IsInstallFolder(local / "bin"));
    EXPECT_EQ(RatioStorePath(local / "bin", config_.c_str(), "/home/u"), xdg);
    EXPECT_EQ(RatioStorePath(usrBin, config_.c_str(), "/home/u"), xdg) << "as root";
    EXPECT_TRUE(testing_support::AsUnprivilegedUser(
        [&] { return RatioStorePath(usrBin, config_.c_str(), "/home/u") == xdg; }));
}

TEST_F(StoreLocation, WithoutHomeTheHomeFolderComesFromThePasswordDatabase) {
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    // Copies the folder out of the entry at once, since getpwuid returns static storage that a
    // later lookup may overwrite.
    const std::filesystem::path expected =
        std::filesystem::path(entry->pw_dir) / ".config" / "kestova" / "data.ini";
    const std::filesystem::path usrBin = scratch_.Path() / "usr" / "bin";
    EXPECT_EQ(RatioStorePath(usrBin, nullptr, nullptr), expected);
    // An empty HOME counts as none; joined as it is, it would give a relative path.
    EXPECT_EQ(RatioStorePath(usrBin, nullptr, ""), expected);
}

TEST_F(StoreLocation, AnInstalledCopySavesToTheConfigurationFolderAndReadsItBack) {
    const std::filesystem::path xdg = config_ / "kestova" / "data.ini";
    EXPECT_TRUE(testing_support::AsUnprivilegedUser([&] {
        const std::filesystem::path store =
            RatioStorePath(installed_, config_.c_str(), "/nonexistent");
        // The kestova folder does not exist yet, so this load finds no file and keeps the list
        // passed in. The store below has to create the folder as well as the file.
        if (store != xdg || LoadRatios(store, kDefaultRatioText).text != kDefaultRatioText) {
            return false;
        }
        StoreRatioText(store, "0.382,0.618");
        return LoadRatios(store, kDefaultRatioText).text == "0.382,0.618";
    }));
    EXPECT_EQ(ScratchDir::Read(xdg), "[molv]\nnum=0.382,0.618\n");
}

TEST_F(StoreLocation, AnUnwritableConfigurationFolderIsAWriteErrorAndLosesNothing) {
    std::filesystem::create_directory(config_ / "kestova");
    scratch_.Write("config/kestova/data.ini", "[molv]\nnum=0.5\n");
    ::chmod((config_ / "kestova").c_str(), 0555);
    const std::filesystem::path xdg = config_ / "kestova" / "data.ini";
    ::chmod(xdg.c_str(), 0444);
    EXPECT_TRUE(testing_support::AsUnprivilegedUser([&] {
        // The list itself converts, so the error can come only from the write.
        return ErrorOf([&] { StoreRatioText(xdg, "0.618"); }) ==
               "Unable to write to " + xdg.string();
    }));
    EXPECT_EQ(ScratchDir::Read(xdg), "[molv]\nnum=0.5\n");
}

}  // namespace
}  // namespace kestova
