/*
 * Checks where the data folder lies, how it is created and locked, and which file names it
 * accepts. The root is first resolved from plain strings, then through the process environment and
 * the static override. The remaining tests work in temporary directories, so folders, lock files
 * and refused paths can be examined on disk.
 */
#include "engine/platform/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "TempDir.h"

namespace engine {
namespace {

// For xdg, nullptr means the variable is unset and an empty string means it is set but empty; both
// must fall back to home.
struct RootCase {
    const char* name;
    const char* overrideDir;
    const char* xdg;
    const char* home;
    const char* expected;
};

void PrintTo(const RootCase& c, std::ostream* os) { *os << c.name; }

class DataFolderRoot : public ::testing::TestWithParam<RootCase> {};

TEST_P(DataFolderRoot, Resolves) {
    const RootCase& c = GetParam();
    EXPECT_EQ(DataFolder::ResolveRoot(c.overrideDir, c.xdg, c.home), std::filesystem::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderRoot,
    ::testing::Values(RootCase{"OverrideWins", "/games/data", "/xdg", "/home/p", "/games/data"},
                      RootCase{"Xdg", "", "/xdg", "/home/p", "/xdg/cupdrop"},
                      RootCase{"XdgEmpty", "", "", "/home/p", "/home/p/.local/share/cupdrop"},
                      RootCase{"XdgUnset", "", nullptr, "/home/p", "/home/p/.local/share/cupdrop"},
                      // Relative XDG paths are to be ignored.
                      RootCase{"XdgRelative", "", "rel/xdg", "/home/p", "/home/p/.local/share/cupdrop"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataFolder, CurrentFollowsOverrideThenEnvironment) {
    test::TempDir tmp;
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // The value is copied because a later setenv may invalidate the pointer that getenv returned.
    std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", tmp.path().c_str(), 1);

    // An override is used as the root as it stands, while the environment path gets a cupdrop
    // subfolder.
    DataFolder::SetOverride(tmp / "override");
    EXPECT_EQ(DataFolder::Current().root(), tmp / "override");
    // An empty path clears the override, so the next call to Current reads the environment again.
    DataFolder::SetOverride({});
    EXPECT_EQ(DataFolder::Current().root(), tmp / "cupdrop");

    // Unset and empty are different states, so a variable that was absent is removed, not set to
    // an empty string. The checks above are EXPECTs, which let this restore run even when one
    // fails.
    if (oldXdg)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST(DataFolder, LockIsHeldByOneHolderAtATime) {
    test::TempDir tmp;
    DataFolder folder(tmp / "data");
    auto first = folder.Lock();
    EXPECT_TRUE(std::filesystem::exists(folder.root() / DataFolder::kLockFileName));
    try {
        auto second = folder.Lock();
        ADD_FAILURE() << "a second lock on the same folder was given";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(folder.root().string() + " is in use"), std::string::npos) << e.what();
    }
    // Letting go of the first holder frees the folder, so locking it again must succeed.
    first.reset();
    EXPECT_NO_THROW(folder.Lock());
}

TEST(DataFolder, PathOfCreatesTheFolderAndSubfolders) {
    test::TempDir tmp;
    DataFolder folder(tmp / "a" / "b" / "cupdrop");
    EXPECT_FALSE(std::filesystem::exists(folder.root()));

    // Asking for a path already creates the root, though not the file itself.
    EXPECT_EQ(folder.PathOf("prefs.db"), folder.root() / "prefs.db");
    EXPECT_TRUE(std::filesystem::is_directory(folder.root()));

    EXPECT_EQ(folder.PathOf("tables/ShopData.bytes"), folder.root() / "tables" / "ShopData.bytes");
    EXPECT_TRUE(std::filesystem::is_directory(folder.root() / "tables"));
}

TEST(DataFolder, EnsureReportsAFolderThatCannotBeMade) {
    test::TempDir tmp;
    // A regular file stands where a parent directory is needed, so creating the folder must fail.
    tmp.Write("file", "x");
    DataFolder folder(tmp / "file" / "cupdrop");
    EXPECT_THROW(folder.Ensure(), std::runtime_error);
}

// The parameter is a std::string so that a name with an embedded NUL keeps its full length.
class DataFolderEscape : public ::testing::TestWithParam<std::string> {};

TEST_P(DataFolderEscape, IsRefusedAndCreatesNothing) {
    test::TempDir tmp;
    DataFolder folder(tmp / "data");
    EXPECT_FALSE(DataFolder::IsSafeName(GetParam()));
    EXPECT_THROW(folder.PathOf(GetParam()), std::invalid_argument);
    // Refused before anything touched the disk.
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

INSTANTIATE_TEST_SUITE_P(Names, DataFolderEscape,
                         ::testing::Values("../outside", "a/../../outside", "..", "/etc/passwd", "", ".", "a/./b",
                                           "a\\..\\b", "a//b", "trailing/", std::string("a\0b", 3)));

TEST(DataFolder, OrdinaryNamesAreAccepted) {
    // Dots are refused only when they make up a whole path component: "a..b" and "..hidden" are
    // ordinary names.
    for (const char* name : {"prefs.db", "analytics.jsonl", "tables/BoxData.bytes", "..hidden", "a..b", ".config"})
        EXPECT_TRUE(DataFolder::IsSafeName(name)) << name;
}

}  // namespace
}  // namespace engine
