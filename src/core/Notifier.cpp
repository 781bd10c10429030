/*
 * Both methods share one cached pointer; sending fills it when nothing has asked for it before.
 */
#include "core/Notifier.h"

#include "core/MessageCenter.h"

MessageCenter& Notifier::MsgCenter() {
    if (!_msgCenter) _msgCenter = &MessageCenter::Instance();
    return *_msgCenter;
}

void Notifier::SendNotification(uint32_t msgID, const MessageContent* data) { MsgCenter().SendNotification(msgID, data); }
