/*
 * Defines the message's class record, tied to that of its base class.
 */
#include "model/GTNotificationDocumentMessage.h"

QN_DEFINE_CLASS_RECORD(CGTNotificationDocumentMessage, &QN_CLASS_RECORD(CQNNotificationMessage));
