// Checked assumptions. A broken one is a fault in the calling code: a debug
// build stops at once (abort, with the message and the place), a release
// build logs the message as an error and steps back instead of going on with
// bad state.
//   CUPDROP_CHECK_OR_RETURN(cond, "message")          in a void function
//   CUPDROP_CHECK_OR_RETURN(cond, "message", value)   returning value
#pragma once

namespace engine {

// Logs "check failed: WHAT (FILE:LINE)" as an error; aborts in a debug build.
void CheckFailed(const char* what, const char* file, int line);

// How many checks have failed in this process (release builds go on after one).
int CheckFailures();

}  // namespace engine

// True when cond holds; otherwise reports (see above) and is false, for a
// caller that skips instead of returning: `if (!CUPDROP_CHECK(p, "...")) continue;`
#define CUPDROP_CHECK(cond, what) \
    ((cond) ? true : (::engine::CheckFailed((what), __FILE__, __LINE__), false))

#define CUPDROP_CHECK_OR_RETURN(cond, what, ...)                     \
    do {                                                             \
        if (!(cond)) [[unlikely]] {                                  \
            ::engine::CheckFailed((what), __FILE__, __LINE__);       \
            return __VA_ARGS__;                                      \
        }                                                            \
    } while (0)
