// SIGTERM and SIGINT ask the game to stop. The handler only raises a flag and
// wakes WakeFd(); the frame loop sees Requested(), commits the preferences and
// quits on the main thread, since nothing else (SQLite, logging, allocation) is
// safe inside a signal handler.
#pragma once

namespace engine {

class ShutdownSignal {
public:
    // Installs the SIGTERM and SIGINT handlers (again is harmless). Returns
    // false and logs when the system refuses.
    static bool Install();
    // Puts back the handlers that were there before Install().
    static void Uninstall();
    static bool Requested();
    // The same request from the program itself (window closed, script "quit").
    static void Request();
    // Tests, and a loop that handled the request and goes on.
    static void Clear();
    // Becomes readable once a stop is requested, so that a wait on input
    // (poll) ends at once; -1 before the first Install(). Never read it.
    static int WakeFd();
};

}  // namespace engine
