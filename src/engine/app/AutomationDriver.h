// Runs a script of commands against the real game, one command a line; each
// command answers one JSON line. A bad command stops the run with an error
// that names the script line.
//
//   frames N                     run N frames of 1/60 s
//   step N                       run N frames of one physics step each
//   wait SECONDS                 run frames until that much game time passed
//   find PATH                    whether an active object is at PATH
//   dump PATH                    active flags and reflected fields of an object
//   log                          log lines since the last call
//   quit                         end the run
// Other parts of the game add their own commands through Register().
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Reflection.h"

namespace engine {

// A bad argument or a failed command; the driver reports it with the line number.
class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AutomationDriver {
public:
    // Gets the command's arguments (without the command word) and returns the
    // fields to add to the answer. Throws DriverError on bad input.
    using Handler = std::function<Json(const std::vector<std::string>& args)>;

    explicit AutomationDriver(Engine& engine);

    void Register(const std::string& name, const std::string& usage, Handler handler);

    // Runs every line of the script; returns the process exit code (0: every
    // command succeeded).
    int Run(std::istream& script, std::ostream& out);
    // The same from a descriptor (standard input, a pipe). The wait for the
    // next line also ends on a SIGTERM or SIGINT (ShutdownSignal), so a run
    // blocked on a silent pipe still stops at once and the caller commits.
    int RunDescriptor(int fd, std::ostream& out);
    // One line; returns false when the run must stop (quit or error).
    bool RunLine(const std::string& line, int lineNumber, std::ostream& out, bool& failed);

    // Splits a line into words; "double quotes" keep spaces.
    static std::vector<std::string> Split(const std::string& line);
    static int ParseInt(const std::string& s, const char* what);
    static double ParseNumber(const std::string& s, const char* what);

    bool quitRequested() const { return quit_; }

private:
    struct Command {
        std::string usage;
        Handler handler;
    };
    Engine& engine_;
    std::map<std::string, Command> commands_;
    bool quit_ = false;
};

}  // namespace engine
