// What a system may ask of the loop that runs it: to stop, or to pause while
// the app is in the background. The engine implements it; platform backends
// call it without depending on app/.
#pragma once

namespace engine {

class AppControl {
public:
    virtual void RequestQuit() = 0;
    virtual void SetPaused(bool paused) = 0;

protected:
    ~AppControl() = default;
};

}  // namespace engine
