#pragma once
// A kernel holding only the event manager and the calendar manager, set up as the model
// kernel is (one update, then the history cleared), and a listener that keeps the ids of
// the events delivered.

#include "kernel/QNKernel.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTEventManager.h"

#include <memory>
#include <vector>

struct EventLog : CQNEventListener {
    std::vector<std::int32_t> ids;
    std::vector<const void*> objects;
    int OnEvent(CQNEventT<CQNEventEnum>* event) override
    {
        ids.push_back(event->GetID());
        if (auto* calendar = dynamic_cast<CGTEventCalendarMS*>(event))
            objects.push_back(calendar->GetCalendar());
        return 0;
    }
};

struct CalendarKernel {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel;
    EventLog log;

    CalendarKernel()
    {
        kernel = std::make_unique<CQNKernel>(&undo);
        kernel->SetContext(std::make_unique<CQNKernelContext>(kernel.get()));
        kernel->BeginUpdate();
        kernel->SetObjectManager(std::make_unique<CQNObjectManager_RTTITyped>());
        objects().RegisterManagerClass(kGTClassEventManager, &MakeModelObject<CGTEventManager>);
        objects().RegisterManagerClass(kGTClassCalendarManagerMS, &MakeModelObject<CGTCalendarManagerMS>);
        kernel->EndUpdate();
        undo.ClearAll();
        kernel->GetKernelEventManager()->AddListener(&log);
    }
    ~CalendarKernel() { kernel.reset(); }

    CQNObjectManager_RTTITyped& objects() { return *kernel->GetObjectManager(); }
    CGTCalendarManagerMS& calendars()
    {
        return *dynamic_cast<CGTCalendarManagerMS*>(objects().GetManagerObject(kGTClassCalendarManagerMS));
    }
    CGTCalendarMS& standard() { return *calendars().GetFirstCalendar(); }
};
