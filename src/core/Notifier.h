// Notifier: a small sender that forwards to the message centre.
#pragma once

#include <cstdint>

#include "core/IObserver.h"

class MessageCenter;

class Notifier {
public:
    // Looked up on first use and kept.
    MessageCenter& MsgCenter();
    void SendNotification(uint32_t msgID, const MessageContent* data);

private:
    MessageCenter* _msgCenter = nullptr;  // the process-wide centre; never owned
};
