#include "engine/core/ProcessState.h"

#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

namespace engine {
namespace {
// A function-local list: modules register from static initialisers, which may
// run before this file's.
std::vector<ProcessReset>& Resets() {
    static std::vector<ProcessReset> resets;
    return resets;
}
}  // namespace

bool AddProcessReset(ProcessReset reset) {
    if (reset) Resets().push_back(reset);
    return true;
}

void ResetProcessState() {
    Time::Reset();
    Input::Reset();
    Screen::Reset();
    for (ProcessReset reset : Resets()) reset();
}

}  // namespace engine
