// One list of serialised fields per component type. The same list loads a
// component from prefab JSON, copies it on Instantiate (remapping references
// into the copied subtree) and dumps its state for tests and the driver.
//
// A component class declares CUPDROP_COMPONENT(Name) and, in its .cpp file,
//   void Name::Reflect(engine::TypeBuilder<Name>& t) {
//       t.Field("speed", &Name::speed).Field("target", &Name::target);
//   }
// and is registered once with TypeRegistry::Register<Name, BaseName>().
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

using Json = nlohmann::json;

// A loading or saving failure; the message names the file and the place.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Source-to-copy map filled by Instantiate.
struct CopyContext {
    std::unordered_map<const Object*, Object*> map;
    Object* Remap(const Object* src) const {
        auto it = map.find(src);
        return it == map.end() ? const_cast<Object*>(src) : it->second;
    }
};

// State of one prefab or scene load: where we are (for error messages), and the
// references to resolve once the whole tree exists.
class LoadContext {
public:
    LoadContext(std::string file, GameObject* root = nullptr) : file_(std::move(file)), root_(root) {}

    const std::string& file() const { return file_; }
    void SetRoot(GameObject* root) { root_ = root; }
    GameObject* root() const { return root_; }

    void Push(const std::string& key) { path_.push_back(key); }
    void Push(size_t index) { path_.push_back(std::to_string(index)); }
    void Pop() { path_.pop_back(); }
    // "/children/2/components/0/capacity"
    std::string JsonPath() const;
    [[noreturn]] void Fail(const std::string& what) const;

    // Resolves `path` when the tree is complete: relative to the root object
    // ("" or "." is the root itself, "Body/Cup" a descendant), or, starting
    // with "/", a path in the scene being loaded into.
    void DeferRef(std::string path, std::function<bool(GameObject*)> assign);
    void ResolveRefs(Scene* scene);

    // Loads assets named in fields ("sprite/coin"); set by whoever owns the
    // resource loader. Null: asset fields keep their path only.
    std::function<void(const std::string& type, const std::string& path)> onAsset;

private:
    struct Deferred {
        std::string path;
        std::string jsonPath;
        std::function<bool(GameObject*)> assign;
    };
    std::string file_;
    GameObject* root_;
    std::vector<std::string> path_;
    std::vector<Deferred> deferred_;
};

// How values of one type are read, written and copied.
template <class V, class Enable = void>
struct FieldTraits;

#define CUPDROP_DECLARE_FIELD_TRAITS(V)                                 \
    template <>                                                         \
    struct FieldTraits<V> {                                             \
        static Json ToJson(const V& v);                                 \
        static void FromJson(V& v, const Json& j, LoadContext& ctx);    \
        static void Copy(V& dst, const V& src, const CopyContext&) { dst = src; } \
    };

CUPDROP_DECLARE_FIELD_TRAITS(bool)
CUPDROP_DECLARE_FIELD_TRAITS(int32_t)
CUPDROP_DECLARE_FIELD_TRAITS(uint32_t)
CUPDROP_DECLARE_FIELD_TRAITS(int64_t)
CUPDROP_DECLARE_FIELD_TRAITS(float)
CUPDROP_DECLARE_FIELD_TRAITS(double)
CUPDROP_DECLARE_FIELD_TRAITS(std::string)
CUPDROP_DECLARE_FIELD_TRAITS(Vector2)
CUPDROP_DECLARE_FIELD_TRAITS(Vector3)
CUPDROP_DECLARE_FIELD_TRAITS(Vector4)
CUPDROP_DECLARE_FIELD_TRAITS(Quaternion)
CUPDROP_DECLARE_FIELD_TRAITS(Color)

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static Json ToJson(const E& v) { return static_cast<int64_t>(v); }
    static void FromJson(E& v, const Json& j, LoadContext& ctx) {
        int64_t i = 0;
        FieldTraits<int64_t>::FromJson(i, j, ctx);
        v = static_cast<E>(i);
    }
    static void Copy(E& dst, const E& src, const CopyContext&) { dst = src; }
};

template <class V>
struct FieldTraits<std::vector<V>> {
    static Json ToJson(const std::vector<V>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(FieldTraits<V>::ToJson(e));
        return a;
    }
    static void FromJson(std::vector<V>& v, const Json& j, LoadContext& ctx) {
        if (!j.is_array()) ctx.Fail("expected an array");
        // References resolve later into the elements, so size the vector first
        // and never grow it afterwards.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.Push(i);
            FieldTraits<V>::FromJson(v[i], j[i], ctx);
            ctx.Pop();
        }
    }
    static void Copy(std::vector<V>& dst, const std::vector<V>& src, const CopyContext& cc) {
        dst.clear();
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) FieldTraits<V>::Copy(dst[i], src[i], cc);
    }
};

// Shared helpers for reference fields.
Json RefToJson(const Object* target);
void LoadRef(const Json& j, LoadContext& ctx, std::function<bool(GameObject*)> assign);

template <class T>
struct FieldTraits<Ref<T>> {
    static Json ToJson(const Ref<T>& r) { return RefToJson(r.Get()); }
    static void FromJson(Ref<T>& r, const Json& j, LoadContext& ctx) {
        r.Reset();
        LoadRef(j, ctx, [&r](GameObject* g) {
            if constexpr (std::is_same_v<T, GameObject>) {
                r = g;
                return true;
            } else {
                T* c = g->GetComponent<T>();
                r = c;
                return c != nullptr;
            }
        });
    }
    static void Copy(Ref<T>& dst, const Ref<T>& src, const CopyContext& cc) {
        T* s = src.Get();
        dst = s ? static_cast<T*>(cc.Remap(s)) : nullptr;
    }
};

struct FieldInfo {
    std::string name;
    bool required = false;
    std::function<void(Component& dst, const Component& src, const CopyContext&)> copy;
    std::function<Json(const Component&)> dump;
    std::function<void(Component&, const Json&, LoadContext&)> load;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    bool isTransform = false;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;  // this type's own fields

    // Own fields and those of every base, base first.
    std::vector<const FieldInfo*> AllFields() const;
    const FieldInfo* FindField(const std::string& n) const;
    bool IsA(const TypeInfo* other) const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class V, class C>
    TypeBuilder& Field(const char* name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = name;
        f.copy = [member](Component& dst, const Component& src, const CopyContext& cc) {
            FieldTraits<V>::Copy(static_cast<T&>(dst).*member, static_cast<const T&>(src).*member, cc);
        };
        f.dump = [member](const Component& c) { return FieldTraits<V>::ToJson(static_cast<const T&>(c).*member); };
        f.load = [member](Component& c, const Json& j, LoadContext& ctx) {
            FieldTraits<V>::FromJson(static_cast<T&>(c).*member, j, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A property read and written through accessors (the transform's pose, say).
    template <class V>
    TypeBuilder& Property(const char* name, std::function<V(const T&)> get, std::function<void(T&, const V&)> set) {
        FieldInfo f;
        f.name = name;
        f.copy = [get, set](Component& dst, const Component& src, const CopyContext&) {
            set(static_cast<T&>(dst), get(static_cast<const T&>(src)));
        };
        f.dump = [get](const Component& c) { return FieldTraits<V>::ToJson(get(static_cast<const T&>(c))); };
        f.load = [set](Component& c, const Json& j, LoadContext& ctx) {
            V v{};
            FieldTraits<V>::FromJson(v, j, ctx);
            set(static_cast<T&>(c), v);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // Marks the last field as one that prefab JSON must give.
    TypeBuilder& Required() {
        if (!info_.fields.empty()) info_.fields.back().required = true;
        return *this;
    }

private:
    TypeInfo& info_;
};

class TypeRegistry {
public:
    template <class T, class Base = void>
    static const TypeInfo& Register() {
        static_assert(std::is_base_of_v<Component, T>);
        if (const TypeInfo* existing = T::StaticTypeSlot()) return *existing;
        auto info = std::make_unique<TypeInfo>();
        info->name = T::kTypeName;
        if constexpr (!std::is_void_v<Base>) {
            static_assert(std::is_base_of_v<Base, T>);
            info->base = &Register<Base>();
        }
        info->isTransform = std::is_base_of_v<Transform, T>;
        if constexpr (!std::is_abstract_v<T>) info->create = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (requires(TypeBuilder<T>& b) { T::Reflect(b); }) {
            TypeBuilder<T> b(*info);
            T::Reflect(b);
        }
        T::StaticTypeSlot() = info.get();
        return Add(std::move(info));
    }

    static const TypeInfo* Find(const std::string& name);
    static std::vector<const TypeInfo*> All();

private:
    static const TypeInfo& Add(std::unique_ptr<TypeInfo> info);
};

// Reflected fields of a component as a JSON object (for dumps).
Json DumpComponent(const Component& c);
// Every active flag, component and field of an object (children by name).
Json DumpObject(const GameObject& g, bool recursive = false);

// Registers the engine's own core types (Transform).
void RegisterCoreTypes();

}  // namespace engine
