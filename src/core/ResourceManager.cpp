/*
 * Loads assets by path and type and keeps them in one cache keyed by path. RegisterAssetTypes
 * tells the engine's loader how to build each asset type and fills the table Kinds, through which
 * the erased load methods reach the templated loader by type_index. LoadErased answers at once;
 * LoadAsyncErased marks the path as loading and stores the asset when the loader calls back. The
 * named load methods differ in path constant and type, and preloaded atlases are kept in a
 * separate list for sprite lookup by name.
 */
#include "core/ResourceManager.h"

#include <algorithm>

#include "engine/app/Engine.h"
#include "engine/app/PrefabLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/platform/ResourceLoader.h"

namespace {

using Erased = std::shared_ptr<void>;
// The loader's calls need the type at compile time, while the manager has only a type_index. Each
// entry hides one type behind functions that pass shared_ptr<void>.
struct KindOps {
    std::function<Erased(const std::string&)> load;
    std::function<void(const std::string&, std::function<void(Erased)>)> loadAsync;
    std::function<void(const std::string&)> unload;
};
std::map<std::type_index, KindOps>& Kinds() {
    static std::map<std::type_index, KindOps> kinds;
    return kinds;
}

// Registers the type with the loader and here together, so both know the same types. A
// shared_ptr<void> made from a shared_ptr<T> still destroys the asset as a T.
template <class T>
void AddKind(engine::ResourceLoader::TypeLoader<T> loader, std::vector<std::string> extensions) {
    engine::ResourceLoader::Instance().RegisterType<T>(std::move(loader), std::move(extensions));
    Kinds()[typeid(T)] = KindOps{
        [](const std::string& p) -> Erased { return engine::ResourceLoader::Instance().Load<T>(p); },
        [](const std::string& p, std::function<void(Erased)> done) {
            engine::ResourceLoader::Instance().LoadAsync<T>(p, [done = std::move(done)](std::shared_ptr<T> a) { done(a); });
        },
        [](const std::string& p) { engine::ResourceLoader::Instance().Unload<T>(p); },
    };
}

// The asset path of the file a loader was given: the name asked for plus the
// extension that was found.
std::string FoundPath(const engine::AssetSource& src) {
    std::string p(src.path);
    std::string ext = src.file.extension().string();
    // "hero" found as hero.png becomes "hero.png", while "hero.png" stays as it is. The size test
    // comes first because p.size() - ext.size() would wrap for a shorter name and compare would
    // throw.
    if (!ext.empty() && (p.size() < ext.size() || p.compare(p.size() - ext.size(), ext.size(), ext) != 0)) p += ext;
    return p;
}

nlohmann::json ParseJson(const engine::AssetSource& src) {
    return nlohmann::json::parse(src.bytes.begin(), src.bytes.end());
}

// The prefab is built among the engine's templates and named after the asset path. Having no
// engine throws, whereas a null root from the prefab loader gives null.
std::shared_ptr<ObjectTemplate> BuildTemplate(const engine::AssetSource& src) {
    engine::Engine* eng = engine::Engine::Current();
    if (!eng) throw std::runtime_error(std::string(src.path) + ": no engine to hold the template");
    engine::PrefabLoader loader(src.loader.root());
    std::string label = src.file.string();
    engine::GameObject* root = loader.BuildPrefab(eng->templates(), ParseJson(src), label);
    if (!root) return nullptr;
    root->SetName(std::string(src.path));
    return std::make_shared<ObjectTemplate>(ObjectTemplate{root});
}

std::shared_ptr<engine::Sprite> PictureSprite(const engine::AssetSource& src) {
    auto size = engine::SpriteLibrary::ReadPictureSize(src.file);
    if (!size) throw std::runtime_error(src.file.string() + ": not a picture");
    return std::make_shared<engine::Sprite>(engine::Sprite{FoundPath(src), {0, 0, 1, 1}, *size});
}

std::shared_ptr<SpriteAtlas> ReadAtlas(const engine::AssetSource& src) {
    nlohmann::json j = ParseJson(src);
    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->name = std::string(src.path);
    std::string texture = j.at("texture").get<std::string>();
    auto file = src.loader.Find(texture);
    auto size = file ? engine::SpriteLibrary::ReadPictureSize(*file) : std::nullopt;
    // A zero size is refused here because the rectangles below are divided by it.
    if (!size || size->x <= 0 || size->y <= 0)
        throw std::runtime_error(std::string(src.path) + ": texture " + texture + " is missing or not a picture");
    for (const auto& [name, r] : j.at("sprites").items()) {
        float x = r.at(0), y = r.at(1), w = r.at(2), h = r.at(3);
        // Pixels become shares of the texture: with 512 x 256, the rectangle 128, 64, 64, 32 gives
        // 0.25, 0.25, 0.125, 0.125, and the sprite keeps its 64 x 32 size.
        atlas->sprites[name] = engine::Sprite{texture, {x / size->x, y / size->y, w / size->x, h / size->y}, {w, h}};
    }
    return atlas;
}

}  // namespace

// The pointer leads into this atlas, so it must not be used after the atlas is gone. An unknown
// name gives null.
const engine::Sprite* SpriteAtlas::GetSprite(const std::string& spriteName) const {
    auto it = sprites.find(spriteName);
    return it == sprites.end() ? nullptr : &it->second;
}

void ResourceManager::RegisterAssetTypes() {
    // ObjectTemplate stands for the whole set. Both places are tested because the loader and Kinds
    // keep separate tables and either may lack it.
    if (engine::ResourceLoader::Instance().IsRegistered<ObjectTemplate>() && Kinds().count(typeid(ObjectTemplate))) return;
    // The requested type picks the builder, not the extension: .json serves templates, atlases,
    // text and animation clips.
    AddKind<ObjectTemplate>(BuildTemplate, {".json"});
    AddKind<engine::Sprite>(PictureSprite, {".png", ".jpg"});
    AddKind<TextureAsset>(
        [](const engine::AssetSource& src) {
            auto size = engine::SpriteLibrary::ReadPictureSize(src.file);
            if (!size) throw std::runtime_error(src.file.string() + ": not a picture");
            return std::make_shared<TextureAsset>(TextureAsset{FoundPath(src), *size});
        },
        {".png", ".jpg"});
    AddKind<SpriteAtlas>(ReadAtlas, {".json"});
    AddKind<engine::AudioClip>(
        [](const engine::AssetSource& src) { return std::make_shared<engine::AudioClip>(FoundPath(src)); },
        {".wav", ".ogg"});
    AddKind<TextAsset>(
        [](const engine::AssetSource& src) {
            return std::make_shared<TextAsset>(TextAsset{{src.bytes.begin(), src.bytes.end()}});
        },
        {".bytes", ".txt", ".json"});
    AddKind<FontAsset>([](const engine::AssetSource& src) { return std::make_shared<FontAsset>(FontAsset{FoundPath(src)}); },
                       {".ttf", ".otf", ".ttc"});
    AddKind<AnimationClipAsset>(
        [](const engine::AssetSource& src) { return std::make_shared<AnimationClipAsset>(AnimationClipAsset{ParseJson(src)}); },
        {".json"});
}

void ResourceManager::OnAwake() { RegisterAssetTypes(); }

void ResourceManager::LogMissing(const std::string& path) { spdlog::error("{} asset == null pls check the path", path); }

// While cached, a path belongs to the type it was loaded as: asking for it as another type gives
// null without a log line. Failures aren't stored, so the next request tries the loader again.
std::shared_ptr<void> ResourceManager::LoadErased(std::type_index type, const std::string& path) {
    auto cached = _loadeds.find(path);
    if (cached != _loadeds.end()) return cached->second.first == type ? cached->second.second : nullptr;
    RegisterAssetTypes();
    auto kind = Kinds().find(type);
    if (kind == Kinds().end()) {
        LogMissing(path);
        return nullptr;
    }
    ++loaderRequests_;
    std::shared_ptr<void> asset = kind->second.load(path);
    if (!asset) {
        LogMissing(path);
        return nullptr;
    }
    _loadeds.emplace(path, std::make_pair(type, asset));
    return asset;
}

void ResourceManager::LoadAsyncErased(std::type_index type, const std::string& path,
                                      std::function<void(std::shared_ptr<void>)> endcall) {
    auto cached = _loadeds.find(path);
    if (cached != _loadeds.end()) {
        // A cached asset is delivered before this call returns, a newly loaded one later, so
        // callers must be ready for both.
        if (endcall) endcall(cached->second.first == type ? cached->second.second : nullptr);
        return;
    }
    if (std::find(_loadings.begin(), _loadings.end(), path) != _loadings.end()) return;
    _loadings.push_back(path);
    RegisterAssetTypes();
    auto kind = Kinds().find(type);
    // The loader answers on the main thread, a frame or more later, so the
    // completion runs there; a manager destroyed meanwhile is not called.
    auto finish = [self = engine::Ref<ResourceManager>(this), type, path, endcall](std::shared_ptr<void> asset) {
        ResourceManager* rm = self.Get();
        if (!rm) return;
        // The mark goes before the callback runs, so after a failure the callback can ask for the
        // same path again.
        rm->_loadings.erase(std::remove(rm->_loadings.begin(), rm->_loadings.end(), path), rm->_loadings.end());
        if (!asset) {
            if (endcall) endcall(nullptr);
            LogMissing(path);
            return;
        }
        if (endcall) endcall(asset);
        // The callback may have loaded this path itself, so an existing entry is overwritten.
        rm->_loadeds.insert_or_assign(path, std::make_pair(type, asset));
    };
    if (kind == Kinds().end()) {
        // Called directly with null, so the loading mark set above is taken off here too.
        finish(nullptr);
        return;
    }
    ++loaderRequests_;
    kind->second.loadAsync(path, std::move(finish));
}

// The cached type picks the right unload. Dropping the entry releases only the manager's share:
// holders of the pointer keep the asset, and a preloaded atlas stays in _atlas and is still
// searched.
void ResourceManager::UnloadAsset(const std::string& path) {
    auto it = _loadeds.find(path);
    if (it == _loadeds.end()) return;
    auto kind = Kinds().find(it->second.first);
    if (kind != Kinds().end()) kind->second.unload(path);
    _loadeds.erase(it);
}

std::shared_ptr<ObjectTemplate> ResourceManager::LoadUI(const std::string& n) {
    return LoadCategory<ObjectTemplate>(GlobalConst::PATH_UI, n);
}
std::shared_ptr<engine::AudioClip> ResourceManager::LoadAudioClip(const std::string& n) {
    return LoadCategory<engine::AudioClip>(GlobalConst::PATH_SOUND, n);
}
std::shared_ptr<engine::Sprite> ResourceManager::LoadSprite(const std::string& n) {
    return LoadCategory<engine::Sprite>(GlobalConst::PATH_IMAGE, n);
}
std::shared_ptr<TextureAsset> ResourceManager::LoadTexture(const std::string& n) {
    return LoadCategory<TextureAsset>(GlobalConst::PATH_TEXTURE, n);
}
std::shared_ptr<SpriteAtlas> ResourceManager::LoadAtlas(const std::string& n) {
    return LoadCategory<SpriteAtlas>(GlobalConst::PATH_ATLAS, n);
}
std::shared_ptr<engine::Sprite> ResourceManager::LoadSkin(const std::string& n) {
    return LoadCategory<engine::Sprite>(GlobalConst::PATH_SKINSHOW, n);
}
std::shared_ptr<ObjectTemplate> ResourceManager::LoadModel(const std::string& n) {
    return LoadCategory<ObjectTemplate>(GlobalConst::PATH_SKIN, n);
}
std::shared_ptr<TextAsset> ResourceManager::LoadBytes(const std::string& n) {
    return LoadCategory<TextAsset>(GlobalConst::PATH_CONFIG, n);
}
std::shared_ptr<ObjectTemplate> ResourceManager::LoadEffectObj(const std::string& n) {
    return LoadCategory<ObjectTemplate>(GlobalConst::PATH_EFFECT, n);
}
std::shared_ptr<FontAsset> ResourceManager::LoadFont(const std::string& n) {
    return LoadCategory<FontAsset>(GlobalConst::PATH_FONT, n);
}
std::shared_ptr<AnimationClipAsset> ResourceManager::LoadAnimationClip(const std::string& n) {
    return LoadCategory<AnimationClipAsset>(GlobalConst::PATH_ANIMATOR, n);
}

void ResourceManager::PreloadAtlas(const std::string& name) {
    auto atlas = LoadAtlas(name);
    // Compared by pointer: a cached atlas comes back as the same object, so preloading a name
    // twice adds it once.
    if (atlas && std::find(_atlas.begin(), _atlas.end(), atlas) == _atlas.end()) _atlas.push_back(atlas);
}

void ResourceManager::PreloadAtlas(const std::vector<std::string>& names) {
    for (const auto& n : names) PreloadAtlas(n);
}

// Searches preloaded atlases only and loads nothing. When two hold the same name, the one
// preloaded first wins. The pointer is good while that atlas is alive.
const engine::Sprite* ResourceManager::LoadSpriteForAtlas(const std::string& assetName) const {
    for (const auto& atlas : _atlas)
        if (const engine::Sprite* s = atlas->GetSprite(assetName)) return s;
    return nullptr;
}
