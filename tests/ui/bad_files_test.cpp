// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever is left in data.ini, a start shows what the loader rules say and writes nothing;
// whatever stands in the way of a save, the old file survives byte for byte.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>

#include "key_press_edit.h"
#include "ratios/ratio_list.h"
#include "settings_panel.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::IniFolder;
using testing_support::kDefaultLabels;
using testing_support::WindowTest;

using BadSettingsFile = WindowTest;

// The window shows the list the store holds, or the built-in one when there is none or it
// does not load, and says why it does not load. The rules' whole table runs in the engine's
// tests; these rows show the window is wired to them.
TEST_F(BadSettingsFile, AStartShowsTheStoredListAndWritesNothing) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<QString> labels;
        QString error;
    } const cases[] = {
        {"BOM, CRLF, names in capitals, quotes",
         "\xEF\xBB\xBF[MOLV]\r\nNum = \"0.5 1/4\"\r\n",
         {"0.5", "1/4"},
         ""},
        {"no key", "[molv]\nx=1\n", kDefaultLabels, ""},
        {"a list that does not load", "[molv]\nnum=0.5,,1\n", kDefaultLabels,
         "'' is not a valid floating point value."},
        {"a NUL byte in the list", std::string("[molv]\nnum=0.5\0,1\n", 17), kDefaultLabels,
         "@INI@ 第2行的比例列表中有一个 NUL "
         "字节，它后面的内容会被丢掉。请在“设置”中重新保存比例列表."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one prompter, so the errors of the row before must go first.
        prompter.errors.clear();
        ini.Write(c.content);
        Start();
        // The first row also shows that a blank separates ratios: the quoted "0.5 1/4" gives two
        // bars.
        EXPECT_EQ(BarLabels(), c.labels);
        if (c.error.isEmpty()) {
            EXPECT_TRUE(prompter.errors.empty());
        } else {
            ASSERT_EQ(prompter.errors.size(), 1u);
            QString error = c.error;
            // The scratch folder's path is known only at run time, so the table holds a marker
            // that is replaced here.
            error.replace(QStringLiteral("@INI@"), QString::fromStdString(ini.Path().string()));
            EXPECT_EQ(prompter.errors[0], error);
        }
        EXPECT_EQ(ini.Read(), c.content) << "a start changed the file";
        // data.ini must stay the only entry: a start leaves no temporary file and no second
        // settings file.
        EXPECT_EQ(ini.Entries(), 1u);
    }
}

TEST_F(BadSettingsFile, AStartShowsWhatTheRulesSayAndWritesNothing) {
    std::string megabyte;
    // Each round adds 8 bytes and two ratios: 131072 rounds give 1,048,576 bytes and 262,144
    // ratios, and the final "2" makes 262,145.
    for (int i = 0; i < 131072; ++i) {
        megabyte += "0.5,0.6,";
    }
    megabyte += "2";
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<QString> labels;  // empty: the default list
        QString error;                // empty: no message
    } const cases[] = {
        {"binary bytes", std::string("\x7f\x45\x4c\x46\x02\x01\x01\x00\xff\xfe", 10), {}, ""},
        {"invalid UTF-8",
         "[molv]\nnum=0.5,\xFF\xFE\n",
         {},
         "'\xEF\xBF\xBD\xEF\xBF\xBD' is not a valid floating point value."},
        {"GBK bytes",
         "[molv]\nnum=0.5,\xB0\xEB\n",
         {},
         "'\xEF\xBF\xBD\xEF\xBF\xBD' is not a valid floating point value."},
        {"blanks around the equals sign", "[molv]\nnum   =   0.5 ,1\n", {"0.5", "1"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.errors.clear();
        ini.Write(c.bytes);
        Start();
        EXPECT_EQ(BarLabels(), c.labels.empty() ? kDefaultLabels : c.labels);
        if (c.error.isEmpty()) {
            EXPECT_TRUE(prompter.errors.empty());
        } else {
            ASSERT_EQ(prompter.errors.size(), 1u);
            // Each byte that is not valid UTF-8 is shown as one replacement character, so two
            // quite different pairs of bytes give the same message.
            EXPECT_EQ(prompter.errors[0], c.error);
        }
        EXPECT_EQ(ini.Read(), c.bytes) << "a start changed the file";
        EXPECT_EQ(ini.Entries(), 1u);
    }

    ini.Write("[molv]\nnum=" + megabyte + "\n");
    Start();
    EXPECT_EQ(window->LevelChartWidget()->BarCount(), 262145) << "a 1 MB value is read whole";
    // The last ratio differs from all the others, so finding it at the end shows that the tail of
    // the value was not cut off.
    EXPECT_EQ(BarLabels().back(), "2");
}

TEST_F(BadSettingsFile, AFileThatCannotServeIsReportedAndTheBuiltInListUsed) {
    // The length is given because each letter is followed by a NUL byte, at which the literal
    // would otherwise end.
    const std::string utf16("\xFF\xFE[\0m\0o\0l\0v\0]\0", 14);
    ini.Write(utf16);
    Start();
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(prompter.errors[0], "data.ini is UTF-16; save it as UTF-8.");
    EXPECT_EQ(BarLabels(), kDefaultLabels);
    ShowActive();
    Action(names::kSettingsAction)->trigger();
    Find<KeyPressEdit>(names::kListEditor)->setText("0.5");
    // The OK action tries to save, and the save meets the same unreadable text as the start did,
    // so the same message comes a second time.
    Action(names::kOkAction)->trigger();
    ASSERT_EQ(prompter.errors.size(), 2u);
    EXPECT_EQ(prompter.errors[1], "data.ini is UTF-16; save it as UTF-8.");
    EXPECT_EQ(ini.Read(), utf16) << "a save wrote into a UTF-16 file";
    // A failed save leaves the panel open, so it is closed here before the window is destroyed.
    Action(names::kCancelAction)->trigger();

    // A FIFO would block a program that opened it to read: the start goes on and says why.
    window.reset();
    prompter.errors.clear();
    // mkfifo fails if the name is taken, so the UTF-16 file has to go first.
    std::filesystem::remove(ini.Path());
    ASSERT_EQ(::mkfifo(ini.Path().c_str(), 0600), 0);
    Start();
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(prompter.errors[0].toStdString(), ini.Path().string() + " is not a regular file.");
    EXPECT_EQ(BarLabels(), kDefaultLabels);
}

TEST_F(BadSettingsFile, ADirectoryNamedDataIniReadsAsNoFile) {
    std::filesystem::create_directory(ini.Path());
    Start();
    EXPECT_EQ(BarLabels(), kDefaultLabels);
    EXPECT_TRUE(prompter.errors.empty());
    // The start must not put a file in the directory's place.
    EXPECT_TRUE(std::filesystem::is_directory(ini.Path()));
}

class FailingSave : public WindowTest {
protected:
    // Saves `list` through the panel and checks the save failed without a trace.
    void ExpectFailedSave(const std::filesystem::path& iniPath, const std::string& before) {
        Start(iniPath);
        ShowActive();
        // Taken before the panel opens, to compare with the list in use after the failed save.
        const std::string listBefore = window->RatioText();
        Action(names::kSettingsAction)->trigger();
        Find<KeyPressEdit>(names::kListEditor)->setText("0.382,0.618");
        Action(names::kOkAction)->trigger();
        // A failed ASSERT leaves only this helper; the calling test carries on with its own checks
        // after it.
        ASSERT_EQ(prompter.errors.size(), 1u);
        EXPECT_EQ(prompter.errors[0].toStdString(), "Unable to write to " + iniPath.string() + ".");
        // The panel closes only on success, and the window's list must change only then as well;
        // the next check covers that.
        EXPECT_TRUE(window->Settings()->isVisible());
        EXPECT_EQ(window->RatioText(), listBefore);
        // Only the full-disk test has a regular file here. In the other two the path is a
        // directory or lies below a file, so before is not used.
        if (std::filesystem::is_regular_file(iniPath)) {
            std::ifstream in(iniPath, std::ios::binary);
            const std::string after((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(after, before);
        }
        // Where the folder of data.ini is itself a file, there is nothing to list, and the
        // iterator would throw.
        if (std::filesystem::is_directory(iniPath.parent_path())) {
            for (const auto& entry : std::filesystem::directory_iterator(iniPath.parent_path())) {
                // The leading and the closing dot keep data.ini itself from matching: only names
                // such as .data.ini.Ab3xYz do.
                EXPECT_EQ(entry.path().filename().string().find(".data.ini."), std::string::npos)
                    << "temporary file left: " << entry.path();
            }
        }
    }
};

TEST_F(FailingSave, WhenTheFolderOfDataIniIsAFile) {
    const std::filesystem::path file = ini.Folder() / "folder";
    std::ofstream(file) << "not a folder";
    ExpectFailedSave(file / "data.ini", "");
}

TEST_F(FailingSave, WhenDataIniIsADirectory) {
    std::filesystem::create_directory(ini.Path());
    ExpectFailedSave(ini.Path(), "");
    EXPECT_TRUE(std::filesystem::is_directory(ini.Path()));
}

TEST_F(FailingSave, WhenTheDiskIsFull) {
    const std::filesystem::path disk = ini.Folder() / "disk";
    std::filesystem::create_directory(disk);
    // Mounting needs privileges that an ordinary user lacks, so the test is skipped without them.
    // The size of 64k keeps the disk small enough to fill at once.
    if (::mount("kestova-test", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno) << ")";
    }
    // Unmounted however the test ends, before the scratch folder is removed.
    struct Unmount {
        std::filesystem::path where;
        ~Unmount() { ::umount(where.c_str()); }
    } const unmount{disk};
    const std::filesystem::path iniPath = disk / "data.ini";
    const std::string before = "; mine\n[molv]\nnum=0.5,1\n";
    // Written before the disk is filled, since it is the old file that has to survive the failed
    // save.
    std::ofstream(iniPath) << before;
    {
        // Fill the disk to the last byte.
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // The loop ends when a write fails and the stream converts to false; that is the expected
        // way out, not an error.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    {
        std::ofstream last(disk / "last", std::ios::binary);
        // Single bytes take up whatever room was too small for a whole block, so that no space is
        // left for the save.
        while (last.put('x')) {
        }
    }
    window.reset();
    ExpectFailedSave(iniPath, before);
    // Destroys the window while the disk is still mounted; the unmount runs only when this scope
    // ends.
    window.reset();
}

}  // namespace
}  // namespace kestova
