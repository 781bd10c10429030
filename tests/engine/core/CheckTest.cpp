// Checked assumptions: a fault in the caller stops a debug build there; a
// release build logs it and steps back, leaving the scene as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

using namespace engine;

// Each way a scene can be asked to destroy what is not its own.
struct ForeignDestroy {
    // Used as the suffix of the test name, so it is limited to letters, digits and underscores.
    const char* name;
    // Searched for as plain text in a release build but used as a regular expression by
    // EXPECT_DEATH, so it should hold no special characters.
    const char* message;
    // A plain function pointer, which the lambdas below convert to only because they capture
    // nothing.
    void (*ask)(Scene& mine, GameObject* foreign);
};

namespace {

// ObjectLater asks for a delay of one second, yet the fault must be reported at the call and not
// when the delay ends.
const ForeignDestroy kForeign[] = {
    {"Object", "Destroy of an object of another scene", [](Scene& s, GameObject* g) { s.Destroy(g); }},
    {"ObjectLater", "Destroy of an object of another scene", [](Scene& s, GameObject* g) { s.Destroy(g, 1.0f); }},
    {"Component", "Destroy of a component of another scene",
     [](Scene& s, GameObject* g) { s.Destroy(g->transform()); }},
};

}  // namespace

class CheckTest : public ::testing::TestWithParam<ForeignDestroy> {};

#ifdef NDEBUG
namespace {
bool LoggedCheck(const std::vector<std::string>& lines, const std::string& what) {
    for (const auto& l : lines)
        if (l.find("check failed: " + what) != std::string::npos) return true;
    return false;
}
}  // namespace

TEST_P(CheckTest, AReleaseBuildLogsAForeignDestroyAndLeavesTheObject) {
    Log::Init(true);
    Scene mine("Mine", true);
    Scene other("Other", true);
    GameObject* g = other.CreateGameObject("theirs");
    // A Ref can tell whether the object survived, where the raw pointer would dangle if it had
    // been destroyed.
    Ref<GameObject> ref(g);
    Log::ClearCaptured();
    // The counter is compared as a difference, since earlier tests in the same process may have
    // raised it.
    const int before = CheckFailures();
    GetParam().ask(mine, g);
    // Carries out queued destroys now, so one that was wrongly accepted would show in the checks
    // below.
    mine.FlushDestroys();
    EXPECT_EQ(CheckFailures(), before + 1);
    EXPECT_TRUE(LoggedCheck(Log::TakeCaptured(), GetParam().message));
    EXPECT_TRUE(ref.Get() != nullptr);
    EXPECT_EQ(ref->name(), "theirs");
}

TEST(Check, AReleaseBuildLogsANullRefDereference) {
    Log::Init(true);
    Log::ClearCaptured();
    Ref<GameObject> none;
    const int before = CheckFailures();
    // Calls the operator alone, because going on to a member would dereference the null it
    // returns.
    GameObject* p = none.operator->();
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(CheckFailures(), before + 1);
    EXPECT_TRUE(LoggedCheck(Log::TakeCaptured(), "a null or destroyed Ref is dereferenced"));
}
#else
TEST_P(CheckTest, ADebugBuildStopsAtAForeignDestroy) {
    // This style starts the test binary afresh for the child process, which avoids forking with
    // other threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Scene mine("Mine", true);
    Scene other("Other", true);
    GameObject* g = other.CreateGameObject("theirs");
    EXPECT_DEATH(GetParam().ask(mine, g), GetParam().message);
}

TEST(Check, ADebugBuildStopsAtANullRefDereference) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Ref<GameObject> none;
    EXPECT_DEATH((void)none->name(), "a null or destroyed Ref is dereferenced");
}
#endif

INSTANTIATE_TEST_SUITE_P(Foreign, CheckTest, ::testing::ValuesIn(kForeign),
                         [](const ::testing::TestParamInfo<ForeignDestroy>& info) { return info.param.name; });
