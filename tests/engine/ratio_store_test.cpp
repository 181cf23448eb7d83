#include "ratio_store.h"

#include <gtest/gtest.h>

#include "case_tables.h"
#include "error.h"
#include "test_support.h"

namespace kestova {
namespace {

using testing_support::ErrorOf;
using testing_support::ScratchDir;

class RatioStore : public testing::Test {
protected:
    ScratchDir scratch_;
    const std::filesystem::path ini_ = scratch_.Path() / "data.ini";
};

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
    EXPECT_EQ(LoadRatios(ini_, "0.5").text, kDefaultRatioText);
}

TEST_F(RatioStore, LoadingAFailingStoredListThrowsItsMessage) {
    for (const auto& c : cases::kFailingRatioLists) {
        SCOPED_TRACE(c.text);
        scratch_.Write("data.ini", std::string("[molv]\nnum=") + c.text + "\n");
        EXPECT_EQ(ErrorOf([&] { LoadRatios(ini_, kDefaultRatioText); }), c.message);
    }
}

}  // namespace
}  // namespace kestova
