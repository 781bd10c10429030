// Base of everything that lives in a scene (game objects and components).
// Every object gets a generation-checked id at construction, so handles to it
// can tell when it has gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// {index, generation}; generation 0 means null.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool IsNull() const { return generation == 0; }
    constexpr bool operator==(const ObjectId&) const = default;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }

    // The live object behind an id, or null once it has been destroyed.
    static Object* Resolve(ObjectId id);

    // Number of live objects; tests use it to check that nothing leaks.
    static size_t LiveCount();

private:
    ObjectId id_;
};

}  // namespace engine
