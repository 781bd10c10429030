// SIGTERM asks the game to stop. The handler only raises a flag; the frame loop
// sees Requested(), commits the preferences and quits on the main thread, since
// nothing else (SQLite, logging, allocation) is safe inside a signal handler.
#pragma once

namespace engine {

class ShutdownSignal {
public:
    // Installs the SIGTERM handler (again is harmless). Returns false and logs
    // when the system refuses.
    static bool Install();
    // Puts back the handler that was there before Install().
    static void Uninstall();
    static bool Requested();
    // The same request from the program itself (window closed, script "quit").
    static void Request();
    // Tests, and a loop that handled the request and goes on.
    static void Clear();
};

}  // namespace engine
