#include "engine/platform/ShutdownSignal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "TempDir.h"
#include "engine/platform/PreferencesStore.h"

namespace engine {
namespace {

TEST(ShutdownSignal, SigtermOnlyRaisesTheFlag) {
    ShutdownSignal::Clear();
    ASSERT_TRUE(ShutdownSignal::Install());
    EXPECT_FALSE(ShutdownSignal::Requested());
    raise(SIGTERM);
    EXPECT_TRUE(ShutdownSignal::Requested());
    ShutdownSignal::Clear();
    EXPECT_FALSE(ShutdownSignal::Requested());
    ShutdownSignal::Uninstall();

    ShutdownSignal::Request();
    EXPECT_TRUE(ShutdownSignal::Requested());
    ShutdownSignal::Clear();
}

// The whole path: a process with an uncommitted change gets SIGTERM, its loop
// sees the flag, commits and exits cleanly.
TEST(ShutdownSignal, ALoopCommitsAndQuitsOnSigterm) {
    test::TempDir tmp;
    const std::filesystem::path file = tmp / "prefs.db";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        ShutdownSignal::Clear();
        if (!ShutdownSignal::Install()) _exit(2);
        PreferencesStore store(file);
        store.SetInt("key_CurCountLevel", 12);
        if (write(ready[1], "r", 1) != 1) _exit(2);
        // A frame loop that commits only when asked to stop. Bounded, so a lost
        // signal fails the test instead of hanging it.
        for (int frame = 0; frame < 60000; ++frame) {
            if (ShutdownSignal::Requested()) {
                if (!store.Commit()) _exit(3);
                raise(SIGKILL);  // no destructor may do the committing
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        _exit(4);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    PreferencesStore store(file);
    EXPECT_EQ(store.GetInt("key_CurCountLevel"), 12);
}

}  // namespace
}  // namespace engine
