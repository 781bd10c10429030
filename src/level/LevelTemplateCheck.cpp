/*
 * Walks a level template twice and throws engine::LoadError at the first thing out of bounds. The
 * first walk counts objects and balls and looks for a container, so the totals are judged before
 * any component is dumped. The second walk turns each component into JSON and checks the numbers
 * in it, with tighter bounds for mesh detail and for a cup's ball count. The template itself is
 * only read; what becomes of it after a throw is up to the caller.
 */
#include "level/LevelTemplateCheck.h"

#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "engine/core/Reflection.h"
#include "level/BallsController.h"
#include "level/BucketsManager.h"

namespace {

void ForEachInSubtree(const engine::GameObject& g, const std::function<void(const engine::GameObject&)>& visit) {
    visit(g);
    for (size_t i = 0; i < g.childCount(); ++i) ForEachInSubtree(*g.child(i), visit);
}

// The object's path below the template root, for the error.
std::string PathIn(const engine::GameObject& root, const engine::GameObject& g) {
    std::string path;
    // Built from the object upwards, each name put in front: for B under A under the root the path
    // is "/B", then "/A/B". The root's own name is left out, so the root gives "/".
    for (const engine::GameObject* p = &g; p && p != &root; p = p->parent()) path = "/" + p->name() + path;
    return path.empty() ? "/" : path;
}

[[noreturn]] void Refuse(const std::string& file, const std::string& where, const std::string& why) {
    throw engine::LoadError(fmt::format("{}: refused, {} {}", file, where, why));
}

// Every number in a reflected value, with the field it sits in.
void CheckNumbers(const engine::Json& j, const std::string& field, const std::string& file, const std::string& where) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) CheckNumbers(it.value(), field + "." + it.key(), file, where);
    } else if (j.is_array()) {
        // Elements are reported under the array's own field name, without an index.
        for (const auto& e : j) CheckNumbers(e, field, file, where);
    } else if (j.is_number()) {
        const double v = j.get<double>();
        // The finite test is needed for NaN, which compares false with everything and would pass
        // the magnitude test. Exactly kMaxMagnitude is still accepted.
        if (!std::isfinite(v) || std::fabs(v) > LevelLimits::kMaxMagnitude)
            Refuse(file, where, fmt::format("{} is {:g}; a level's numbers lie within ±{:g}", field, v, LevelLimits::kMaxMagnitude));
    }
}

// Takes 64 bits so that a huge value is compared as it is, not after narrowing to a small int.
void CheckDetail(int64_t value, const char* what, const std::string& file, const std::string& where) {
    if (value < 0 || value > LevelLimits::kMaxMeshDetail)
        Refuse(file, where, fmt::format("MeshFilter {} is {}; 0 to {} are allowed", what, value, LevelLimits::kMaxMeshDetail));
}

void CheckComponent(const engine::Component& c, const std::string& file, const std::string& where) {
    const engine::Json dump = engine::DumpComponent(c);
    const std::string type = c.TypeName();
    for (auto it = dump.begin(); it != dump.end(); ++it) {
        const std::string& key = it.key();
        const engine::Json& v = it.value();
        if (type == "MeshFilter" && (key == "segments" || key == "rings") && v.is_number_integer()) {
            CheckDetail(v.get<int64_t>(), key.c_str(), file, where);
            // The range just checked is narrower than the general one, so CheckNumbers has nothing
            // to add.
            continue;
        }
        if (type == "MeshFilter" && key == "profile" && v.is_array()) {
            // No continue here: this judges only the number of points, and their coordinates still
            // go through CheckNumbers below.
            CheckDetail(static_cast<int64_t>(v.size()), "profile points", file, where);
        }
        // A count of balls: a negative one has no meaning.
        if (type == "TargetCupManager" && key == "BallsNedded" && v.is_number() && v.get<double>() < 0)
            Refuse(file, where, fmt::format("TargetCupManager.BallsNedded is {}; a cup accepts 0 or more balls", v.dump()));
        CheckNumbers(v, type + "." + key, file, where);
    }
}

}  // namespace

void CheckLevelTemplate(const engine::GameObject& tmpl, const std::string& file) {
    bool container = false;
    int balls = 0;
    size_t objects = 0;
    ForEachInSubtree(tmpl, [&](const engine::GameObject& g) {
        ++objects;
        // Either sign is enough, and once one object has it the flag stays set for the rest of the
        // walk.
        container = container || g.GetComponent<BucketsManager>() != nullptr || g.CompareTag("Player");
        if (g.CompareTag("Ball") && g.GetComponent<BallsController>() != nullptr) ++balls;
    });
    if (!container)
        throw engine::LoadError(file + ": the level has no container (an object with a BucketsManager, or turned "
                                       "objects tagged \"Player\")");
    if (balls == 0) throw engine::LoadError(file + ": the level has no balls (objects tagged \"Ball\" with a BallsController)");
    if (balls > LevelLimits::kMaxBalls)
        throw engine::LoadError(
            fmt::format("{}: refused, the level has {} balls; a level may have at most {}", file, balls, LevelLimits::kMaxBalls));
    // The root counts too, so it may have at most 1999 objects below it.
    if (objects > LevelLimits::kMaxObjects)
        throw engine::LoadError(fmt::format("{}: refused, the level has {} objects; a level may have at most {}", file,
                                            objects, LevelLimits::kMaxObjects));
    ForEachInSubtree(tmpl, [&](const engine::GameObject& g) {
        const std::string where = PathIn(tmpl, g);
        for (size_t i = 0; i < g.componentCount(); ++i)
            if (const engine::Component* c = g.componentAt(i)) CheckComponent(*c, file, where);
    });
}
