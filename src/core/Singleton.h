// Singleton<T>: base of plain process-wide objects (ConfigManager, MessageCenter,
// UIManager, GachaLogic). The instance is built on first use with T's
// parameterless constructor and kept until the process ends.
#pragma once

#include <memory>

template <class T>
class Singleton {
public:
    // Never null. A T with a private constructor declares `friend class Singleton<T>;`.
    static T& Instance() {
        if (!instance) instance = std::unique_ptr<T>(new T());
        return *instance;
    }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton() = default;
    ~Singleton() = default;

private:
    static inline std::unique_ptr<T> instance;
};
