/*
 * Keeps one list of observers per message id and calls them when a message is sent. Registering
 * and removing both ask the observer for its ids, so it must give the same ids both times or
 * entries stay behind. Sending first drops destroyed scene objects, then walks the list, which
 * callees may change.
 */
#include "core/MessageCenter.h"

#include <algorithm>

void MessageCenter::Initialize() { _observers = {}; }

MessageCenter::Registration MessageCenter::RegistrationOf(IObserver* observer) {
    Registration r;
    r.observer = observer;
    if (auto* object = dynamic_cast<engine::Object*>(observer)) r.object = object->Id();
    return r;
}

// An observer that is no engine object has a null id and never counts as gone, so it must remove
// itself before it is destroyed.
bool MessageCenter::IsGone(const Registration& r) {
    return !r.object.IsNull() && !engine::Object::Resolve(r.object);
}

void MessageCenter::RegisterObserver(IObserver* observer) {
    if (!observer) return;
    std::optional<std::vector<uint32_t>> ids = observer->NotificationRegister();
    if (!ids) return;
    Registration r = RegistrationOf(observer);
    for (uint32_t id : *ids) {
        auto& list = _observers[id];
        if (!list) list = std::make_shared<ObserverList>();
        list->push_back(r);
    }
    observer->OnRegister();
}

void MessageCenter::RemoveObserver(IObserver* observer) {
    if (!observer) return;
    std::optional<std::vector<uint32_t>> ids = observer->NotificationRegister();
    if (!ids) return;
    Registration r = RegistrationOf(observer);
    for (uint32_t id : *ids) {
        auto it = _observers.find(id);
        if (it == _observers.end()) continue;
        ObserverList& list = *it->second;
        auto pos = std::find(list.begin(), list.end(), r);
        if (pos != list.end()) list.erase(pos);
        // Registering again under this id then starts a new list, which a delivery in progress
        // does not see.
        if (list.empty()) _observers.erase(it);
    }
    observer->OnRemove();
}

void MessageCenter::NotifyObserver(uint32_t msgID, const MessageContent* content) {
    auto it = _observers.find(msgID);
    if (it == _observers.end()) return;
    std::shared_ptr<ObserverList> list = it->second;
    // Observers destroyed without removing themselves are dropped before the
    // delivery starts, so the order of the others is as registered.
    std::erase_if(*list, [](const Registration& r) { return IsGone(r); });
    if (list->empty()) {
        _observers.erase(it);
        return;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        // Copied by value, as a callee that registers under this id can make the vector
        // reallocate.
        Registration r = (*list)[i];
        if (IsGone(r)) continue;  // destroyed by an earlier observer of this message
        r.observer->NotificationHandle(msgID, content);
    }
}

void MessageCenter::SendNotification(uint32_t msgID, const MessageContent* content) {
    NotifyObserver(msgID, content);
}

size_t MessageCenter::ObserverCount(uint32_t msgID) const {
    auto it = _observers.find(msgID);
    return it == _observers.end() ? 0 : it->second->size();
}
