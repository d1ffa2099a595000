#include "model/GTEventManager.h"

#include "tests/model/CalendarKernel.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

namespace {

// Stand-ins for the objects: events only carry the pointers.
CGTTask* const kTask = reinterpret_cast<CGTTask*>(0x1000);
CGTTask* const kTask2 = reinterpret_cast<CGTTask*>(0x2000);
CGTResource* const kResource = reinterpret_cast<CGTResource*>(0x3000);
CGTAssignment* const kAssignment = reinterpret_cast<CGTAssignment*>(0x4000);
CGTLink* const kLink = reinterpret_cast<CGTLink*>(0x5000);
CGTCalendarMS* const kCalendar = reinterpret_cast<CGTCalendarMS*>(0x6000);
CGTProject* const kProject = reinterpret_cast<CGTProject*>(0x7000);
CGTTreeItem* const kItem = reinterpret_cast<CGTTreeItem*>(0x8000);

struct Case {
    std::unique_ptr<CQNKernelEventBase> event;
    int id;
    int update; // the update class between the event and its family; 0 for none
};

std::vector<Case> AllPostedEvents()
{
    std::vector<Case> c;
    auto add = [&](CQNKernelEventBase* e, int id, int update = 0) {
        c.push_back({std::unique_ptr<CQNKernelEventBase>(e), id, update});
    };
    add(new CGTEventResourceAdd(kResource), 0x10101);
    add(new CGTEventResourceDel(kResource), 0x10102);
    add(new CGTEventResourceUpdate(kResource), 0x10103);
    add(new CGTEventResourceUpdateStdCost(kResource), 0x10104, 0x10103);
    add(new CGTEventResourceUpdateType(kResource), 0x10105, 0x10103);
    add(new CGTEventResourceUpdateCostAccrual(kResource), 0x10106, 0x10103);
    add(new CGTEventAssignmentAdd(kAssignment), 0x10201);
    add(new CGTEventAssignmentDel(kAssignment, kTask, kResource, 0.5), 0x10202);
    add(new CGTEventAssignmentUpdateTask(kAssignment, kTask, kTask2), 0x10204, 0x10203);
    add(new CGTEventAssignmentUpdateResource(kAssignment, kResource, nullptr), 0x10205, 0x10203);
    add(new CGTEventAssignmentUpdateUse(kAssignment, 2.0, 1.0), 0x10206, 0x10203);
    add(new CGTEventAssignmentUpdateManHour(kAssignment, 3.0), 0x10207, 0x10203);
    add(new CGTEventAssignmentUpdateManHourPeriods(kAssignment), 0x10208, 0x10203);
    add(new CGTEventLinkAdd(kLink), 0x10301);
    add(new CGTEventLinkDel(kLink, kTask, kTask2), 0x10302);
    add(new CGTEventLinkUpdateFrom(kLink, kTask, kTask2), 0x10304, 0x10303);
    add(new CGTEventLinkUpdateTo(kLink, kTask, kTask2), 0x10305, 0x10303);
    add(new CGTEventLinkUpdateLag(kLink, 1.0, 2.0), 0x10306, 0x10303);
    add(new CGTEventLinkUpdateType(kLink, 2, 0), 0x10307, 0x10303);
    add(new CGTEventTaskAdd(kTask), 0x10401);
    add(new CGTEventTaskDel(kTask), 0x10402);
    const int taskUpdates[] = {0x10409, 0x10410, 0x10411, 0x10412, 0x10413, 0x10414, 0x10415, 0x10416,
                               0x10417, 0x10418, 0x10419, 0x10420, 0x10421, 0x10422, 0x10423, 0x10424,
                               0x10425, 0x10426, 0x10427, 0x10428, 0x10429, 0x10432};
    CQNKernelEventBase* tasks[] = {
        new CGTEventTaskUpdateName(kTask), new CGTEventTaskUpdateNote(kTask),
        new CGTEventTaskUpdateStartDate(kTask), new CGTEventTaskUpdateFinishDate(kTask),
        new CGTEventTaskUpdateDuration(kTask), new CGTEventTaskUpdateDesignStartDate(kTask),
        new CGTEventTaskUpdateDesignFinishDate(kTask), new CGTEventTaskUpdateDesignDuration(kTask),
        new CGTEventTaskUpdateComplete(kTask), new CGTEventTaskUpdateCost(kTask),
        new CGTEventTaskUpdateBaseCost(kTask), new CGTEventTaskUpdateSetMiletone(kTask),
        new CGTEventTaskUpdateResetMiletone(kTask), new CGTEventTaskUpdateDeadline(kTask),
        new CGTEventTaskUpdateHyperlink(kTask), new CGTEventTaskUpdateDesignEarlyStart(kTask),
        new CGTEventTaskUpdateDesignEarlyFinish(kTask), new CGTEventTaskUpdateDesignLateStart(kTask),
        new CGTEventTaskUpdateDesignLateFinish(kTask), new CGTEventTaskUpdateDesignESEFSlack(kTask),
        new CGTEventTaskUpdateDesignLSLFSlack(kTask), new CGTEventTaskUpdateDesignIsCriticalPath(kTask)};
    for (size_t i = 0; i < std::size(tasks); ++i)
        add(tasks[i], taskUpdates[i], 0x10408);
    add(new CGTEventCalendarMSAdd(kCalendar), 0x10501);
    add(new CGTEventCalendarMSDel(kCalendar), 0x10502);
    add(new CGTEventCalendarMSUpdate(kCalendar), 0x10503);
    add(new CGTEventProjectAdd(kProject), 0x10601);
    add(new CGTEventProjectDel(kProject, 42), 0x10602);
    add(new CGTEventProjectUpdateStartDate(kProject), 0x10604, 0x10603);
    add(new CGTEventProjectUpdateFinishDate(kProject), 0x10605, 0x10603);
    add(new CGTEventProjectUpdateName(kProject), 0x10606, 0x10603);
    add(new CGTEventProjectUpdateAutor(kProject), 0x10607, 0x10603);
    add(new CGTEventProjectUpdateCompany(kProject), 0x10608, 0x10603);
    add(new CGTEventTreeItemAdd(kItem), 0x10701);
    add(new CGTEventTreeItemDel(kItem, kTask, nullptr), 0x10702);
    add(new CGTEventTreeItemChangeParent(kItem, nullptr, kItem), 0x10703);
    add(new CGTEventTreeItemMoveUp(kItem), 0x10704);
    add(new CGTEventTreeItemMoveDown(kItem), 0x10705);
    add(new CGTEventTreeItemShiftLeft(kItem), 0x10706);
    add(new CGTEventTreeItemShiftRight(kItem), 0x10707);
    add(new CGTEventTreeItemChangeTreePos(kItem, 7), 0x10708);
    add(new CGTEventTreeItemLinksForDelTreeItems({1, 2}), 0x10709);
    add(new CGTEventTreeItemLinksForAddTreeItems({3}), 0x10710);
    return c;
}

bool HasHexLetter(int value)
{
    for (; value; value /= 16)
        if (value % 16 > 9)
            return true;
    return false;
}

TEST(ModelEvents, IdsFollowTheFamilyAndCodeRule)
{
    for (const Case& c : AllPostedEvents()) {
        SCOPED_TRACE(c.id);
        const int id = c.event->GetID();
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(id & ~0xFFFF, 0x10000);
        const int family = (id >> 8) & 0xFF;
        EXPECT_GE(family, 1);
        EXPECT_LE(family, 7);
        EXPECT_FALSE(HasHexLetter(id & 0xFF));
        EXPECT_GE(id & 0xFF, 1); // the family code itself is never posted
    }
}

TEST(ModelEvents, KindOfReachesUpToTheFamilyOnly)
{
    for (const Case& c : AllPostedEvents()) {
        SCOPED_TRACE(c.id);
        const int family = c.id & ~0xFF;
        EXPECT_TRUE(c.event->IsKindOf(CQNEventEnum(c.id)));
        EXPECT_TRUE(c.event->IsKindOf(CQNEventEnum(family)));
        if (c.update) {
            EXPECT_TRUE(c.event->IsKindOf(CQNEventEnum(c.update)));
        }
        EXPECT_FALSE(c.event->IsKindOf(CQNEventEnum(1))); // the kernel property event
        // Every other id of the family, and the same code in another family, are not kinds.
        for (int code = 1; code <= 0x32; ++code) {
            const int other = family + code;
            if (other != c.id && other != c.update) {
                EXPECT_FALSE(c.event->IsKindOf(CQNEventEnum(other))) << std::hex << other;
            }
        }
        const int nextFamily = family == 0x10700 ? 0x10100 : family + 0x100;
        EXPECT_FALSE(c.event->IsKindOf(CQNEventEnum(nextFamily + (c.id & 0xFF))));
    }
}

TEST(ModelEvents, ClonesAreOfTheSameKindWithTheSamePayload)
{
    for (const Case& c : AllPostedEvents()) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<CQNKernelEventBase> clone = c.event->Clone();
        ASSERT_NE(clone, nullptr);
        const CQNKernelEventBase& cloned = *clone;
        const CQNKernelEventBase& original = *c.event;
        EXPECT_EQ(typeid(cloned), typeid(original));
        EXPECT_EQ(clone->GetID(), c.event->GetID());
    }
    CGTEventLinkUpdateLag lag(kLink, 1.5, 2.5);
    auto lagClone = lag.Clone();
    auto& l = dynamic_cast<CGTEventLinkUpdateLag&>(*lagClone);
    EXPECT_EQ(l.GetLink(), kLink);
    EXPECT_EQ(l.GetOldLag(), 1.5); // old before new
    EXPECT_EQ(l.GetNewLag(), 2.5);
    CGTEventAssignmentUpdateUse use(kAssignment, 3.0, 4.0);
    EXPECT_EQ(use.GetNewUse(), 3.0); // new before old
    EXPECT_EQ(use.GetOldUse(), 4.0);
    CGTEventProjectDel del(kProject, 17);
    EXPECT_EQ(dynamic_cast<CGTEventProjectDel&>(*del.Clone()).GetProjectID(), 17);
}

TEST(ModelEvents, LinkListCloneOwnsItsOwnList)
{
    auto event = std::make_unique<CGTEventTreeItemLinksForDelTreeItems>(std::vector<std::int32_t>{4, 5, 6});
    auto clone = event->Clone();
    event.reset();
    auto& list = dynamic_cast<CGTEventTreeItemLinksForDelTreeItems&>(*clone);
    EXPECT_EQ(list.GetLinkIDs(), (std::vector<std::int32_t>{4, 5, 6}));
    EXPECT_EQ(list.GetTreeItem(), nullptr);
}

TEST(ModelEvents, FamilyClassesAnswerTheirFamilyOnly)
{
    CGTEventTask task(kTask);
    EXPECT_TRUE(task.IsKindOf(CQNEventEnum(0x10400)));
    EXPECT_FALSE(task.IsKindOf(CQNEventEnum(0x10408)));
    const std::unique_ptr<CQNKernelEventBase> clone = task.Clone();
    const CQNKernelEventBase& cloned = *clone;
    EXPECT_EQ(typeid(cloned), typeid(CGTEventTask));
}

TEST(ModelEvents, PostedEventsReachBothEventManagersWhenTheUpdateCloses)
{
    CalendarKernel k;
    CGTEventManager* events = CGTEventManager::Find(k.kernel.get());
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->GetClassID(), kGTClassEventManager);
    EventLog second;
    k.kernel->GetSecondEventManager()->AddListener(&second);
    {
        CQNUpdateBracket<CQNKernel> update(*k.kernel);
        EXPECT_NE(events->PostTaskUpdateName(kTask), nullptr);
        events->PostLinkUpdateLag(kLink, 1.0, 2.0);
        EXPECT_TRUE(k.log.ids.empty());
    }
    const std::vector<std::int32_t> expected{0x10409, 0x10306};
    EXPECT_EQ(k.log.ids, expected);
    EXPECT_EQ(second.ids, expected);
}

} // namespace
