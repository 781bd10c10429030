/*
 * Connects process-wide services to the frame phases that the engine calls on its systems. The
 * shutdown signal and finished loads are polled at the start of a frame; preferences are committed
 * at its end, on pause and on quit. The driver command below reads and writes the same preference
 * store.
 */
#include "engine/app/PlatformSystem.h"

#include <cmath>
#include <limits>

#include "engine/app/AutomationDriver.h"
#include "engine/app/Engine.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/platform/ResourceLoader.h"
#include "engine/platform/ShutdownSignal.h"

namespace engine {

void PlatformSystem::PollInput() {
    // RequestQuit only sets a flag, so the frame under way still runs to its end, including the
    // commit in EndOfFrame.
    if (ShutdownSignal::Requested()) engine_.RequestQuit();
    ResourceLoader::Instance().PumpCompleted();
}

void PlatformSystem::EndOfFrame() {
    if (PreferencesStore::HasInstance()) PreferencesStore::Instance().Commit();
}

void PlatformSystem::ApplicationPause(bool paused) {
    if (!paused || !PreferencesStore::HasInstance()) return;
    PreferencesStore& prefs = PreferencesStore::Instance();
    // Commit comes before Backup, so that the copy can include what changed earlier in this frame.
    prefs.Commit();
    // A paused game may never come back: keep a last-good copy (made off this thread).
    prefs.Backup();
}

void PlatformSystem::ApplicationQuit() {
    if (PreferencesStore::HasInstance()) PreferencesStore::Instance().Commit();
}

namespace {

// The store keeps one type per key; find it without a dedicated query.
Json ReadPreference(const std::string& key) {
    PreferencesStore& p = PreferencesStore::Instance();
    Json out{{"key", key}};
    if (!p.HasKey(key)) {
        out["type"] = nullptr;
        out["value"] = nullptr;
        return out;
    }
    static const std::string kNotString = std::string("\x01not-a-string\x02");
    // Each type is tried with a fallback that a stored value is not expected to equal; getting the
    // fallback back means the key holds another type.
    std::string s = p.GetString(key, kNotString);
    if (s != kNotString) {
        out["type"] = "string";
        out["value"] = s;
        return out;
    }
    float f = p.GetFloat(key, std::numeric_limits<float>::quiet_NaN());
    if (!std::isnan(f)) {
        out["type"] = "float";
        out["value"] = f;
        return out;
    }
    // Int comes last, by elimination: no int fallback could be told from a stored number.
    out["type"] = "int";
    out["value"] = p.GetInt(key, 0);
    return out;
}

}  // namespace

void AddPreferenceCommands(AutomationDriver& driver) {
    driver.Register("pref", "pref get KEY | pref set KEY int|float|string VALUE", [](const std::vector<std::string>& a) {
        if (a.size() == 2 && a[0] == "get") return ReadPreference(a[1]);
        if (a.size() == 4 && a[0] == "set") {
            PreferencesStore& p = PreferencesStore::Instance();
            const std::string& key = a[1];
            if (a[2] == "int")
                p.SetInt(key, AutomationDriver::ParseInt(a[3], "integer value"));
            else if (a[2] == "float")
                p.SetFloat(key, static_cast<float>(AutomationDriver::ParseNumber(a[3], "float value")));
            else if (a[2] == "string")
                p.SetString(key, a[3]);
            else
                throw DriverError("type must be int, float or string");
            // The reply is read back from the store: after "set volume float 0.5" the string probe
            // misses, the float probe gives 0.5, and the type reads "float".
            return ReadPreference(key);
        }
        throw DriverError("usage: pref get KEY | pref set KEY int|float|string VALUE");
    });
}

}  // namespace engine
