/*
 * Turns lines of text into calls on the engine and writes a JSON answer for each command. The
 * constructor registers the built-in commands in a map, where RunLine looks up the first word of a
 * line and passes the rest to the handler. Run and RunDescriptor differ only in how they get their
 * lines: both hand them to RunLine in order and stop when it returns false. Exceptions derived
 * from std::exception become a failed answer there, which makes the exit code 1.
 */
#include "engine/app/AutomationDriver.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>


#include "engine/core/CharConv.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/ShutdownSignal.h"

namespace engine {

namespace {
void NeedArgs(const std::vector<std::string>& a, size_t n, const std::string& usage) {
    // The count must match exactly: "frames" and "frames 1 2" are both refused.
    if (a.size() != n) throw DriverError("usage: " + usage);
}
}  // namespace

AutomationDriver::AutomationDriver(Engine& engine) : engine_(engine) {
    Register("frames", "frames N", [this](const std::vector<std::string>& a) {
        NeedArgs(a, 1, "frames N");
        int n = ParseInt(a[0], "frame count");
        if (n < 0) throw DriverError("frame count must not be negative");
        engine_.RunFrames(n);
        return Json{{"frame", Time::frameCount()}, {"time", Time::time()}};
    });
    Register("step", "step N", [this](const std::vector<std::string>& a) {
        NeedArgs(a, 1, "step N");
        int n = ParseInt(a[0], "step count");
        if (n < 0) throw DriverError("step count must not be negative");
        // Taken before the run, so "steps" reports what the engine counted and not the number
        // asked for.
        uint64_t before = engine_.physicsStepCount();
        engine_.RunPhysicsSteps(n);
        return Json{{"steps", engine_.physicsStepCount() - before},
                    {"totalSteps", engine_.physicsStepCount()},
                    {"time", Time::time()}};
    });
    Register("wait", "wait SECONDS", [this](const std::vector<std::string>& a) {
        NeedArgs(a, 1, "wait SECONDS");
        double s = ParseNumber(a[0], "seconds");
        if (s < 0 || s > 24 * 3600) throw DriverError("seconds must be between 0 and a day");
        engine_.RunFor(static_cast<float>(s));
        return Json{{"time", Time::time()}};
    });
    Register("find", "find PATH", [this](const std::vector<std::string>& a) {
        NeedArgs(a, 1, "find PATH");
        // A missing object is a normal answer here, with found = false, while dump treats it as an
        // error.
        GameObject* g = engine_.scene().FindByPath(a[0]);
        return Json{{"path", a[0]}, {"found", g != nullptr}};
    });
    Register("dump", "dump PATH", [this](const std::vector<std::string>& a) {
        NeedArgs(a, 1, "dump PATH");
        // This lookup includes inactive objects, so dump can show one that find reports as not
        // found.
        GameObject* g = engine_.scene().FindByPathIncludingInactive(a[0]);
        if (!g) throw DriverError("no object at " + a[0]);
        return Json{{"object", DumpObject(*g)}};
    });
    Register("log", "log", [](const std::vector<std::string>& a) {
        NeedArgs(a, 0, "log");
        return Json{{"lines", Log::TakeCaptured()}};
    });
    Register("quit", "quit", [this](const std::vector<std::string>& a) {
        NeedArgs(a, 0, "quit");
        // Only sets a flag. RunLine reads it after writing the answer, so quit is answered too.
        quit_ = true;
        return Json::object();
    });
}

void AutomationDriver::Register(const std::string& name, const std::string& usage, Handler handler) {
    // Registering a name again replaces the earlier command.
    commands_[name] = Command{usage, std::move(handler)};
}

std::vector<std::string> AutomationDriver::Split(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    // have records that a word has begun even if cur is still empty, so a quoted empty string
    // counts as an argument.
    bool inQuote = false, have = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inQuote) {
            // Inside quotes a backslash escapes only a quote or another backslash; before any
            // other character it is kept as text. Outside quotes it is an ordinary character.
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                cur += line[++i];
            } else if (c == '"') {
                inQuote = false;
            } else {
                cur += c;
            }
        } else if (c == '"') {
            // A quote does not start a new word: ab"c d"e gives the single word abc de.
            inQuote = true;
            have = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (have) out.push_back(cur);
            cur.clear();
            have = false;
        } else {
            cur += c;
            have = true;
        }
    }
    if (inQuote) throw DriverError("unterminated quote");
    if (have) out.push_back(cur);
    return out;
}

int AutomationDriver::ParseInt(const std::string& s, const char* what) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so the end pointer must be checked
    // too: "12x" yields 12 but is refused. Empty and out-of-range text fails through ec.
    if (ec != std::errc() || p != s.data() + s.size()) throw DriverError(std::string("bad ") + what + ": '" + s + "'");
    return v;
}

double AutomationDriver::ParseNumber(const std::string& s, const char* what) {
    double v = 0;
    auto [p, ec] = engine::FromChars(s.data(), s.data() + s.size(), v);
    // NaN has to be refused here, because it would pass a range test such as the one in wait: both
    // of its comparisons are false.
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v))
        throw DriverError(std::string("bad ") + what + ": '" + s + "'");
    return v;
}

bool AutomationDriver::RunLine(const std::string& line, int lineNumber, std::ostream& out, bool& failed) {
    std::vector<std::string> words;
    Json answer;
    try {
        words = Split(line);
        // Blank and # lines give no answer but still count in the line numbers. Split has already
        // run, so a # line with an unclosed quote fails.
        if (words.empty() || words[0].front() == '#') return true;
        auto it = commands_.find(words[0]);
        if (it == commands_.end()) throw DriverError("unknown command '" + words[0] + "'");
        std::vector<std::string> args(words.begin() + 1, words.end());
        Json result = it->second.handler(args);
        answer = Json{{"line", lineNumber}, {"cmd", words[0]}, {"ok", true}};
        // The handler's fields are copied last, so one named "line", "cmd" or "ok" overwrites the
        // standard one. A result that is not an object adds nothing.
        if (result.is_object())
            for (auto r = result.begin(); r != result.end(); ++r) answer[r.key()] = r.value();
    } catch (const std::exception& e) {
        // words is still empty when Split itself threw, and cmd is then an empty string.
        answer = Json{{"line", lineNumber}, {"cmd", words.empty() ? "" : words[0]}, {"ok", false},
                      {"error", "line " + std::to_string(lineNumber) + ": " + e.what()}};
        failed = true;
    }
    // Invalid UTF-8 is replaced instead of making dump throw, which matters because this line is
    // outside the try block.
    out << answer.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
    // Flushed for each command, so a program reading through a pipe can wait for an answer before
    // it sends the next line.
    out.flush();
    // failed is set but never cleared here, so the caller keeps one flag for the whole run.
    return !failed && !quit_ && !engine_.quitRequested();
}

int AutomationDriver::Run(std::istream& script, std::ostream& out) {
    std::string line;
    int n = 0;
    bool failed = false;
    // The signal is looked at between lines, and stopping for it returns 0 if no command has
    // failed.
    while (!ShutdownSignal::Requested() && std::getline(script, line)) {
        ++n;
        if (!RunLine(line, n, out, failed)) break;
    }
    return failed ? 1 : 0;
}

int AutomationDriver::RunDescriptor(int fd, std::ostream& out) {
    std::string pending;  // bytes read past the last complete line
    int n = 0;
    bool failed = false;
    bool atEnd = false;
    char buf[4096];
    while (!ShutdownSignal::Requested()) {
        // Every complete line already read runs before the next wait.
        size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos) {
            // One read may bring several lines or part of one. From "step 1\nste" the first line
            // runs, and "ste" waits in pending for the rest.
            std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            ++n;
            if (!RunLine(line, n, out, failed)) return failed ? 1 : 0;
            // Checked after each line, so lines already read do not run once a shutdown is
            // requested.
            if (ShutdownSignal::Requested()) return failed ? 1 : 0;
        }
        if (atEnd) {
            // Like getline: a last line without its newline still runs.
            if (!pending.empty()) RunLine(pending, ++n, out, failed);
            break;
        }
        const int wake = ShutdownSignal::WakeFd();
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        // Without the wake pipe (the handler was never installed) the flag is
        // looked at a few times a second instead.
        int ready = poll(fds, wake >= 0 ? 2 : 1, wake >= 0 ? -1 : 250);
        // An interrupted wait is no error: it reaches the continue below, and the loop condition
        // then looks at the shutdown flag.
        if (ready < 0 && errno != EINTR) {
            spdlog::error("script: cannot wait for input: {}", std::strerror(errno));
            return 1;
        }
        // Hang-up and error events also lead to read, which reports the end or the error. Waiting
        // again would return at once with the same event and spin.
        if (ready <= 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
        ssize_t got = read(fd, buf, sizeof buf);
        if (got > 0) {
            pending.append(buf, static_cast<size_t>(got));
        } else if (got == 0) {
            // The loop goes round once more, so that a last line without a newline is run before
            // the end.
            atEnd = true;
        } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            // A read that was interrupted or found no data yet goes back to poll; other errors end
            // the run with 1.
            spdlog::error("script: cannot read: {}", std::strerror(errno));
            return 1;
        }
    }
    return failed ? 1 : 0;
}

}  // namespace engine
