#pragma once
// Broadcast through the workspace document (CGTDocument is the broadcaster) after the user
// confirmed the workspace properties: the currency and the cost format may have changed, so
// views that show costs redraw them. Code 0 and both arguments 0; listeners tell it from other
// messages by its class record.

#include "kernel/QNNotification.h"

QN_DECLARE_CLASS_RECORD(CGTNotificationDocumentMessage);

class CGTNotificationDocumentMessage : public CQNNotificationMessage {
public:
    QN_RTTI_CLASS(CGTNotificationDocumentMessage)
    static constexpr std::int32_t kPropertiesChanged = 0;

    CGTNotificationDocumentMessage() : CQNNotificationMessage(kPropertiesChanged, 0, 0) {}
};
