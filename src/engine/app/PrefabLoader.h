// Builds objects from prefab and scene JSON.
//
// An object:
//   { "name": "Cup", "tag": "Untagged", "layer": 0, "active": true,
//     "transform": { "type": "RectTransform", "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1] },
//     "components": [ { "type": "MeshFilter", "enabled": true, "shape": "sphere" } ],
//     "children": [ ... ],
//     "prefab": "prefab/Model/Ball" }     // optional: start from another prefab, then apply the rest
// A scene file: { "objects": [ object, ... ] }.
// Component types are found by name in the TypeRegistry; fields by their
// reflected names. References are paths: relative to the root of the file
// being loaded, or absolute ("/Canvas/Top") within the scene being loaded.
// Errors (unknown type or field, mistyped value, missing required field,
// unresolved reference, nested prefab loop) throw LoadError naming the file
// and the JSON path.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

namespace engine {

class PrefabLoader {
public:
    // Reads the JSON of a nested prefab by name ("prefab/Model/Ball"); the
    // default reads <assetRoot>/<name>.json.
    using Source = std::function<Json(const std::string& name, std::string& fileLabel)>;

    explicit PrefabLoader(std::filesystem::path assetRoot);
    void SetSource(Source source) { source_ = std::move(source); }
    // A prefab that would build more than `limit` objects (nested prefabs
    // included) is refused with a LoadError before it grows further; 0: no limit.
    void SetObjectLimit(size_t limit) { objectLimit_ = limit; }

    // Builds a template in the (non-live) templates scene and returns its root.
    GameObject* LoadPrefab(Scene& templates, const std::string& name);
    GameObject* BuildPrefab(Scene& templates, const Json& j, const std::string& fileLabel);

    // Loads a scene file's objects into a live scene; returns the new roots.
    std::vector<GameObject*> LoadSceneFile(Scene& live, Scene& templates, const std::filesystem::path& file);
    // The same for a scene named by its path under the asset folder
    // ("scenes/main.json"); a path that leaves the folder throws LoadError.
    std::vector<GameObject*> LoadSceneAsset(Scene& live, Scene& templates, const std::string& scenePath);
    std::vector<GameObject*> LoadScene(Scene& live, Scene& templates, const Json& j, const std::string& fileLabel);

    // Reads and parses a JSON file: a regular file of at most kMaxJsonBytes
    // (a device, a pipe or a folder is refused before anything is read).
    static Json ReadJsonFile(const std::filesystem::path& file);
    // The largest packaged file is about 26 KB.
    static constexpr size_t kMaxJsonBytes = 16u << 20;

private:
    // One object of prefab JSON and its subtree, in steps: the keys and limits
    // checked, the object made (or a nested prefab copied), its own fields,
    // then its components and children.
    GameObject* BuildObject(Scene& templates, const Json& j, GameObject* parent, LoadContext& ctx, int depth);
    void CheckObjectJson(const Json& j, LoadContext& ctx, int depth);
    GameObject* CreateObject(Scene& templates, const Json& j, GameObject* parent, LoadContext& ctx);
    void ApplyObjectFields(GameObject* g, const Json& j, LoadContext& ctx);
    void ApplyTransform(GameObject* g, const Json& j, LoadContext& ctx);
    void AddComponentFromJson(GameObject* g, const Json& j, LoadContext& ctx);
    static void DropRootsFrom(Scene& templates, size_t firstIndex);
    static void LoadFields(Component& c, const TypeInfo& ti, const Json& j, LoadContext& ctx,
                           std::initializer_list<const char*> skip);

    std::filesystem::path assetRoot_;
    Source source_;
    std::vector<std::string> nesting_;  // prefab names being built, to catch loops
    size_t objectLimit_ = 0;
    size_t objectsBuilt_ = 0;  // by the outermost LoadPrefab under way
};

}  // namespace engine
