// ResourceManager: loads packaged assets by short name (a fixed folder per
// kind, see GlobalConst), keeps each one in a cache keyed by its full path so
// the resource loader is asked once, loads in the background, and keeps
// preloaded sprite atlases to look sprites up by name.
//
// Asset kinds are the small types below; a missing asset is null plus the
// error line "<path> asset == null pls check the path".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GlobalConst.h"
#include "core/MonoSingleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Sprite.h"

// A scene object template (a screen, a skin's model, an effect), held in the
// engine's template scene; copies are made with Scene::Instantiate.
struct ObjectTemplate {
    engine::Ref<engine::GameObject> root;
};
struct TextAsset {
    std::vector<uint8_t> bytes;
    std::string text() const { return {bytes.begin(), bytes.end()}; }
};
// A texture by its asset path (the renderer uploads it on first draw).
struct TextureAsset {
    std::string path;
    engine::Vector2 pixelSize;
};
struct FontAsset {
    std::string path;
};
struct AnimationClipAsset {
    nlohmann::json data;
};
// Named sprites cut from one texture. File form (Atlas/NAME.json):
//   {"texture": "Atlas/ui.png", "sprites": {"coin": [x, y, w, h], ...}}  (pixels, origin top-left)
struct SpriteAtlas {
    std::string name;
    std::map<std::string, engine::Sprite> sprites;
    const engine::Sprite* GetSprite(const std::string& spriteName) const;
};

class ResourceManager : public MonoSingleton<ResourceManager> {
    CUPDROP_COMPONENT(ResourceManager)
public:
    // Full path -> asset, and the paths loading in the background.
    std::map<std::string, std::pair<std::type_index, std::shared_ptr<void>>> _loadeds;
    std::vector<std::string> _loadings;
    std::vector<std::shared_ptr<SpriteAtlas>> _atlas;

    // The asset of kind T at the full path, or null.
    template <class T>
    std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path));
    }
    // Background load; `endcall` gets the asset (or null) unless a load of the
    // same path is already under way, in which case this request is dropped.
    template <class T>
    void LoadAsync(const std::string& path, std::function<void(std::shared_ptr<T>)> endcall) {
        LoadAsyncErased(typeid(T), path, [endcall = std::move(endcall)](std::shared_ptr<void> a) {
            if (endcall) endcall(std::static_pointer_cast<T>(a));
        });
    }
    void UnloadAsset(const std::string& path);

    std::shared_ptr<ObjectTemplate> LoadUI(const std::string& assetName);
    std::shared_ptr<engine::AudioClip> LoadAudioClip(const std::string& assetName);
    std::shared_ptr<engine::Sprite> LoadSprite(const std::string& assetName);
    std::shared_ptr<TextureAsset> LoadTexture(const std::string& assetName);
    std::shared_ptr<SpriteAtlas> LoadAtlas(const std::string& assetName);
    std::shared_ptr<engine::Sprite> LoadSkin(const std::string& assetName);
    std::shared_ptr<ObjectTemplate> LoadModel(const std::string& assetName);
    std::shared_ptr<TextAsset> LoadBytes(const std::string& assetName);
    std::shared_ptr<ObjectTemplate> LoadEffectObj(const std::string& assetName);
    std::shared_ptr<FontAsset> LoadFont(const std::string& assetName);
    std::shared_ptr<AnimationClipAsset> LoadAnimationClip(const std::string& assetName);

    void PreloadAtlas(const std::string& _AtlasNames);
    void PreloadAtlas(const std::vector<std::string>& _AtlasNames);
    // The first kept atlas's sprite of that name; null without a log.
    const engine::Sprite* LoadSpriteForAtlas(const std::string& assetName) const;

    // How often the resource loader was asked (the cache spares the rest).
    int loaderRequests() const { return loaderRequests_; }

    // The resource loader knows how to read these kinds (done once per loader).
    static void RegisterAssetTypes();

protected:
    void OnAwake() override;

private:
    std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path);
    void LoadAsyncErased(std::type_index type, const std::string& path, std::function<void(std::shared_ptr<void>)> endcall);
    template <class T>
    std::shared_ptr<T> LoadCategory(const char* prefix, const std::string& assetName) {
        std::string path = std::string(prefix) + assetName;
        auto asset = Load<T>(path);
        if (!asset) LogMissing(path);
        return asset;
    }
    static void LogMissing(const std::string& path);

    int loaderRequests_ = 0;
};
