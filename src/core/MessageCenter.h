// MessageCenter: observers registered by message id, called in order of
// registration. Registering twice (or listing an id twice) means receiving
// each message that many times; there is no duplicate test.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/IObserver.h"
#include "core/Singleton.h"
#include "engine/core/Object.h"

class MessageCenter : public Singleton<MessageCenter> {
public:
    // Starts a new, empty registry; every earlier registration is forgotten.
    void Initialize();

    // Enters the observer under each id it lists, then calls its OnRegister.
    // An observer that lists nothing is left alone.
    void RegisterObserver(IObserver* observer);
    // Takes out the first registration of the observer under each id it lists,
    // then calls its OnRemove (also when nothing was registered).
    void RemoveObserver(IObserver* observer);

    // Calls NotificationHandle on every observer of the id, first to last.
    // An observer that registers or removes others meanwhile changes who comes
    // next, as the list is read again before each call.
    void NotifyObserver(uint32_t msgID, const MessageContent* content);
    void SendNotification(uint32_t msgID, const MessageContent* content);

    // Observers registered for the id, in order (with repeats).
    size_t ObserverCount(uint32_t msgID) const;

private:
    friend class Singleton<MessageCenter>;
    MessageCenter() = default;

    // An observer that is also a scene object is remembered by its id too, so
    // one that was destroyed without removing itself is never called.
    struct Registration {
        IObserver* observer = nullptr;
        engine::ObjectId object;
        bool operator==(const Registration&) const = default;
    };
    using ObserverList = std::vector<Registration>;

    static Registration RegistrationOf(IObserver* observer);
    static bool IsGone(const Registration& r);

    // Lists are shared so a delivery in progress keeps its list even when a
    // callee removes the id's entry or re-initialises the registry.
    std::unordered_map<uint32_t, std::shared_ptr<ObserverList>> _observers;
};
