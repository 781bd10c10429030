/*
 * Turns script commands into calls on two singletons: SdkSimulator, which is told how to answer,
 * and SdkRecorder, which is read back for the SDK calls made. Handlers receive the words after the
 * command name, check their count before using them, and return JSON. Wrong usage is thrown as
 * DriverError. Only "sdk calls" keeps state here between commands, a mark of how far the last
 * report got.
 */
#include "app/SdkDriverCommands.h"

#include <algorithm>
#include <memory>

#include "engine/app/AutomationDriver.h"
#include "sdk/SdkRecorder.h"
#include "sdksim/SdkSimulator.h"

using engine::DriverError;
using engine::Json;

namespace {

// The same depth limit as a configuration file; text that is no JSON is kept as a string.
Json ParseValue(const std::string& text) {
    try {
        return SdkSimulator::ParseValue(text);
    } catch (const Json::parse_error&) {
        return Json(text);
    } catch (const SdkSimulator::TooDeep& e) {
        // Text nested too deep is refused, not kept as a string, so the script hears of it instead
        // of setting a value it did not mean.
        throw DriverError(e.what());
    }
}

Json Video(const std::vector<std::string>& a) {
    static const char* kUsage = "usage: sdk video ready|not-ready|auto|complete|fail|hang";
    // a[0] is still the word "video", so one argument makes two entries.
    if (a.size() != 2) throw DriverError(kUsage);
    SdkSimulator& sim = SdkSimulator::Instance();
    const std::string& what = a[1];
    if (what == "ready") sim.ForceVideoReady(true);
    else if (what == "not-ready") sim.ForceVideoReady(false);
    else if (what == "auto") sim.ForceVideoReady(std::nullopt);
    else if (what == "complete") sim.SetNextVideoAnswer(SdkSimulator::VideoAnswer::Complete);
    else if (what == "fail") sim.SetNextVideoAnswer(SdkSimulator::VideoAnswer::Fail);
    else if (what == "hang") sim.SetNextVideoAnswer(SdkSimulator::VideoAnswer::Hang);
    else throw DriverError(kUsage);
    return Json{{"video", what}};
}

}  // namespace

void AddSdkDriverCommands(engine::AutomationDriver& driver, engine::Engine& engine) {
    SdkSimulator::AttachTo(engine);
    // Where "sdk calls" left off (the first one reports the run from its start);
    // the record may be cleared under it by a reset.
    auto callsSeen = std::make_shared<size_t>(0);

    // The handler outlives this function, so the mark sits behind a shared_ptr; a copied handler
    // would still advance the same count.
    driver.Register("sdk", "sdk config KEY VALUE | sdk video WHAT | sdk calls",
                    [callsSeen](const std::vector<std::string>& a) -> Json {
                        if (a.empty()) throw DriverError("usage: sdk config|video|calls ...");
                        if (a[0] == "config") {
                            if (a.size() != 3) throw DriverError("usage: sdk config KEY VALUE");
                            Json v = ParseValue(a[2]);
                            SdkSimulator::Instance().SetConfig(a[1], v);
                            return Json{{"key", a[1]}, {"value", v}};
                        }
                        if (a[0] == "video") return Video(a);
                        if (a[0] == "calls") {
                            if (a.size() != 1) throw DriverError("usage: sdk calls");
                            // Counted over the whole run: the record drops its oldest calls.
                            const SdkRecorder& rec = SdkRecorder::Instance();
                            const auto& calls = rec.calls();
                            const size_t total = rec.dropped() + calls.size();
                            if (*callsSeen > total) *callsSeen = 0;
                            Json out = Json::array();
                            // Turns the run-wide mark into an index among the kept calls. With 10
                            // dropped, 50 kept and a mark of 55, it starts at 45 and reports five;
                            // a mark of 4 starts at 0, since calls 4 to 9 are gone. Taking the
                            // maximum first keeps the unsigned subtraction from wrapping.
                            for (size_t i = std::max(*callsSeen, rec.dropped()) - rec.dropped(); i < calls.size(); ++i)
                                out.push_back(Json{{"method", calls[i].method}, {"args", calls[i].args}});
                            *callsSeen = total;
                            return Json{{"calls", out}};
                        }
                        throw DriverError("unknown sdk command \"" + a[0] + "\"");
                    });

    driver.Register("events", "events", [](const std::vector<std::string>& a) {
        if (!a.empty()) throw DriverError("usage: events");
        return Json{{"events", SdkSimulator::Instance().TakeEvents()}};
    });
}
