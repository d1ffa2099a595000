#pragma once
// Records the filter notices a filter manager sends: (code, filter id) in order.

#include "appdata/QNFilter.h"
#include "kernel/QNBroadcaster.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace qn::test {

class FilterNoticeRecorder : public CQNListener {
public:
    bool OnNotify(CQNBroadcaster*, CQNNotification* notification) override
    {
        if (auto* message = dynamic_cast<CQNFilterNotificationMessage*>(notification))
            heard.push_back({message->GetCode(), message->GetFilterID()});
        return false;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> heard;
};

} // namespace qn::test
