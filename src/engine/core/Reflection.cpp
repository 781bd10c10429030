/*
 * Turns JSON into component fields and back, and keeps the table of component types by name.
 * Loading goes through FieldTraits, which check each value and report a mismatch through
 * LoadContext, whose key stack supplies the place in the file. References cannot be bound while
 * the tree is still being built, so LoadRef queues them and ResolveRefs binds them afterwards; it
 * must run once the objects exist and before the fields they point into move or die. Dumps walk
 * the same field lists, base types first.
 */
#include "engine/core/Reflection.h"

#include <cstdio>
#include <limits>
#include <map>

#include "engine/core/Scene.h"

namespace engine {

// ---------------------------------------------------------------- load context

std::string LoadContext::JsonPath() const {
    // Joins the pushed keys, so "children" then "2" gives "/children/2", while an empty stack
    // gives "/".
    std::string p;
    for (auto& k : path_) p += "/" + k;
    return p.empty() ? "/" : p;
}

void LoadContext::Fail(const std::string& what) const { throw LoadError(file_ + ": " + JsonPath() + ": " + what); }

// The JSON path is stored as text now, because the keys on the stack will have been popped by the
// time ResolveRefs needs it for an error message.
void LoadContext::DeferRef(std::string path, std::function<bool(GameObject*)> assign) {
    deferred_.push_back({std::move(path), JsonPath(), std::move(assign)});
}

// Binds references in the order they were queued and throws at the first that fails. Earlier ones
// are then already assigned, and the queue is cleared only when all succeed.
void LoadContext::ResolveRefs(Scene* scene) {
    for (auto& d : deferred_) {
        GameObject* target = nullptr;
        // Without a root (a scene file) every path is a scene path.
        if ((!d.path.empty() && d.path.front() == '/') || !root_) {
            target = scene ? scene->FindByPathIncludingInactive(d.path) : nullptr;
        } else if (root_) {
            target = root_->FindByRelativePath(d.path);
        }
        if (!target) throw LoadError(file_ + ": " + d.jsonPath + ": reference '" + d.path + "' does not resolve");
        if (!d.assign(target))
            throw LoadError(file_ + ": " + d.jsonPath + ": '" + d.path + "' lacks the referenced component");
    }
    deferred_.clear();
}

// ---------------------------------------------------------------- value traits

namespace {

[[noreturn]] void Mistyped(LoadContext& ctx, const char* expected) { ctx.Fail(std::string("expected ") + expected); }

// The JSON library keeps non-negative parsed integers as unsigned, so each signedness is checked
// in its own domain before narrowing. For int32_t, 3000000000 exceeds the maximum and fails; for
// uint32_t, -1 is below the minimum 0 and fails. A number such as 3.0 is stored as floating point
// and is rejected as mistyped. Fail throws, so v keeps its old value on any error.
template <class I>
void LoadInteger(I& v, const Json& j, LoadContext& ctx, const char* what) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
        if (j.is_number_unsigned()) {
            auto u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<I>::max())) ctx.Fail("value out of range");
            v = static_cast<I>(u);
        } else {
            auto s = j.get<int64_t>();
            if (s < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
                (s > 0 && static_cast<uint64_t>(s) > static_cast<uint64_t>(std::numeric_limits<I>::max())))
                ctx.Fail("value out of range");
            v = static_cast<I>(s);
        }
        return;
    }
    Mistyped(ctx, what);
}

float Number(const Json& j, LoadContext& ctx) {
    if (!j.is_number()) Mistyped(ctx, "a number");
    return j.get<float>();
}

// Accepts between minN and maxN elements, and callers tell the forms apart by the size of the
// result. Each index is pushed while its element is read, so a bad second number is reported at
// ".../1".
std::vector<float> Numbers(const Json& j, LoadContext& ctx, size_t minN, size_t maxN, const char* what) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) Mistyped(ctx, what);
    std::vector<float> out;
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.Push(i);
        out.push_back(Number(j[i], ctx));
        ctx.Pop();
    }
    return out;
}

// Returns -1 for a character that is not a hex digit; the colour loader tests for that before
// combining two digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Json FieldTraits<bool>::ToJson(const bool& v) { return v; }
void FieldTraits<bool>::FromJson(bool& v, const Json& j, LoadContext& ctx) {
    if (!j.is_boolean()) Mistyped(ctx, "true or false");
    v = j.get<bool>();
}

Json FieldTraits<int32_t>::ToJson(const int32_t& v) { return v; }
void FieldTraits<int32_t>::FromJson(int32_t& v, const Json& j, LoadContext& ctx) {
    LoadInteger(v, j, ctx, "an integer");
}
Json FieldTraits<uint32_t>::ToJson(const uint32_t& v) { return v; }
void FieldTraits<uint32_t>::FromJson(uint32_t& v, const Json& j, LoadContext& ctx) {
    LoadInteger(v, j, ctx, "a non-negative integer");
}
Json FieldTraits<int64_t>::ToJson(const int64_t& v) { return v; }
void FieldTraits<int64_t>::FromJson(int64_t& v, const Json& j, LoadContext& ctx) {
    LoadInteger(v, j, ctx, "an integer");
}
Json FieldTraits<float>::ToJson(const float& v) { return v; }
void FieldTraits<float>::FromJson(float& v, const Json& j, LoadContext& ctx) { v = Number(j, ctx); }
Json FieldTraits<double>::ToJson(const double& v) { return v; }
void FieldTraits<double>::FromJson(double& v, const Json& j, LoadContext& ctx) {
    if (!j.is_number()) Mistyped(ctx, "a number");
    v = j.get<double>();
}
Json FieldTraits<std::string>::ToJson(const std::string& v) { return v; }
void FieldTraits<std::string>::FromJson(std::string& v, const Json& j, LoadContext& ctx) {
    if (!j.is_string()) Mistyped(ctx, "a string");
    v = j.get<std::string>();
}

Json FieldTraits<Vector2>::ToJson(const Vector2& v) { return Json::array({v.x, v.y}); }
void FieldTraits<Vector2>::FromJson(Vector2& v, const Json& j, LoadContext& ctx) {
    auto n = Numbers(j, ctx, 2, 2, "[x, y]");
    v = {n[0], n[1]};
}
Json FieldTraits<Vector3>::ToJson(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }
void FieldTraits<Vector3>::FromJson(Vector3& v, const Json& j, LoadContext& ctx) {
    auto n = Numbers(j, ctx, 3, 3, "[x, y, z]");
    v = {n[0], n[1], n[2]};
}
Json FieldTraits<Vector4>::ToJson(const Vector4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
void FieldTraits<Vector4>::FromJson(Vector4& v, const Json& j, LoadContext& ctx) {
    auto n = Numbers(j, ctx, 4, 4, "[x, y, z, w]");
    v = {n[0], n[1], n[2], n[3]};
}
// Rotations are written as Euler angles in degrees; four numbers are a raw quaternion.
Json FieldTraits<Quaternion>::ToJson(const Quaternion& q) {
    Vector3 e = q.EulerAngles();
    return Json::array({e.x, e.y, e.z});
}
void FieldTraits<Quaternion>::FromJson(Quaternion& q, const Json& j, LoadContext& ctx) {
    auto n = Numbers(j, ctx, 3, 4, "[x, y, z] in degrees or a quaternion [x, y, z, w]");
    // The count of numbers picks the form: three go through Euler, four are normalised so that
    // values not of unit length still describe a rotation.
    q = n.size() == 3 ? Quaternion::Euler(n[0], n[1], n[2]) : Quaternion(n[0], n[1], n[2], n[3]).Normalized();
}
// Colours: "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1.
Json FieldTraits<Color>::ToJson(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
void FieldTraits<Color>::FromJson(Color& c, const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') Mistyped(ctx, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        float ch[4] = {1, 1, 1, 1};
        // One pass per channel: "#FF8000" has 7 characters, hence 3 passes, and its "80" becomes
        // 128 / 255, about 0.502. Alpha keeps its preset 1 unless a fourth pair is given.
        for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
            int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
            if (hi < 0 || lo < 0) Mistyped(ctx, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        c = {ch[0], ch[1], ch[2], ch[3]};
        return;
    }
    auto n = Numbers(j, ctx, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
    c = {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
}

// An object is written as its path alone, a component as path plus type name. A null target, which
// is also what a Ref to a destroyed object yields, is written as null.
Json RefToJson(const Object* target) {
    if (!target) return nullptr;
    if (auto* g = dynamic_cast<const GameObject*>(target)) return g->Path();
    if (auto* c = dynamic_cast<const Component*>(target))
        return Json{{"ref", c->gameObject() ? c->gameObject()->Path() : ""}, {"type", c->TypeName()}};
    return nullptr;
}

void LoadRef(const Json& j, LoadContext& ctx, std::function<bool(GameObject*)> assign) {
    // Nothing is queued for null, so the field stays as the caller left it; the Ref loader resets
    // it beforehand.
    if (j.is_null()) return;
    if (j.is_string()) {
        ctx.DeferRef(j.get<std::string>(), std::move(assign));
        return;
    }
    // Only "ref" is read here. The "type" that RefToJson writes is ignored, since the field's own
    // type decides which component is looked up.
    if (j.is_object() && j.contains("ref") && j["ref"].is_string()) {
        ctx.DeferRef(j["ref"].get<std::string>(), std::move(assign));
        return;
    }
    ctx.Fail("expected a reference: a path string, {\"ref\": path} or null");
}

// ---------------------------------------------------------------- type info

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    // The chain is gathered from this type up to its root, then walked backwards to put base
    // fields first. The returned pointers refer into each type's field vector, so they hold only
    // while those vectors are unchanged.
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->fields) out.push_back(&f);
    return out;
}

// Searches from the most derived type upwards, so a field here hides one of the same name in a
// base.
const FieldInfo* TypeInfo::FindField(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

// A type counts as its own kind, and types are compared by address rather than by name.
bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

namespace {
// A function-local static is built on first use, so a registration made during static
// initialisation finds the map ready. The map is sorted by name, which gives All() a stable order.
std::map<std::string, std::unique_ptr<TypeInfo>>& Types() {
    static std::map<std::string, std::unique_ptr<TypeInfo>> types;
    return types;
}
}  // namespace

// Registering a second type under a name already present destroys the first TypeInfo, so names
// must be unique across component types.
const TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    auto& slot = Types()[info->name];
    slot = std::move(info);
    return *slot;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : Types()) out.push_back(t.get());
    return out;
}

// ---------------------------------------------------------------- dumps

Json DumpComponent(const Component& c) {
    // A component without type info yields just these two entries. Fields share the same JSON
    // object, so a reflected field called "type" or "enabled" would overwrite them.
    Json j = Json::object();
    j["type"] = c.TypeName();
    j["enabled"] = c.enabled();
    if (const TypeInfo* ti = c.Type())
        for (const FieldInfo* f : ti->AllFields()) j[f->name] = f->dump(c);
    return j;
}

Json DumpObject(const GameObject& g, bool recursive) {
    Json j = Json::object();
    j["name"] = g.name();
    j["path"] = g.Path();
    j["tag"] = g.tag();
    j["layer"] = g.layer();
    j["activeSelf"] = g.activeSelf();
    j["activeInHierarchy"] = g.activeInHierarchy();
    Json comps = Json::array();
    for (size_t i = 0; i < g.componentCount(); ++i) comps.push_back(DumpComponent(*g.componentAt(i)));
    j["components"] = std::move(comps);
    Json kids = Json::array();
    for (size_t i = 0; i < g.childCount(); ++i) {
        // Either nests the full dump of each child or lists its name only, which keeps a shallow
        // dump small.
        if (recursive)
            kids.push_back(DumpObject(*g.child(i), true));
        else
            kids.push_back(g.child(i)->name());
    }
    j["children"] = std::move(kids);
    return j;
}

void RegisterCoreTypes() { TypeRegistry::Register<Transform>(); }

}  // namespace engine
