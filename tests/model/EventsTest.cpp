/*
 * Checks the ids, kind tests, cloning and delivery of the model's events. AllPostedEvents builds a
 * table of event objects beside hand-written expected ids, and the first three tests walk it, so a
 * new event class gains that coverage by being added there. The later tests build their own events
 * to look at payloads, list ownership and family classes. The last one posts through a real kernel
 * and compares what two listeners logged.
 */
#include "model/GTEventManager.h"

#include "tests/model/CalendarKernel.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

namespace {

// Stand-ins for the objects: events only carry the pointers.
CGTTask* const kTask = reinterpret_cast<CGTTask*>(0x1000);
// The addresses differ from each other so that swapped arguments can be told apart; none of them
// may be dereferenced.
CGTTask* const kTask2 = reinterpret_cast<CGTTask*>(0x2000);
CGTResource* const kResource = reinterpret_cast<CGTResource*>(0x3000);
CGTAssignment* const kAssignment = reinterpret_cast<CGTAssignment*>(0x4000);
CGTLink* const kLink = reinterpret_cast<CGTLink*>(0x5000);
CGTCalendarMS* const kCalendar = reinterpret_cast<CGTCalendarMS*>(0x6000);
CGTProject* const kProject = reinterpret_cast<CGTProject*>(0x7000);
CGTTreeItem* const kItem = reinterpret_cast<CGTTreeItem*>(0x8000);

// The expected numbers are written out separately from the event, so a wrong id in the class
// cannot confirm itself. The unique_ptr makes a case move-only.
struct Case {
    std::unique_ptr<CQNKernelEventBase> event;
    int id;
    int update; // the update class between the event and its family; 0 for none
};

std::vector<Case> AllPostedEvents()
{
    std::vector<Case> c;
    // Takes ownership of the raw pointer. Leaving out the last argument means the event derives
    // straight from its family.
    auto add = [&](CQNKernelEventBase* e, int id, int update = 0) {
        c.push_back({std::unique_ptr<CQNKernelEventBase>(e), id, update});
    };
    add(new CGTEventResourceAdd(kResource), GTEventID(1, 0x01));
    add(new CGTEventResourceDel(kResource), GTEventID(1, 0x02));
    add(new CGTEventResourceUpdate(kResource), GTEventID(1, 0x03));
    // The third argument names the intermediate class: this event has id 0x10104 and must also
    // answer to 0x10103, the general resource update, which is itself posted in the row above the
    // cost one.
    add(new CGTEventResourceUpdateStdCost(kResource), GTEventID(1, 0x04), GTEventID(1, 0x03));
    add(new CGTEventResourceUpdateType(kResource), GTEventID(1, 0x05), GTEventID(1, 0x03));
    add(new CGTEventResourceUpdateCostAccrual(kResource), GTEventID(1, 0x06), GTEventID(1, 0x03));
    add(new CGTEventAssignmentAdd(kAssignment), GTEventID(2, 0x01));
    add(new CGTEventAssignmentDel(kAssignment, kTask, kResource, 0.5), GTEventID(2, 0x02));
    // Here 0x03 appears only as the update class, with no row of its own, unlike the resource
    // family.
    add(new CGTEventAssignmentUpdateTask(kAssignment, kTask, kTask2), GTEventID(2, 0x04), GTEventID(2, 0x03));
    add(new CGTEventAssignmentUpdateResource(kAssignment, kResource, nullptr), GTEventID(2, 0x05), GTEventID(2, 0x03));
    add(new CGTEventAssignmentUpdateUse(kAssignment, 2.0, 1.0), GTEventID(2, 0x06), GTEventID(2, 0x03));
    add(new CGTEventAssignmentUpdateManHour(kAssignment, 3.0), GTEventID(2, 0x07), GTEventID(2, 0x03));
    add(new CGTEventAssignmentUpdateManHourPeriods(kAssignment), GTEventID(2, 0x08), GTEventID(2, 0x03));
    add(new CGTEventLinkAdd(kLink), GTEventID(3, 0x01));
    add(new CGTEventLinkDel(kLink, kTask, kTask2), GTEventID(3, 0x02));
    add(new CGTEventLinkUpdateFrom(kLink, kTask, kTask2), GTEventID(3, 0x04), GTEventID(3, 0x03));
    add(new CGTEventLinkUpdateTo(kLink, kTask, kTask2), GTEventID(3, 0x05), GTEventID(3, 0x03));
    add(new CGTEventLinkUpdateLag(kLink, 1.0, 2.0), GTEventID(3, 0x06), GTEventID(3, 0x03));
    add(new CGTEventLinkUpdateType(kLink, 2, 0), GTEventID(3, 0x07), GTEventID(3, 0x03));
    add(new CGTEventTaskAdd(kTask), GTEventID(4, 0x01));
    add(new CGTEventTaskDel(kTask), GTEventID(4, 0x02));
    // Paired by position with the array below, so both must keep the same order and length: the
    // name update takes 0x09, the note update 0x10 and the critical path update 0x32. The codes
    // skip from 0x09 to 0x10 because hex letters are not used.
    const int taskUpdateCodes[] = {0x09, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
                                   0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x32};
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
    // The update class of the task family has code 0x08, where the other families that have one
    // use 0x03.
    for (size_t i = 0; i < std::size(tasks); ++i)
        add(tasks[i], GTEventID(4, taskUpdateCodes[i]), GTEventID(4, 0x08));
    add(new CGTEventCalendarMSAdd(kCalendar), GTEventID(5, 0x01));
    add(new CGTEventCalendarMSDel(kCalendar), GTEventID(5, 0x02));
    add(new CGTEventCalendarMSUpdate(kCalendar), GTEventID(5, 0x03));
    add(new CGTEventProjectAdd(kProject), GTEventID(6, 0x01));
    add(new CGTEventProjectDel(kProject, 42), GTEventID(6, 0x02));
    add(new CGTEventProjectUpdateStartDate(kProject), GTEventID(6, 0x04), GTEventID(6, 0x03));
    add(new CGTEventProjectUpdateFinishDate(kProject), GTEventID(6, 0x05), GTEventID(6, 0x03));
    add(new CGTEventProjectUpdateName(kProject), GTEventID(6, 0x06), GTEventID(6, 0x03));
    add(new CGTEventProjectUpdateAutor(kProject), GTEventID(6, 0x07), GTEventID(6, 0x03));
    add(new CGTEventProjectUpdateCompany(kProject), GTEventID(6, 0x08), GTEventID(6, 0x03));
    add(new CGTEventTreeItemAdd(kItem), GTEventID(7, 0x01));
    add(new CGTEventTreeItemDel(kItem, kTask, nullptr), GTEventID(7, 0x02));
    add(new CGTEventTreeItemChangeParent(kItem, nullptr, kItem), GTEventID(7, 0x03));
    add(new CGTEventTreeItemMoveUp(kItem), GTEventID(7, 0x04));
    add(new CGTEventTreeItemMoveDown(kItem), GTEventID(7, 0x05));
    add(new CGTEventTreeItemShiftLeft(kItem), GTEventID(7, 0x06));
    add(new CGTEventTreeItemShiftRight(kItem), GTEventID(7, 0x07));
    add(new CGTEventTreeItemChangeTreePos(kItem, 7), GTEventID(7, 0x08));
    add(new CGTEventTreeItemLinksForDelTreeItems({1, 2}), GTEventID(7, 0x09));
    // Follows 0x09 directly, by the same digits-only numbering as the task codes.
    add(new CGTEventTreeItemLinksForAddTreeItems({3}), GTEventID(7, 0x10));
    return c;
}

// Looks at each hex digit from the lowest up. 0x1A leaves 10 on the first step and gives true;
// 0x32 leaves 2, then 3, and gives false, as does zero.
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
        // Adds the id to any failure message, since the loop would otherwise report the same line
        // for every event.
        SCOPED_TRACE(c.id);
        const int id = c.event->GetID();
        EXPECT_EQ(id, c.id);
        // An id is 0x10000 plus the family in the second byte and the code in the lowest. For
        // 0x10409 the high part is 0x10000, the family is 4 and the code is 0x09.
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
        // Clearing the low byte leaves the family id, so 0x10409 gives 0x10400.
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
            // An update of 0 never equals a candidate id, so events without an update class skip
            // only their own id. The sweep stops at 0x32, the highest code in the table, and
            // includes codes that no row uses.
            if (other != c.id && other != c.update) {
                EXPECT_FALSE(c.event->IsKindOf(CQNEventEnum(other))) << std::hex << other;
            }
        }
        // The last family wraps to the first, so the neighbour is always a real family: 0x10700
        // gives 0x10100, while 0x10400 gives 0x10500. This catches a kind test that compares only
        // the low byte.
        const int nextFamily = family == GTEventID(7, 0) ? int(GTEventID(1, 0)) : family + 0x100;
        EXPECT_FALSE(c.event->IsKindOf(CQNEventEnum(nextFamily + (c.id & 0xFF))));
    }
}

TEST(ModelEvents, ClonesAreOfTheSameKindWithTheSamePayload)
{
    for (const Case& c : AllPostedEvents()) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<CQNKernelEventBase> clone = c.event->Clone();
        // Stops the test here on null, because the clone is dereferenced next.
        ASSERT_NE(clone, nullptr);
        // typeid needs a reference to the polymorphic object to give its dynamic type; applied to
        // the pointers it would compare only their declared types. A Clone inherited from a base
        // class would fail this check.
        const CQNKernelEventBase& cloned = *clone;
        const CQNKernelEventBase& original = *c.event;
        EXPECT_EQ(typeid(cloned), typeid(original));
        EXPECT_EQ(clone->GetID(), c.event->GetID());
    }
    // The table loop compares only type and id, so payloads are checked on chosen events. The two
    // lags differ so that an exchange of old and new shows up.
    CGTEventLinkUpdateLag lag(kLink, 1.5, 2.5);
    auto lagClone = lag.Clone();
    // A reference cast throws on a wrong type instead of yielding null.
    auto& l = dynamic_cast<CGTEventLinkUpdateLag&>(*lagClone);
    EXPECT_EQ(l.GetLink(), kLink);
    EXPECT_EQ(l.GetOldLag(), 1.5); // old before new
    EXPECT_EQ(l.GetNewLag(), 2.5);
    CGTEventAssignmentUpdateUse use(kAssignment, 3.0, 4.0);
    EXPECT_EQ(use.GetNewUse(), 3.0); // new before old
    EXPECT_EQ(use.GetOldUse(), 4.0);
    CGTEventProjectDel del(kProject, 17);
    // The temporary clone lives until the end of the full expression, so the id is read while it
    // still exists.
    EXPECT_EQ(dynamic_cast<CGTEventProjectDel&>(*del.Clone()).GetProjectID(), 17);
}

TEST(ModelEvents, LinkListCloneOwnsItsOwnList)
{
    auto event = std::make_unique<CGTEventTreeItemLinksForDelTreeItems>(std::vector<std::int32_t>{4, 5, 6});
    auto clone = event->Clone();
    // The original is destroyed before the clone is read, so the list can only be intact if the
    // clone holds its own copy.
    event.reset();
    auto& list = dynamic_cast<CGTEventTreeItemLinksForDelTreeItems&>(*clone);
    EXPECT_EQ(list.GetLinkIDs(), (std::vector<std::int32_t>{4, 5, 6}));
    // The event is built from link ids alone and reports no tree item.
    EXPECT_EQ(list.GetTreeItem(), nullptr);
}

TEST(ModelEvents, FamilyClassesAnswerTheirFamilyOnly)
{
    CGTEventTask task(kTask);
    EXPECT_TRUE(task.IsKindOf(CGTEventTask::kID));
    // Kinds are answered upward only: an update is a task event, but a plain task event is not an
    // update.
    EXPECT_FALSE(task.IsKindOf(CGTEventTaskUpdate::kID));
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
    // A second listener on the kernel's other event manager, to show that one post is delivered
    // through both.
    k.kernel->GetSecondEventManager()->AddListener(&second);
    {
        CQNUpdateBracket<CQNKernel> update(*k.kernel);
        EXPECT_NE(events->PostTaskUpdateName(kTask), nullptr);
        events->PostLinkUpdateLag(kLink, 1.0, 2.0);
        // Nothing is delivered while the bracket is open; its destructor at the end of the block
        // releases the queued events.
        EXPECT_TRUE(k.log.ids.empty());
    }
    // Comparing whole vectors checks posting order as well as content, and fails on a lost or
    // repeated event.
    const std::vector<std::int32_t> expected{CGTEventTaskUpdateName::kID, CGTEventLinkUpdateLag::kID};
    EXPECT_EQ(k.log.ids, expected);
    EXPECT_EQ(second.ids, expected);
}

} // namespace
