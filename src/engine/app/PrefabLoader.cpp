/*
 * Turns JSON into object trees. A prefab is built in the templates scene and stays there; a scene
 * file is built there too, then copied into the live scene and its templates dropped. Both go
 * through BuildObject, which recurses over children and returns to LoadPrefab for a nested prefab.
 * A LoadContext carries the JSON path for error messages and resolves references once the whole
 * tree exists. The nesting list and object count are shared by the nested loads of one loader, and
 * a failed build removes the roots it added.
 */
#include "engine/app/PrefabLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/platform/RelativePath.h"

namespace engine {

PrefabLoader::PrefabLoader(std::filesystem::path assetRoot) : assetRoot_(std::move(assetRoot)) {
    // The default source captures this, so the loader must stay at the same address while the
    // source is in use.
    source_ = [this](const std::string& name, std::string& label) {
        if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos)
            throw LoadError("prefab name '" + name + "' is not a path inside the assets");
        std::filesystem::path p = assetRoot_ / (name + ".json");
        // The label is set before the read, so that later errors name the file and not just the
        // prefab.
        label = p.string();
        return ReadJsonFile(p);
    };
}

Json PrefabLoader::ReadJsonFile(const std::filesystem::path& file) {
    // Non-blocking, so that opening a FIFO cannot hang; the checks are made on
    // what was opened, not on the name.
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw LoadError(file.string() + ": cannot be opened: " + std::strerror(errno));
    // Closes the descriptor on every way out, including the throws below.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) throw LoadError(file.string() + ": cannot be read: " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw LoadError(file.string() + ": refused, not a regular file");
    if (static_cast<uintmax_t>(st.st_size) > kMaxJsonBytes)
        throw LoadError(file.string() + ": refused, " + std::to_string(st.st_size) + " bytes is more than the " +
                        std::to_string(kMaxJsonBytes) + " a JSON asset may have");
    std::string text;
    text.resize(static_cast<size_t>(st.st_size) + 1);  // one more byte shows a file that grew
    size_t have = 0;
    // A read may return fewer bytes than asked for or be interrupted by a signal, so it repeats
    // until end of file or a full buffer.
    while (have < text.size()) {
        ssize_t got = read(fd, text.data() + have, text.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw LoadError(file.string() + ": cannot be read: " + std::strerror(errno));
        if (got == 0) break;
        have += static_cast<size_t>(got);
    }
    // For a file of 100 bytes the buffer holds 101; filling the last byte means the file grew
    // after fstat. A file that shrank just gives a shorter text, and an empty one fails in the
    // parser.
    if (have > static_cast<size_t>(st.st_size))
        throw LoadError(file.string() + ": refused, the file changed while it was read");
    text.resize(have);
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw LoadError(file.string() + ": not valid JSON: " + e.what());
    }
}

GameObject* PrefabLoader::LoadPrefab(Scene& templates, const std::string& name) {
    std::string label = name;
    Json j = source_(name, label);
    // If A includes B and B includes A, the list holds A and B when A is asked for again, and the
    // load stops here instead of recursing without end.
    if (std::find(nesting_.begin(), nesting_.end(), name) != nesting_.end())
        throw LoadError(label + ": prefab includes itself");
    // Only the outermost load resets the count, so nested prefabs add to the same total.
    if (nesting_.empty()) objectsBuilt_ = 0;
    nesting_.push_back(name);
    try {
        GameObject* g = BuildPrefab(templates, j, label);
        nesting_.pop_back();
        return g;
    } catch (...) {
        // The name is removed on failure too; otherwise a later load of the same prefab would be
        // taken for a loop.
        nesting_.pop_back();
        throw;
    }
}

GameObject* PrefabLoader::BuildPrefab(Scene& templates, const Json& j, const std::string& fileLabel) {
    // Each prefab has its own context, so its relative references start at its own root even when
    // it is nested in another file.
    LoadContext ctx(fileLabel);
    // Roots are dropped by position: those from this index on were added by this build, including
    // a nested prefab not yet put under its parent.
    const size_t before = templates.rootCount();
    try {
        GameObject* root = BuildObject(templates, j, nullptr, ctx, 0);
        ctx.SetRoot(root);
        ctx.ResolveRefs(&templates);
        return root;
    } catch (...) {
        DropRootsFrom(templates, before);
        throw;
    }
}

std::vector<GameObject*> PrefabLoader::LoadSceneFile(Scene& live, Scene& templates, const std::filesystem::path& file) {
    return LoadScene(live, templates, ReadJsonFile(file), file.string());
}

std::vector<GameObject*> PrefabLoader::LoadSceneAsset(Scene& live, Scene& templates, const std::string& scenePath) {
    // The same rule as every other asset path.
    if (!IsConfinedRelativePath(scenePath))
        throw LoadError("scene \"" + scenePath + "\": refused, a scene is a relative path inside the asset folder " +
                        assetRoot_.string());
    return LoadSceneFile(live, templates, assetRoot_ / scenePath);
}

std::vector<GameObject*> PrefabLoader::LoadScene(Scene& live, Scene& templates, const Json& j,
                                                 const std::string& fileLabel) {
    LoadContext ctx(fileLabel);
    // The key is checked before it is used, because operator[] on a const Json must not be given a
    // missing key.
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        ctx.Fail("a scene file needs an \"objects\" array");
    // Build everything as templates first, so that references between the
    // roots resolve and no component wakes before all fields are set.
    std::vector<GameObject*> built;
    const size_t before = templates.rootCount();
    auto cleanup = [&] { DropRootsFrom(templates, before); };
    try {
        ctx.Push("objects");
        const Json& objs = j["objects"];
        for (size_t i = 0; i < objs.size(); ++i) {
            ctx.Push(i);
            built.push_back(BuildObject(templates, objs[i], nullptr, ctx, 0));
            ctx.Pop();
        }
        ctx.Pop();
        // Relative references in a scene file are relative to the scene root.
        ctx.SetRoot(nullptr);
        ctx.ResolveRefs(&templates);
    } catch (...) {
        cleanup();
        throw;
    }
    std::vector<const GameObject*> originals(built.begin(), built.end());
    std::vector<GameObject*> roots = live.InstantiateGroup(originals, nullptr);
    // The templates were only needed for copying, so they are dropped after success as well as
    // after failure.
    cleanup();
    return roots;
}

// A failed load must leave no half-built template behind.
void PrefabLoader::DropRootsFrom(Scene& templates, size_t firstIndex) {
    while (templates.rootCount() > firstIndex) templates.DestroyImmediate(templates.root(templates.rootCount() - 1));
}

namespace {

// Reads one optional field of an object's JSON through its traits, with the
// key on the error path.
template <class V>
bool ReadObjectField(const Json& j, const char* key, V& out, LoadContext& ctx) {
    // False leaves out untouched, which lets callers tell a missing key from one that was given.
    if (!j.contains(key)) return false;
    ctx.Push(key);
    FieldTraits<V>::FromJson(out, j[key], ctx);
    ctx.Pop();
    return true;
}

// Each element of the array at `key`, with its index on the error path.
template <class F>
void ForEachInArray(const Json& j, const char* key, LoadContext& ctx, F&& each) {
    if (!j.contains(key)) return;
    ctx.Push(key);
    const Json& items = j[key];
    if (!items.is_array()) ctx.Fail("expected an array");
    for (size_t i = 0; i < items.size(); ++i) {
        ctx.Push(i);
        each(items[i]);
        ctx.Pop();
    }
    ctx.Pop();
}

}  // namespace

void PrefabLoader::CheckObjectJson(const Json& j, LoadContext& ctx, int depth) {
    // The root has depth 0, so depth 64 still passes and 65 fails. A nested prefab starts again
    // from 0; loops among prefabs are caught in LoadPrefab.
    if (depth > 64) ctx.Fail("objects nested too deeply");
    // With a limit of 3, the fourth object counts as 4 and is refused before it is created.
    if (objectLimit_ != 0 && ++objectsBuilt_ > objectLimit_)
        ctx.Fail("refused, more than " + std::to_string(objectLimit_) + " objects");
    if (!j.is_object()) ctx.Fail("expected an object");
    static const char* kKeys[] = {"name", "tag", "layer", "active", "transform", "components", "children", "prefab"};
    // A misspelt key such as "componets" fails with its own name on the path instead of being
    // silently ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return it.key() == k; }) ==
            std::end(kKeys)) {
            ctx.Push(it.key());
            ctx.Fail("unknown key");
        }
}

GameObject* PrefabLoader::CreateObject(Scene& templates, const Json& j, GameObject* parent, LoadContext& ctx) {
    if (!j.contains("prefab")) {
        std::string name = "GameObject";
        ReadObjectField(j, "name", name, ctx);
        return templates.CreateGameObject(name, parent);
    }
    // A nested prefab: its copy, renamed when the object names itself.
    ctx.Push("prefab");
    if (!j["prefab"].is_string()) ctx.Fail("expected a prefab name");
    std::string prefab = j["prefab"].get<std::string>();
    GameObject* base = nullptr;
    try {
        base = LoadPrefab(templates, prefab);
    } catch (const LoadError& e) {
        // The inner message already names the nested file; failing again through this context adds
        // the place that asked for it.
        ctx.Fail(std::string("nested prefab failed: ") + e.what());
    }
    ctx.Pop();
    // LoadPrefab returns the object as a root of the templates scene; without a parent it stays
    // one.
    if (parent) base->transform()->SetParent(parent->transform(), false);
    std::string name;
    if (ReadObjectField(j, "name", name, ctx)) base->SetName(name);
    return base;
}

// Only keys present in the JSON are applied, so an object based on a prefab keeps the prefab's
// tag, layer and active state unless it overrides them.
void PrefabLoader::ApplyObjectFields(GameObject* g, const Json& j, LoadContext& ctx) {
    std::string tag;
    if (ReadObjectField(j, "tag", tag, ctx)) g->SetTag(tag);
    int32_t layer = 0;
    if (ReadObjectField(j, "layer", layer, ctx)) g->SetLayer(layer);
    bool active = true;
    if (ReadObjectField(j, "active", active, ctx)) g->SetActive(active);
    if (j.contains("transform")) {
        ctx.Push("transform");
        ApplyTransform(g, j["transform"], ctx);
        ctx.Pop();
    }
}

GameObject* PrefabLoader::BuildObject(Scene& templates, const Json& j, GameObject* parent, LoadContext& ctx,
                                      int depth) {
    CheckObjectJson(j, ctx, depth);
    GameObject* g = CreateObject(templates, j, parent, ctx);
    // The transform may be replaced in this step, so it is settled before components and children
    // are attached.
    ApplyObjectFields(g, j, ctx);
    ForEachInArray(j, "components", ctx, [&](const Json& c) { AddComponentFromJson(g, c, ctx); });
    ForEachInArray(j, "children", ctx, [&](const Json& c) { BuildObject(templates, c, g, ctx, depth + 1); });
    return g;
}

void PrefabLoader::ApplyTransform(GameObject* g, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object");
    const TypeInfo* ti = g->transform()->Type();
    if (j.contains("type")) {
        ctx.Push("type");
        if (!j["type"].is_string()) ctx.Fail("expected a type name");
        const TypeInfo* want = TypeRegistry::Find(j["type"].get<std::string>());
        if (!want || !want->isTransform || !want->create) ctx.Fail("unknown transform type");
        ctx.Pop();
        // A transform already of the wanted type is kept, so a nested prefab's values survive
        // where the JSON gives no new ones.
        if (!ti || ti != want) {
            std::unique_ptr<Component> c = want->create();
            g->ReplaceTransform(std::unique_ptr<Transform>(static_cast<Transform*>(c.release())));
            ti = want;
        }
    }
    if (!ti) ctx.Fail("the transform type is not registered");
    LoadFields(*g->transform(), *ti, j, ctx, {"type"});
}

void PrefabLoader::AddComponentFromJson(GameObject* g, const Json& j, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        ctx.Fail("a component needs a \"type\" name");
    std::string type = j["type"].get<std::string>();
    const TypeInfo* ti = TypeRegistry::Find(type);
    if (!ti) {
        ctx.Push("type");
        ctx.Fail("unknown component type '" + type + "'");
    }
    if (ti->isTransform) {
        ctx.Push("type");
        ctx.Fail("a transform goes under \"transform\", not in \"components\"");
    }
    if (!ti->create) ctx.Fail("component type '" + type + "' cannot be created");
    // The component is owned here until AddComponent takes it, so a field error destroys it
    // without touching the object.
    std::unique_ptr<Component> c = ti->create();
    if (j.contains("enabled")) {
        bool en = true;
        ctx.Push("enabled");
        FieldTraits<bool>::FromJson(en, j["enabled"], ctx);
        ctx.Pop();
        c->SetEnabled(en);
    }
    // Fields first, while the component is detached, so it never sees half a state.
    LoadFields(*c, *ti, j, ctx, {"type", "enabled"});
    g->AddComponent(std::move(c));
}

void PrefabLoader::LoadFields(Component& c, const TypeInfo& ti, const Json& j, LoadContext& ctx,
                              std::initializer_list<const char*> skip) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        // Skipped keys were handled by the caller and are not reflected fields.
        if (std::find_if(skip.begin(), skip.end(), [&](const char* s) { return key == s; }) != skip.end()) continue;
        const FieldInfo* f = ti.FindField(key);
        ctx.Push(key);
        if (!f) ctx.Fail("unknown field of " + ti.name);
        f->load(c, it.value(), ctx);
        ctx.Pop();
    }
    // A second pass is needed because the first sees only keys that are present, not required ones
    // left out.
    for (const FieldInfo* f : ti.AllFields())
        if (f->required && !j.contains(f->name)) ctx.Fail("missing required field '" + f->name + "' of " + ti.name);
}

}  // namespace engine
