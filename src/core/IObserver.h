// IObserver: what the message centre asks of an observer. The screen base
// class implements it.
#pragma once

#include <any>
#include <cstdint>
#include <optional>
#include <vector>

// A message's payload: values of any type, handed to every observer as the
// sender built it. A message may have none (a null pointer).
using MessageContent = std::vector<std::any>;

class IObserver {
public:
    virtual ~IObserver() = default;

    // After the observer has been entered in the message centre.
    virtual void OnRegister() = 0;
    // After it has been taken out.
    virtual void OnRemove() = 0;
    // The message ids it wants; no list means it takes part in nothing.
    virtual std::optional<std::vector<uint32_t>> NotificationRegister() = 0;
    // One message; `content` is the sender's payload, or null. Valid for the call only.
    virtual void NotificationHandle(uint32_t msgID, const MessageContent* content) = 0;
};
