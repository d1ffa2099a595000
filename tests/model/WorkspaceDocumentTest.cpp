/*
 * Drives a workspace document through saving, opening, importing, undo, printing and view updates,
 * and checks what is left behind. The usual path builds a plan in one workspace, saves it to bytes
 * or a file, loads it into a second workspace and compares either the bytes or the text that
 * Picture() gives. Damage tests edit saved bytes at known offsets, and a refused load must leave
 * neither projects nor changed application settings. Spies stand in for the view side and for the
 * import and export operations; they log their calls as strings, so a test can check the order as
 * well as the fact. Settings are filled in before a workspace is built on them, and logs are
 * cleared just before the step under test.
 */
#include "tests/model/DocumentWorkspace.h"

#include "framework/QNClpBrdFormatManager.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNFile.h"
#include "kernel/QNFileSaver.h"
#include "kernel/QNSerializationManager.h"
#include "model/GTAssignmentManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTCalendarMS.h"
#include "model/GTDocumentProperty.h"
#include "model/GTDskStore.h"
#include "model/GTGanttListManager.h"
#include "model/GTResourceManager.h"
#include "tests/support/NonFiniteOverwrites.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using qn::test::TestApplicationSettings;

// Copies through memcpy, so the offset need not be aligned, and reads in the byte order of the
// machine. There is no bounds check: offset + 4 must not exceed the size of the vector.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Overwrites four existing bytes in place and does not grow the vector, so the same bound on the
// offset holds as for U32At.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t v)
{
    std::memcpy(bytes.data() + offset, &v, 4);
}

// Grows the vector by four zero bytes and lets PutU32 fill them. On an empty vector the size
// becomes 4 and the write goes to offset 0.
void AppendU32(std::vector<std::uint8_t>& bytes, std::uint32_t v)
{
    bytes.resize(bytes.size() + 4);
    PutU32(bytes, bytes.size() - 4, v);
}

// A file that cannot be opened gives an empty vector, not an error. A comparison of two read files
// therefore means something only if one of them is known to have content.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A view item of the native file: writes its id, records what it did, can fail a store.
struct SpyItem : IQNSerializationItem {
    // Keeps a reference to the log of the SpyViews that owns the item, so that SpyViews must stay
    // where it is once its items are registered.
    SpyItem(std::uint32_t id, std::vector<std::string>& log) : id(id), log(log) {}
    std::uint32_t GetItemID() const override { return id; }
    // One method serves both directions. The id goes out as the item's own data, on top of the id
    // that the file holds in front of the item, which is why an id can be found twice in a row in
    // saved bytes.
    void Serialize(CQNArch& archive) override
    {
        log.push_back((archive.IsStoring() ? "store " : "load ") + std::to_string(id));
        if (archive.IsStoring()) {
            // The data is written before the failure is raised, so a failing store breaks off a
            // file that already has content instead of one that was not begun.
            archive.WriteUInt(id);
            if (failStore)
                archive.SetFailure(EQNArchFailure::ShortWrite);
            return;
        }
        std::uint32_t read = 0;
        archive.ReadUInt(read);
        // The failure check comes first so that a read that ran out of bytes keeps its own reason
        // and is not relabelled as a bad value.
        if (!archive.IsFailed() && read != id)
            archive.SetFailure(EQNArchFailure::BadValue);
    }
    std::uint32_t id;
    std::vector<std::string>& log;
    // Can be switched on between two saves, so one test can have a good save followed by a failing
    // one.
    bool failStore = false;
};

// The view side as the document drives it.
struct SpyViews : IGTDocumentViews {
    // Keeps the ids in the order given, unsorted, which lets a test register items out of order
    // and see whether the file sorts them.
    explicit SpyViews(std::vector<std::uint32_t> ids = {}) : itemIds(std::move(ids)) {}
    // The manager gets a reference to the item, so the items are held by unique_ptr: the vector
    // may reallocate as it grows, but the SpyItem objects stay at their addresses.
    void RegisterItems(CGTDocument&, CQNSerializationManager& manager) override
    {
        for (std::uint32_t id : itemIds) {
            items.push_back(std::make_unique<SpyItem>(id, log));
            manager.AddItem(*items.back());
        }
    }
    // The new views share the ids but have a log and items of their own. What a reader does with
    // them leaves no entries in this log, and a failStore set here does not carry over.
    std::unique_ptr<IGTDocumentViews> CreateReaderViews() const override { return std::make_unique<SpyViews>(itemIds); }
    void CancelInplaceEdits() override { log.push_back("cancel edits"); }
    void RebuildAll() override { log.push_back("rebuild all"); }
    void CreateProjectViews(std::int32_t id) override { log.push_back("create " + std::to_string(id)); }
    // Logs the id and reports success without looking whether views were ever created for it.
    bool DropProjectViews(std::int32_t id) override
    {
        log.push_back("drop " + std::to_string(id));
        return true;
    }
    std::vector<std::uint32_t> itemIds;
    std::vector<std::unique_ptr<SpyItem>> items;
    // One log for the view calls and the items' loads and stores, so their order relative to each
    // other can be checked.
    std::vector<std::string> log;
};

// Names for AddChain, which links each task to the next: the round-trip test looks for
// Design>Build and Build>Test.
const std::vector<std::u16string> kChain = {u"Design", u"Build", u"Test"};

// ---- a new workspace ----

TEST(WorkspaceDocument, NewWorkspaceStartsWithProjectOneAndTaskOne)
{
    TestApplicationSettings settings;
    DocumentWorkspace w(settings);
    CGTProject* project = w.doc->CreateFirstProject();
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetName(), u"Project 1");
    ASSERT_EQ(project->GetSummary()->GetChildCount(), 1);
    EXPECT_EQ(project->GetSummary()->GetChild(0)->GetName(), u"Task 1");
    // The starting project and its task belong to the fresh state: making them leaves no step to
    // undo and does not mark the document as modified.
    EXPECT_FALSE(w.doc->HasUndo());
    EXPECT_FALSE(w.doc->IsModified());
}

TEST(WorkspaceDocument, StandardCalendarTakesTheApplicationWeekOnEveryDay)
{
    TestApplicationSettings settings;
    settings.calendar.SetWorkingDay(6, true); // Saturday
    settings.calendar.SetWorkingDay(1, false);
    // Times are fractions of a day: 18/24 = 0.75 and 20/24 is about 0.833, so this is a shift from
    // 18:00 to 20:00.
    ASSERT_FALSE(settings.calendar.AddInterval(18.0 / 24.0, 20.0 / 24.0));
    settings.hoursPerDay = 7;
    // Built after the settings are changed, because the checks below expect the new workspace to
    // have taken them over already.
    DocumentWorkspace w(settings);

    auto& calendars = w.Manager<CGTCalendarManagerMS>(kGTClassCalendarManagerMS);
    IGTCalendarMS* standard = calendars.GetStandardCalendar();
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->GetName(), u"Workspace Calendar");
    for (int day = 0; day < 7; ++day) {
        SCOPED_TRACE(day);
        EXPECT_EQ(standard->IsWeekDayWorking(day), settings.calendar.IsWorkingDay(day));
        // The settings hold one list of intervals for the whole week, while the standard calendar
        // has shifts per day. Each day must carry the full list, also day 1, which was just set to
        // not working.
        ASSERT_EQ(standard->GetWeekDayShiftCount(day), settings.calendar.GetIntervalCount());
        for (int i = 0; i < settings.calendar.GetIntervalCount(); ++i)
            EXPECT_EQ(standard->GetWeekDayShift(day, i), settings.calendar.GetInterval(i));
    }
    // The hours per day end up as a property of the document, so they are read back through its
    // kernel and not from the settings.
    EXPECT_EQ(GTGetPropertyDouble(w.doc->GetKernel(), kGTPropHoursPerDay), 7.0);
    EXPECT_FALSE(w.doc->HasUndo());
}

TEST(WorkspaceDocument, RegistersTheModelClipboardFormats)
{
    // Filling the table is what registers the formats; the lookups below rely on that having
    // happened first.
    const struct {
        std::uint32_t id;
        const char16_t* name;
    } cases[] = {
        {RegisterTaskClipboardFormat(), u"CBF_GT_TASK"},
        {RegisterProjectClipboardFormat(), u"CBF_GT_PROJECT"},
        {RegisterResourceClipboardFormat(), u"CBF_GT_RESOURCE"},
    };
    CQNClpBrdFormatManager* formats = GetClipboardFormatManager();
    for (const auto& c : cases) {
        ASSERT_NE(c.id, 0u);
        const std::vector<std::uint32_t> platform = formats->GetWindowsFormats(c.id);
        ASSERT_EQ(platform.size(), 1u);
        EXPECT_EQ(formats->GetPlatformFormatName(platform[0]), c.name);
    }
    EXPECT_EQ(RegisterTaskClipboardFormat(), cases[0].id); // kept, not registered again
}

// ---- the native file ----

TEST(NativeFile, RoundTripKeepsTasksLinksDatesAndSlacks)
{
    TestApplicationSettings settings;
    DocumentWorkspace a(settings);
    std::vector<IGTTask*> chain = a.AddChain(kChain);
    IGTTask* side = a.projects().GetProjects().GetCurrent()->GetSummaryTask()->InsertChild(-1); // off the critical path
    side->SetName(u"Docs");
    ASSERT_TRUE(a.RunCriticalPath());
    // The tolerance is in days: 1e-9 of a day is less than a tenth of a millisecond, enough for
    // rounding and far below a real overlap of two tasks.
    EXPECT_GE(chain[1]->GetEarlyStart(), chain[0]->GetEarlyFinish() - 1e-9);
    EXPECT_GE(chain[2]->GetEarlyStart(), chain[1]->GetEarlyFinish() - 1e-9);
    // Nothing follows the side task, so it can slip without moving the project finish. The middle
    // task of the chain cannot, hence its slack of zero.
    EXPECT_GT(side->GetFinishSlack(), 0.0);
    EXPECT_NEAR(chain[1]->GetFinishSlack(), 0.0, 1e-9);
    // Taken after the critical-path run, so the comparison after reopening covers computed dates
    // and not just what was typed in.
    const std::string before = a.Picture();
    // Makes sure that the picture shows the links at all; otherwise two pictures without them
    // would match and prove nothing.
    ASSERT_NE(before.find("link Design>Build t2"), std::string::npos) << before;
    ASSERT_NE(before.find("link Build>Test t2"), std::string::npos) << before;

    qn::test::TempDir dir;
    const std::u16string path = (dir / "plan.vnp").u16string();
    ASSERT_TRUE(a.doc->SaveNative(path).ok());

    DocumentWorkspace b(settings);
    const qn::Result<void> opened = b.doc->OpenNative(path);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    EXPECT_EQ(b.Picture(), before);
    // Filling the workspace from a file is not an edit, so the flag must be clear although the
    // content has changed completely.
    EXPECT_FALSE(b.doc->IsModified());
    ASSERT_NE(b.doc->GetPath(), nullptr);
    EXPECT_EQ(std::u16string(b.doc->GetPath()), path);
}

// An open takes the stored early and late dates as the critical path's last run only where a
// run over everything finds them: edits after it leave what a fresh run finds, also after a
// file whose dates were written elsewhere (one moved by a day), and the open itself writes
// nothing.
TEST(NativeFile, EditsAfterAnOpenLeaveWhatAFreshRunFinds)
{
    // The second pass alters one stored date before the save, so the file disagrees with what a
    // run over the whole plan would compute.
    for (const bool movedElsewhere : {false, true}) {
        SCOPED_TRACE(movedElsewhere ? "a stored date moved elsewhere" : "the stored dates as a run left them");
        TestApplicationSettings settings;
        DocumentWorkspace a(settings);
        std::vector<IGTTask*> chain = a.AddChain(kChain);
        IGTTask* summary = a.projects().GetProjects().GetCurrent()->GetSummaryTask();
        IGTTask* side = summary->InsertChild(-1);
        side->SetName(u"Docs");
        side->SetDuration(0.5, GTDurationDays);
        // Enough tasks that an edit of one is recomputed alone, not by a run over everything.
        for (int i = 0; i < 8; ++i)
            summary->InsertChild(-1)->SetDuration(0.25, GTDurationDays);
        if (movedElsewhere) {
            // Straight into the record: nothing hears it, as with a file from another writer.
            CQNUpdateBracket<CQNKernel> update(a.kernel());
            static_cast<CGTTask*>(chain[2])->GetStateT<CGTTaskProp>()->earlyStart += 1.0;
        }
        // No critical-path run stands between the change above and this line, so in the second
        // pass the expected text includes the date that is one day off, and the open has to show
        // it unchanged.
        const std::string stored = a.Picture();
        qn::test::TempDir dir;
        const std::u16string path = (dir / "plan.vnp").u16string();
        ASSERT_TRUE(a.doc->SaveNative(path).ok());

        DocumentWorkspace b(settings);
        ASSERT_TRUE(b.doc->OpenNative(path).ok());
        EXPECT_EQ(b.Picture(), stored);
        // The tasks of b are new objects, so the pointers from a cannot be used and the tasks are
        // looked up by name. An unknown name gives nullptr, which the assertion below catches
        // before an edit uses it.
        const auto named = [&](std::u16string_view name) -> IGTTask* {
            for (IteratorT<IGTTask> it = b.tasks().GetTasks(false); !it.IsEnd(); it.Next())
                if (it.GetCurrent()->GetName() == name)
                    return it.GetCurrent();
            return nullptr;
        };
        IGTTask* docs = named(u"Docs");
        IGTTask* design = named(u"Design");
        IGTTask* test = named(u"Test");
        ASSERT_TRUE(docs && design && test);
        // The edits run in this order on the same workspace and build on each other: the undo is
        // meant for the link added just before it, so moving or removing an entry changes what the
        // others test.
        const struct {
            const char* name;
            std::function<void()> apply;
        } edits[] = {
            // Reaches neither the chain nor the project finish.
            {"the side task shorter", [&] { docs->SetDuration(0.25, GTDurationDays); }},
            {"a link into the side task",
             [&] { b.links().AddLink(design, docs, GTLinkFinishStart, 0.0, GTDurationDays, false); }},
            {"undo of the link", [&] { ASSERT_TRUE(b.doc->Undo()); }},
            {"the last task longer", [&] { test->SetDuration(2.0, GTDurationDays); }},
        };
        for (const auto& edit : edits) {
            SCOPED_TRACE(edit.name);
            edit.apply();
            // What the edit alone left behind. The full run that follows must not change it; a
            // difference would mean that the edit failed to recompute a task it affects.
            const std::string kept = b.Picture();
            ASSERT_TRUE(b.RunCriticalPath());
            EXPECT_EQ(b.Picture(), kept);
        }
    }
}

TEST(NativeFile, SavingALoadedWorkspaceAgainGivesTheSameBytes)
{
    TestApplicationSettings settings;
    DocumentWorkspace a(settings);
    a.AddChain(kChain);
    const std::vector<std::uint8_t> first = a.Save();
    ASSERT_FALSE(first.empty());

    DocumentWorkspace b(settings);
    ASSERT_TRUE(b.Load(first));
    const std::vector<std::uint8_t> second = b.Save();
    DocumentWorkspace c(settings);
    ASSERT_TRUE(c.Load(second));
    // Both sides come from loaded workspaces: b was loaded from the first save, c from b's save.
    // The test thus asks that saving and loading has reached a fixed point.
    EXPECT_EQ(c.Save(), second);
}

TEST(NativeFile, HeaderIsVnprVersionTenWithItemsInIdOrder)
{
    TestApplicationSettings settings;
    // The ids are out of order on purpose, since the file must sort them. Some are below 180 and
    // 210 and some above, so the view items have to be mixed in with the document's own.
    SpyViews views({390, 90, 240, 150, 330, 270, 360, 300});
    DocumentWorkspace w(settings, &views);
    w.AddChain(kChain);
    // Drops what was logged while the plan was built, so that the first entry is the first store
    // of the save.
    views.log.clear();
    const std::vector<std::uint8_t> bytes = w.Save();
    // Sixteen bytes cover the four reads that follow: signature at 0, version at 4, item count at
    // 8 and the id of the first item at 12.
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VNPR");
    EXPECT_EQ(U32At(bytes, 4), 10u);
    // Eight view items plus the five that a file has without views, as the next test shows: 8 + 5
    // = 13.
    EXPECT_EQ(U32At(bytes, 8), 13u);
    EXPECT_EQ(U32At(bytes, 12), 30u); // the object store first
    // 180 and 210 write nothing after their ids; the view items follow them in id order.
    const std::vector<std::string> stored = {"store 240", "store 270", "store 300", "store 330", "store 360",
                                             "store 390"};
    // The last six entries are the view items with ids above 210; 90 and 150 are checked
    // separately at the front.
    std::vector<std::string> tail(views.log.end() - 6, views.log.end());
    EXPECT_EQ(tail, stored);
    EXPECT_EQ(views.log.front(), "store 90");
    EXPECT_EQ(views.log[1], "store 150");
    EXPECT_EQ(U32At(bytes, bytes.size() - 4), 390u);
    EXPECT_EQ(U32At(bytes, bytes.size() - 8), 390u); // the item's id, then its own data
}

TEST(NativeFile, WithoutViewItemsTheFileEndsWithTheEmptyItems180And210)
{
    TestApplicationSettings settings;
    DocumentWorkspace w(settings);
    const std::vector<std::uint8_t> bytes = w.Save();
    EXPECT_EQ(U32At(bytes, 8), 5u);
    // With no data behind either id, 210 takes the last four bytes and 180 the four before them.
    // If one of the two items started to write data, these offsets would no longer fit.
    EXPECT_EQ(U32At(bytes, bytes.size() - 4), 210u);
    EXPECT_EQ(U32At(bytes, bytes.size() - 8), 180u);
}

TEST(NativeFile, TheFrameworkDefaultSignatureIsAccepted)
{
    TestApplicationSettings settings;
    DocumentWorkspace a(settings);
    a.AddChain(kChain);
    std::vector<std::uint8_t> bytes = a.Save();
    // Replaces just the first four bytes. The rest of the file stays the same, so the pictures
    // must match too.
    PutU32(bytes, 0, static_cast<std::uint32_t>(CQNSerializationManager::kDefaultSignature));
    DocumentWorkspace b(settings);
    EXPECT_TRUE(b.Load(bytes));
    EXPECT_EQ(b.Picture(), a.Picture());
}

TEST(NativeFile, OpeningReplacesTheApplicationWeekStartAndWorkingWeek)
{
    TestApplicationSettings writer;
    writer.weekStartOn = 3;
    writer.calendar.SetWorkingDay(6, true);
    ASSERT_FALSE(writer.calendar.AddInterval(6.0 / 24.0, 7.0 / 24.0));
    DocumentWorkspace a(writer);
    const std::vector<std::uint8_t> bytes = a.Save();

    // The reader has settings of its own with the default week, so values equal to the writer's
    // can have come only through the file.
    TestApplicationSettings reader;
    DocumentWorkspace b(reader);
    ASSERT_TRUE(b.Load(bytes));
    EXPECT_EQ(reader.weekStartOn, 3u);
    // Exactly one change is wanted: the week start is applied once for the whole open, not
    // repeatedly while the items are read.
    EXPECT_EQ(reader.weekStartChanges, 1);
    EXPECT_EQ(reader.calendar.GetProp().m_working, writer.calendar.GetProp().m_working);
    EXPECT_EQ(reader.calendar.GetProp().m_intervals, writer.calendar.GetProp().m_intervals);
}

// A damaged file must leave the application as it was and no objects behind, whichever item
// the damage reaches (the settings item reads before later items fail).
TEST(NativeFile, EveryTruncationIsRefusedWithoutTouchingSettingsOrLeavingObjects)
{
    TestApplicationSettings writer;
    // Differs from the value 1 that the reader starts with, so a setting that slipped through
    // would be seen at the end.
    writer.weekStartOn = 4;
    DocumentWorkspace a(writer);
    a.AddChain(kChain);
    const std::vector<std::uint8_t> bytes = a.Save();

    // One settings object serves all the truncated loads. Its change counters add up, so a single
    // load that touched it shows in the checks after the loop.
    TestApplicationSettings reader;
    // Stops one short of the full size, because the complete file is valid. Size 0, an empty
    // input, is included.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        DocumentWorkspace b(reader);
        ASSERT_FALSE(b.Load(bytes, size));
        EXPECT_EQ(b.projects().GetProjectCount(), 0);
        EXPECT_FALSE(b.doc->HasUndo());
    }
    EXPECT_EQ(reader.weekStartChanges, 0);
    EXPECT_EQ(reader.calendarChanges, 0);
    EXPECT_EQ(reader.weekStartOn, 1u);
}

// One number of a saved workspace overwritten with NaN or infinity, as a damaged disk or a
// hand-edited file does it: at every offset the file is refused, or it loads into a workspace
// where an edit and a critical-path run end and leave only finite dates behind.
TEST(NativeFile, ANonFiniteNumberAtAnyOffsetIsRefusedOrSchedulesNormally)
{
    TestApplicationSettings settings;
    DocumentWorkspace a(settings);
    std::vector<IGTTask*> chain = a.AddChain(kChain);
    // A whole day number plus 8/24, that is 8:00 in the morning. It gives the first task an
    // explicit start besides the computed dates.
    chain[0]->SetStart(45292.0 + 8.0 / 24.0);
    // The second link, the worker, the cost and the assignment put further kinds of numbers into
    // the file, so that the overwrites reach more than task dates.
    a.links().AddLink(chain[0], chain[2], GTLinkStartStart, 0.5, GTDurationDays, false);
    auto& resources = a.Manager<CGTResourceManager>(kGTClassResourceManager);
    CGTResource* worker = resources.CreateResource(GTResourceWorker, true);
    worker->SetStandardCost(12.5);
    a.Manager<CGTAssignmentManager>(kGTClassAssignmentManager).AddAssignment(worker, chain[1], 50.0);
    ASSERT_TRUE(a.RunCriticalPath());
    const std::vector<std::uint8_t> bytes = a.Save();
    ASSERT_FALSE(bytes.empty());

    // Every offset whose 8 bytes hold one of the workspace's dates must be refused.
    std::vector<double> dates;
    // Collects the date values to look for in the bytes. Zeros are left out: eight zero bytes
    // occur in places that hold no date, and these would wrongly count as offsets that must be
    // refused.
    for (IteratorT<IGTTask> it = a.tasks().GetTasks(false); !it.IsEnd(); it.Next())
        for (double d : {it.GetCurrent()->GetStart(), it.GetCurrent()->GetDesignStart(),
                         it.GetCurrent()->GetDesignFinish(), it.GetCurrent()->GetLateFinish()})
            if (d != 0.0)
                dates.push_back(d);

    TestApplicationSettings reader;
    std::size_t refused = 0, dateOffsets = 0;
    // Calls back with a damaged copy for each overwrite; isDate says that the place held one of
    // the collected values. The return in the refused branch ends this one case, not the whole
    // walk.
    qn::test::ForEachNonFiniteOverwrite(bytes, dates, [&](const std::vector<std::uint8_t>& damaged, bool isDate) {
        dateOffsets += isDate;
        DocumentWorkspace b(reader);
        if (!b.Load(damaged)) {
            ++refused;
            EXPECT_EQ(b.projects().GetProjectCount(), 0);
            return;
        }
        EXPECT_FALSE(isDate) << "a non-finite date was loaded";
        // The damage may have left a file that loads without tasks, so the edit is made only if
        // there is one to take.
        IteratorT<IGTTask> it = b.tasks().GetTasks(true);
        if (!it.IsEnd()) {
            CQNUpdateBracket<CQNKernel> update(b.kernel());
            // 2/3 of a day is 16 hours. The update closes with the block, so the edit is complete
            // before the critical-path run starts.
            it.GetCurrent()->SetDuration(2.0 / 3.0, GTDurationDays);
        }
        // The result is not checked here: the run may decline, but it has to come to an end and
        // leave finite dates.
        b.RunCriticalPath();
        const std::string picture = b.Picture();
        // A plain text search, so the task names in this plan must not contain "nan" or "inf".
        EXPECT_EQ(picture.find("nan"), std::string::npos) << picture;
        EXPECT_EQ(picture.find("inf"), std::string::npos) << picture;
    });
    // Without at least one date hit, the check on isDate inside the callback would pass without
    // having tested anything.
    EXPECT_GT(dateOffsets, 0u);
    // Refusals must outnumber the date hits, which shows that other numbers of the file are
    // checked as well.
    EXPECT_GT(refused, dateOffsets);
}

// Each setter at an end of the range it accepts, on a linked pair whose second task has a
// worker: what the schedule derives from these must still save into a file that opens.
struct LimitCase {
    const char* name;
    // Gets the linked pair and the assignment of the second task. It runs inside an open update,
    // so it needs no bracket of its own.
    std::function<void(DocumentWorkspace&, IGTTask* first, IGTTask* second, IGTAssignment*)> set;
};

std::vector<LimitCase> SetterLimitCases()
{
    // These are constexpr and used by value, so the lambdas below can name them without capturing.
    // The two dates lie one day beyond the kernel's minimum and maximum day numbers.
    constexpr double kEarliest = kQNMinDayNumber - 1.0;
    constexpr double kLatest = kQNMaxDayNumber + 1.0;
    constexpr double kLongest = kQNMaxDaySpan;
    // The largest finite double: the extreme cases for costs, completion and units stay finite and
    // so differ from the NaN and infinity tests.
    constexpr double kHuge = std::numeric_limits<double>::max();
    using W = DocumentWorkspace;
    using T = IGTTask;
    using A = IGTAssignment;
    return {
        {"longest duration", [](W&, T* t, T*, A*) { t->SetDuration(kLongest, GTDurationDays); }},
        {"longest duration in hours", [](W&, T* t, T*, A*) { t->SetDurationInUnit(kLongest * 24.0, GTDurationHours); }},
        {"longest duration from the earliest start",
         [](W&, T* t, T*, A*) { t->SetStartAndDuration(kEarliest, kLongest, GTDurationDays); }},
        {"longest duration from the latest start",
         [](W&, T* t, T*, A*) { t->SetStartAndDuration(kLatest, kLongest, GTDurationDays); }},
        {"earliest start", [](W&, T* t, T*, A*) { t->SetStart(kEarliest); }},
        {"latest start", [](W&, T* t, T*, A*) { t->SetStart(kLatest); }},
        {"earliest finish", [](W&, T* t, T*, A*) { t->SetFinish(kEarliest); }},
        {"latest finish", [](W&, T* t, T*, A*) { t->SetFinish(kLatest); }},
        {"earliest start to latest finish", [](W&, T* t, T*, A*) { t->SetStartAndFinish(kEarliest, kLatest); }},
        {"deadlines",
         [](W&, T* t, T* u, A*) {
             // The two tasks get deadlines at opposite ends, so one case covers a deadline far
             // before the work and one far after it.
             t->SetHasDeadline(true);
             t->SetDeadline(kEarliest);
             u->SetHasDeadline(true);
             u->SetDeadline(kLatest);
         }},
        {"longest lag", [](W& w, T* t, T*, A*) { w.links().GetLinksFrom(t).GetCurrent()->SetLag(kLongest, GTDurationDays); }},
        {"most negative lag",
         [](W& w, T* t, T*, A*) { w.links().GetLinksFrom(t).GetCurrent()->SetLag(-kLongest, GTDurationDays); }},
        {"costs",
         [](W&, T* t, T* u, A*) {
             t->SetBaseCost(kHuge);
             u->SetBaseCost(-kHuge);
         }},
        {"complete",
         [](W&, T* t, T* u, A*) {
             // Far outside a percentage in both directions. The test does not ask which value the
             // setter keeps, just that the saved file opens again.
             t->SetComplete(kHuge);
             u->SetComplete(-kHuge);
         }},
        {"units", [](W&, T*, T*, A* a) { a->SetUse(kHuge); }},
    };
}

// A project of two linked tasks, the second with a worker, with the case applied to it.
void AddLimitProject(DocumentWorkspace& w, const LimitCase& c)
{
    // The chain provides the link that the lag cases fetch with GetLinksFrom(first); without it
    // they would have no current link to change.
    std::vector<IGTTask*> pair = w.AddChain({u"First", u"Second"});
    CGTResource* worker = w.Manager<CGTResourceManager>(kGTClassResourceManager).CreateResource(GTResourceWorker, true);
    worker->SetStandardCost(12.5);
    IGTAssignment* assignment =
        w.Manager<CGTAssignmentManager>(kGTClassAssignmentManager).AddAssignment(worker, pair[1], 100.0);
    // Opened after the project is complete, so the case's setters fall into one update of their
    // own. It closes when the function returns, which is why callers run the critical path
    // afterwards and not in here.
    CQNUpdateBracket<CQNKernel> update(w.kernel());
    c.set(w, pair[0], pair[1], assignment);
}

TEST(NativeFile, ValuesAtTheLimitsOfEverySetterSaveAndReopen)
{
    for (const LimitCase& c : SetterLimitCases()) {
        SCOPED_TRACE(c.name);
        TestApplicationSettings settings;
        DocumentWorkspace a(settings);
        AddLimitProject(a, c);
        // Scheduling before the save matters: the derived early and late dates may lie further out
        // than the value that was set, and they are what could make the file unreadable.
        ASSERT_TRUE(a.RunCriticalPath());
        const std::vector<std::uint8_t> bytes = a.Save();
        // Separates the two ways to fail: an empty result means the save itself was refused, while
        // a failed Load below means that it wrote something it will not read.
        ASSERT_FALSE(bytes.empty());
        DocumentWorkspace b(settings);
        EXPECT_TRUE(b.Load(bytes)) << a.Picture();
    }
}

TEST(NativeFile, AFailureAfterTheSettingsItemChangesNoSettings)
{
    TestApplicationSettings writer;
    writer.weekStartOn = 5;
    DocumentWorkspace a(writer);
    a.AddChain(kChain);
    std::vector<std::uint8_t> bytes = a.Save();
    // One more item that nothing reads, after every good one.
    PutU32(bytes, 8, U32At(bytes, 8) + 1);
    // With the count raised by one, the reader takes 999 as the id of a further item. By then the
    // good items, the settings among them, have been read, so settings may be applied only once
    // the whole file is accepted.
    AppendU32(bytes, 999);

    TestApplicationSettings reader;
    DocumentWorkspace b(reader);
    EXPECT_FALSE(b.Load(bytes));
    EXPECT_EQ(reader.weekStartChanges, 0);
    EXPECT_EQ(reader.calendarChanges, 0);
    EXPECT_EQ(b.projects().GetProjectCount(), 0);
}

TEST(NativeFile, AFailedOpenReportsWhyAndKeepsNoPath)
{
    TestApplicationSettings settings;
    qn::test::TempDir dir;
    const std::filesystem::path path = dir / "short.vnp";
    {
        std::ofstream out(path, std::ios::binary);
        // A correct signature and nothing more, so the refusal comes from the missing rest and not
        // from a foreign header.
        out << "VNPR";
    }
    DocumentWorkspace w(settings);
    const qn::Result<void> opened = w.doc->OpenNative(path.u16string());
    EXPECT_FALSE(opened.ok());
    EXPECT_FALSE(opened.error().message.empty());
    // The path must stay unset after a failure; otherwise the document would claim to belong to a
    // file it did not read.
    EXPECT_EQ(w.doc->GetPath(), nullptr);
    EXPECT_FALSE(w.doc->OpenNative((dir / "missing.vnp").u16string()).ok());
    // A folder opens for reading on Linux, but is no file to read.
    const qn::Result<void> folder = w.doc->OpenNative(dir.path().u16string());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().message, "The file could not be opened.");
}

// Bytes after the last item would be dropped by the next save: such a file is refused as
// damaged, whatever the tail holds and however large it is.
TEST(NativeFile, AFileWithBytesAfterTheWorkspaceIsRefused)
{
    TestApplicationSettings settings;
    qn::test::TempDir dir;
    const std::filesystem::path path = dir / "plan.vnp";
    {
        DocumentWorkspace a(settings);
        a.AddChain(kChain);
        ASSERT_TRUE(a.doc->SaveNative(path.u16string()).ok());
    }
    // The intact file is kept in memory, because the loop overwrites the one on disk.
    const std::vector<std::uint8_t> good = ReadFile(path);
    struct Case {
        const char* name;
        std::uintmax_t tail;
        bool sparse; // a hole, no bytes written
    };
    const Case cases[] = {{"OneByte", 1, false}, {"MiBOfRandomBytes", 1u << 20, false}, {"SparseGigabyte", 1u << 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Starts over from the intact bytes in each pass, so the tails do not pile up on one
            // another.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(good.data()), std::streamsize(good.size()));
            std::uint32_t seed = 12345;
            for (std::uintmax_t i = 0; !c.sparse && i < c.tail; ++i) {
                // A small generator with a fixed seed: unsigned overflow wraps, so the tail looks
                // random but is the same in each run.
                seed = seed * 1103515245u + 12345u;
                out.put(static_cast<char>(seed >> 24));
            }
        }
        // Extending with resize_file makes the new part read as zeros without writing a gigabyte
        // byte by byte.
        if (c.sparse)
            std::filesystem::resize_file(path, good.size() + c.tail);
        DocumentWorkspace b(settings);
        const qn::Result<void> opened = b.doc->OpenNative(path.u16string());
        ASSERT_FALSE(opened.ok());
        // The message has to name the exact size of the tail, for example "1048576 bytes follow"
        // for the second case. This also shows that the refusal has this cause and no other.
        EXPECT_NE(opened.error().message.find(std::to_string(c.tail) + " bytes follow"), std::string::npos)
            << opened.error().message;
        EXPECT_EQ(b.doc->GetPath(), nullptr);
    }
}

TEST(NativeFile, UndoRightAfterOpeningDoesNothing)
{
    TestApplicationSettings settings;
    DocumentWorkspace a(settings);
    a.AddChain(kChain);
    const std::vector<std::uint8_t> bytes = a.Save();

    DocumentWorkspace b(settings);
    ASSERT_TRUE(b.Load(bytes));
    const std::string loaded = b.Picture();
    EXPECT_FALSE(b.doc->CanUndo());
    // CanUndo is what a command would ask first; Undo itself must refuse as well and leave the
    // plan unchanged.
    EXPECT_FALSE(b.doc->Undo());
    EXPECT_EQ(b.Picture(), loaded);
    // The diagram still has to be laid out for the plan just read, and the refused undo must not
    // clear that mark.
    EXPECT_TRUE(b.doc->IsNetDiagramOutOfDate());
}

TEST(NativeFile, AFailedSaveKeepsTheOldFileAndTheModifiedFlag)
{
    TestApplicationSettings settings;
    // A single view item is enough: it gives the test a place where a later store can be made to
    // fail.
    SpyViews views({240});
    DocumentWorkspace w(settings, &views);
    w.AddChain(kChain);
    qn::test::TempDir dir;
    const std::filesystem::path path = dir / "plan.vnp";
    ASSERT_TRUE(w.doc->SaveNative(path.u16string()).ok());
    EXPECT_FALSE(w.doc->IsModified());
    const std::vector<std::uint8_t> saved = ReadFile(path);

    w.doc->CreateFirstProject();
    // Set by hand, because CreateFirstProject alone leaves the flag clear, and the check below
    // needs a flag that the failed save could wrongly reset.
    w.doc->SetModified(true);
    views.items[0]->failStore = true;
    EXPECT_FALSE(w.doc->SaveNative(path.u16string()).ok());
    EXPECT_TRUE(w.doc->IsModified());
    // The plan has gained a project since the first save, so equal bytes show that the old file
    // was left alone and not rewritten.
    EXPECT_EQ(ReadFile(path), saved);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1); // no temporary left

    // A folder that does not exist: refused, flag kept.
    EXPECT_FALSE(w.doc->SaveNative((dir / "no" / "plan.vnp").u16string()).ok());
    EXPECT_TRUE(w.doc->IsModified());
}

// The written file is read back before it replaces anything: bytes damaged on their way to the
// disk are refused with the reason, and the old file, its backup and the modified flag stay.
TEST(NativeFile, AWrittenFileThatDoesNotReadBackReplacesNothing)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        // A part of the wording expected in the message, so that the three kinds of damage must be
        // told apart.
        const char* reason;
    };
    // The offsets follow the header: 0 holds the signature and 12 the id of the first item.
    // Halving the size keeps the header and loses later content.
    const Case cases[] = {
        {"cut short", [](std::vector<std::uint8_t>& bytes) { bytes.resize(bytes.size() / 2); }, "ends too early"},
        {"foreign header", [](std::vector<std::uint8_t>& bytes) { PutU32(bytes, 0, 0x12345678); }, "not a workspace"},
        {"an item id garbled", [](std::vector<std::uint8_t>& bytes) { PutU32(bytes, 12, 0xFFFFFFF0u); }, "unknown part"},
    };
    TestApplicationSettings settings;
    SpyViews views({240});
    DocumentWorkspace w(settings, &views);
    w.AddChain(kChain);
    qn::test::TempDir dir;
    const std::filesystem::path path = dir / "plan.vnp";
    ASSERT_TRUE(w.doc->SaveNative(path.u16string()).ok());
    w.doc->SetModified(true);
    // The second save is what creates plan.vnp.bak; after a single save the folder holds just the
    // plan. The refused saves below need both files to compare against.
    ASSERT_TRUE(w.doc->SaveNative(path.u16string()).ok());
    const std::vector<std::uint8_t> saved = ReadFile(path);
    const std::vector<std::uint8_t> backup = ReadFile(dir / "plan.vnp.bak");
    EXPECT_EQ(settings.weekStartChanges, 0); // reading back applies nothing to the application

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs on the file just written, before it is read back, which is the moment when damage
        // on the way to the disk would show. It refers to c, so it must not outlive this pass of
        // the loop.
        qn::test::ScopedHook<QNWrittenFileHook> fault(&SetWrittenFileHook, [&c](const std::string& written) {
            std::vector<std::uint8_t> bytes = ReadFile(written);
            c.damage(bytes);
            // Truncating is needed for the short case, since writing fewer bytes over the old
            // content would leave the old end in place. The temporary stream closes at the end of
            // the statement, so the damage is in the file when the hook returns.
            std::ofstream(written, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        });
        w.doc->SetModified(true);
        const qn::Result<void> refused = w.doc->SaveNative(path.u16string());
        ASSERT_FALSE(refused.ok());
        // The message is checked in three parts: the path, the statement that the file does not
        // read back, and the cause that belongs to this damage.
        EXPECT_NE(refused.error().message.find(path.string()), std::string::npos) << refused.error().message;
        EXPECT_NE(refused.error().message.find("does not read back"), std::string::npos) << refused.error().message;
        EXPECT_NE(refused.error().message.find(c.reason), std::string::npos) << refused.error().message;
        EXPECT_TRUE(w.doc->IsModified());
        EXPECT_EQ(ReadFile(path), saved);
        EXPECT_EQ(ReadFile(dir / "plan.vnp.bak"), backup);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2); // no temporary left
    }
    EXPECT_EQ(settings.weekStartChanges, 0);
}

TEST(NativeFile, OldFilesSkipTheGanttListAndDesktopData)
{
    // Items 180 and 210 alone, as a version-9 file carries them.
    CGTGanttListManager ganttList;
    CGTDskStore desktop;
    CQNSerializationManager manager;
    // The manager stands at version 10 while the header built below says 9, so the items must go
    // by the version of the file and not by the manager's.
    manager.SetVersion(10);
    manager.AddItem(ganttList);
    manager.AddItem(desktop);

    std::vector<std::uint8_t> bytes;
    AppendU32(bytes, static_cast<std::uint32_t>(CQNSerializationManager::kDefaultSignature));
    AppendU32(bytes, 9);
    AppendU32(bytes, 2);
    AppendU32(bytes, 180);
    AppendU32(bytes, 1); // one {u32, bool, bool, f64}
    // One record of 4 + 1 + 1 + 8 = 14 bytes. The content can be zero, because the test is about
    // skipping the right number of bytes.
    bytes.insert(bytes.end(), 4 + 1 + 1 + 8, 0);
    AppendU32(bytes, 210);
    // Appends a count, 21 bytes per entry and one closing byte. viewState(1) adds 4 + 21 + 1 = 26
    // bytes, viewState(2) adds 47 and viewState(0) adds 5.
    const auto viewState = [&bytes](std::uint32_t entries) {
        AppendU32(bytes, entries);
        bytes.insert(bytes.end(), entries * (4 + 4 + 4 + 8 + 1) + 1, 0);
    };
    viewState(1);
    viewState(0);
    // A count of two, followed by two view states, one with entries and one without.
    AppendU32(bytes, 2);
    viewState(2);
    viewState(0);

    // Runs up to and including the full size: that one length must load and each shorter one must
    // fail. The same manager is used throughout, so a failed read must not spoil the next.
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
        SCOPED_TRACE(size);
        CQNArch archive(bytes.data(), size, true);
        const bool loaded = manager.Serialize(archive);
        EXPECT_EQ(loaded, size == bytes.size());
        if (loaded) {
            // Nothing may be left over, which proves that the skipped parts were measured exactly
            // and not just passed over far enough.
            EXPECT_EQ(archive.GetBytesLeft(), 0);
        }
    }
}

// ---- import, export and reports through the installed operations ----

// Imports add one project with a task, the XML import also a worker without a calendar (as a
// file that names none brings it); exports and reports only record.
struct RecordingOperations : IGTDocumentOperations {
    GTImportResult ImportOutline(CGTDocument& document, std::u16string_view, int depthMode) override
    {
        log.push_back("outline " + std::to_string(depthMode));
        return AddProject(document);
    }
    GTImportResult ImportMSProjectXML(CGTDocument& document, std::u16string_view) override
    {
        log.push_back("xml");
        // Spans the worker and the project, so both arrive in one update. It closes after
        // AddProject has returned, and the views hear of the new project then.
        CQNUpdateBracket<CQNKernel> update(*document.GetKernel());
        auto* resources = dynamic_cast<CGTResourceManager*>(
            document.GetKernel()->GetObjectManager()->GetManagerObject(kGTClassResourceManager));
        resources->AddResource(GTResourceWorker, false)->SetName(u"Ann");
        return AddProject(document);
    }
    qn::Result<void> ExportOutline(CGTDocument&, std::u16string_view) override
    {
        log.push_back("export outline");
        return {};
    }
    qn::Result<void> ExportMSProjectXML(CGTDocument&, std::u16string_view) override
    {
        log.push_back("export xml");
        return {};
    }
    void ShowReports(CGTDocument&) override { log.push_back("reports"); }
    // Opens no update itself: the XML import calls it inside its own, the outline import without
    // one.
    GTImportResult AddProject(CGTDocument& document)
    {
        auto* projects = dynamic_cast<CGTProjectManager*>(
            document.GetKernel()->GetObjectManager()->GetManagerObject(kGTClassProjectManager));
        CGTProject* project = projects->CreateProject();
        project->GetSummary()->InsertChild(-1);
        return std::string();
    }
    std::vector<std::string> log;
};

TEST(WorkspaceImport, ImportsCannotBeUndoneAndLeaveViewsOfWhatTheyRead)
{
    const struct {
        const char* name;
        std::function<GTImportResult(CGTDocument&)> run;
        // The expected log entry. The import into the workspace reaches the same operation as the
        // plain XML import, so both expect "xml".
        const char* call;
        const char* views; // the last view step: an XML import's new project gets its views
                           // made from the model at the end of the import's update
    } cases[] = {
        {"outline", [](CGTDocument& d) { return d.ImportOutline(u"in.txt", 1); }, "outline 1", "rebuild all"},
        {"xml", [](CGTDocument& d) { return d.ImportMSProjectXML(u"in.xml"); }, "xml", "create "},
        {"xml into workspace", [](CGTDocument& d) { return d.ImportMSProjectXMLToWorkspace(u"in.xml"); }, "xml",
         "create "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestApplicationSettings settings;
        SpyViews views;
        RecordingOperations operations;
        DocumentWorkspace w(settings, &views);
        // Without installed operations the import has to report a failure. It must not add
        // anything either, since the project count below has to be exactly 1.
        EXPECT_FALSE(c.run(*w.doc).ok()); // nothing installed
        w.doc->SetOperations(&operations);
        ASSERT_TRUE(c.run(*w.doc).ok());
        EXPECT_EQ(operations.log, std::vector<std::string>{c.call});
        EXPECT_EQ(w.projects().GetProjectCount(), 1);
        // The import did change the model through the kernel, so an empty undo history means that
        // its steps were dropped.
        EXPECT_FALSE(w.doc->HasUndo());
        EXPECT_TRUE(w.doc->IsNetDiagramOutOfDate());
        ASSERT_FALSE(views.log.empty());
        // rfind with position 0 is a prefix test: "create " matches whatever project id follows
        // it.
        EXPECT_EQ(views.log.back().rfind(c.views, 0), 0u) << views.log.back();
    }
}

TEST(WorkspaceImport, AnImportedWorkspaceSavedAndReopenedSavesTheSameBytes)
{
    // The unary plus turns each lambda into a plain function pointer, which gives the list the
    // single element type it needs.
    for (const auto& run : {+[](CGTDocument& d) { return d.ImportMSProjectXML(u"in.xml"); },
                            +[](CGTDocument& d) { return d.ImportMSProjectXMLToWorkspace(u"in.xml"); }}) {
        TestApplicationSettings settings;
        RecordingOperations operations;
        DocumentWorkspace a(settings);
        a.doc->SetOperations(&operations);
        ASSERT_TRUE(run(*a.doc).ok());
        // The worker has its calendar before the first save, not only after a reopen.
        auto& resources = a.Manager<CGTResourceManager>(kGTClassResourceManager);
        ASSERT_EQ(resources.GetResourceCount(), 1u);
        ASSERT_NE(resources.GetResourceAt(0)->GetCalendar(), nullptr);
        // The import brought no calendar, so this one was made on the way and named after the
        // worker.
        EXPECT_EQ(resources.GetResourceAt(0)->GetCalendar()->GetName(), u"Ann");
        EXPECT_FALSE(a.doc->HasUndo());
        const std::vector<std::uint8_t> first = a.Save();
        ASSERT_FALSE(first.empty());

        DocumentWorkspace b(settings);
        ASSERT_TRUE(b.Load(first));
        // Stricter than the native round trip: the very first save must already equal the one
        // after reopening, so nothing may be left for the open to complete.
        EXPECT_EQ(b.Save(), first);
    }
}

// An import reschedules every task it reads and then gives back the memory of that pass (the
// link index): the edits after it must still follow every link, as on the same plan built in
// one update without the import's finish.
TEST(WorkspaceImport, EditsAfterAnImportGiveWhatTheyGiveOnThePlanBuiltInOneUpdate)
{
    struct ChainImport : RecordingOperations {
        GTImportResult ImportMSProjectXML(CGTDocument& document, std::u16string_view) override
        {
            CQNUpdateBracket<CQNKernel> update(*document.GetKernel());
            // Builds through the workspace pointer and not through the document passed in, so the
            // pointer must be set before the call and belong to the same document.
            chain = workspace->AddChain({u"A", u"B", u"C", u"D"});
            return std::string();
        }
        DocumentWorkspace* workspace = nullptr;
        std::vector<IGTTask*> chain;
    };
    using Edit = std::function<void(DocumentWorkspace&, const std::vector<IGTTask*>&)>;
    const struct {
        const char* name;
        // The indices refer to the chain A, B, C, D: the edits change its start, change a task in
        // the middle and add a second path from A to D.
        Edit edit;
    } cases[] = {
        {"first task longer", [](DocumentWorkspace&, const auto& c) { c[0]->SetDuration(2.0, GTDurationDays); }},
        {"middle task shorter", [](DocumentWorkspace&, const auto& c) { c[2]->SetDuration(0.1, GTDurationDays); }},
        {"link with a lag", [](DocumentWorkspace& w, const auto& c) {
             w.links().AddLink(c[0], c[3], GTLinkFinishStart, 3.0, GTDurationDays, false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestApplicationSettings settings;
        DocumentWorkspace imported(settings);
        ChainImport operations;
        operations.workspace = &imported;
        imported.doc->SetOperations(&operations);
        // Goes through the document, so the finishing steps of an import run after the operation.
        ASSERT_TRUE(imported.doc->ImportMSProjectXML(u"in.xml").ok());
        DocumentWorkspace byHand(settings);
        ChainImport built;
        built.workspace = &byHand;
        // Calls the operation directly and bypasses the document, so the same plan is built
        // without the import's finish.
        ASSERT_TRUE(built.ImportMSProjectXML(*byHand.doc, u"in.xml").ok());
        const std::vector<IGTTask*> handChain = built.chain;
        // The import leaves no undo history, so the plan built by hand must lose its own; then the
        // edit below is the step that Undo takes back on both sides.
        byHand.doc->GetStateUndoManager()->ClearAll();
        const std::string before = byHand.Picture();
        ASSERT_EQ(imported.Picture(), before);

        c.edit(imported, operations.chain);
        c.edit(byHand, handChain);
        // Shows that the edit had an effect; otherwise the equality on the next line would hold
        // even if neither plan had been rescheduled.
        EXPECT_NE(byHand.Picture(), before);
        EXPECT_EQ(imported.Picture(), byHand.Picture());
        // Undo and redo depend on the links in the same way as the edit, so the two plans are
        // compared after each of them.
        ASSERT_TRUE(imported.doc->Undo());
        ASSERT_TRUE(byHand.doc->Undo());
        EXPECT_EQ(imported.Picture(), byHand.Picture());
        ASSERT_TRUE(imported.doc->Redo());
        ASSERT_TRUE(byHand.doc->Redo());
        EXPECT_EQ(imported.Picture(), byHand.Picture());
    }
}

TEST(WorkspaceImport, ExportsAndReportsGoToTheInstalledOperations)
{
    TestApplicationSettings settings;
    RecordingOperations operations;
    DocumentWorkspace w(settings);
    // With nothing installed the export reports failure instead of calling through.
    EXPECT_FALSE(w.doc->ExportOutline(u"out.txt"));
    w.doc->SetOperations(&operations);
    EXPECT_TRUE(w.doc->ExportOutline(u"out.txt"));
    EXPECT_TRUE(w.doc->ExportMSProjectXML(u"out.xml"));
    w.doc->OnReports();
    w.doc->SetPrinting(true);
    w.doc->OnReports(); // refused while printing
    EXPECT_EQ(operations.log, (std::vector<std::string>{"export outline", "export xml", "reports"}));
}

// ---- undo, redo and the views ----

TEST(WorkspaceUndo, UndoIsOfferedOnlyWhileNothingWaitsForRedo)
{
    TestApplicationSettings settings;
    DocumentWorkspace w(settings);
    std::vector<IGTTask*> chain = w.AddChain(kChain);
    chain[0]->SetName(u"First");
    // Two renames make two steps. After one Undo a step is still on the stack, so a refusal from
    // CanUndo comes from the waiting redo and not from an empty history.
    chain[0]->SetName(u"Second");
    EXPECT_TRUE(w.doc->CanUndo());
    EXPECT_FALSE(w.doc->CanRedo());

    ASSERT_TRUE(w.doc->Undo());
    EXPECT_EQ(chain[0]->GetName(), u"First");
    EXPECT_TRUE(w.doc->CanRedo());
    EXPECT_FALSE(w.doc->CanUndo()); // the undo stack still has steps

    ASSERT_TRUE(w.doc->Redo());
    EXPECT_EQ(chain[0]->GetName(), u"Second");
    EXPECT_TRUE(w.doc->CanUndo());

    ASSERT_TRUE(w.doc->Undo());
    chain[0]->SetName(u"Third"); // a new edit clears the redo stack
    EXPECT_TRUE(w.doc->CanUndo());
}

TEST(WorkspaceUndo, PrintingRefusesUndoRedoAndTheGuardedCommands)
{
    TestApplicationSettings settings;
    DocumentWorkspace w(settings);
    std::vector<IGTTask*> chain = w.AddChain(kChain);
    chain[0]->SetName(u"Renamed");
    w.doc->SetPrinting(true);
    EXPECT_FALSE(w.doc->CanUndo());
    EXPECT_FALSE(w.doc->IsEditable());
    // The command refuses by itself, even if a caller skips the check with CanUndo.
    EXPECT_FALSE(w.doc->Undo());
    EXPECT_EQ(chain[0]->GetName(), u"Renamed");
    // Printing is switched off for one Undo, which puts a step on the redo stack for the second
    // half of the test.
    w.doc->SetPrinting(false);
    ASSERT_TRUE(w.doc->Undo());
    w.doc->SetPrinting(true);
    EXPECT_FALSE(w.doc->CanRedo());
    EXPECT_FALSE(w.doc->Redo());
    // The step is still there: HasRedo tells what is stored, CanRedo whether it may be used now.
    EXPECT_TRUE(w.doc->HasRedo());
}

TEST(WorkspaceUndo, OpenEditsAreCancelledBeforeTheStepIsPutBack)
{
    TestApplicationSettings settings;
    SpyViews views;
    DocumentWorkspace w(settings, &views);
    std::vector<IGTTask*> chain = w.AddChain(kChain);
    chain[1]->SetName(u"Renamed");
    // Clears what the setup logged, so the front of the log is the first thing that Undo asks of
    // the views.
    views.log.clear();
    ASSERT_TRUE(w.doc->Undo());
    ASSERT_FALSE(views.log.empty());
    EXPECT_EQ(views.log.front(), "cancel edits");
    EXPECT_TRUE(w.doc->IsModified());
}

TEST(WorkspaceEvents, ProjectViewsFollowAddedAndDeletedProjects)
{
    TestApplicationSettings settings;
    SpyViews views;
    DocumentWorkspace w(settings, &views);
    CGTProject* project = w.doc->CreateFirstProject();
    // Read before the deletion, because the project pointer is not to be used after it while the
    // id is still needed for the check.
    const std::int32_t id = project->GetID();
    // Compares the whole log, so a second create or a full rebuild would fail the test as well.
    EXPECT_EQ(views.log, std::vector<std::string>{"create " + std::to_string(id)});
    EXPECT_EQ(w.doc->GetLastAddedProjectID(), id);
    views.log.clear();
    w.projects().DeleteProject(project);
    EXPECT_EQ(views.log, std::vector<std::string>{"drop " + std::to_string(id)});
}

TEST(WorkspaceEvents, TaskAndLinkChangesMarkTheNetworkDiagramOutOfDate)
{
    TestApplicationSettings settings;
    DocumentWorkspace w(settings);
    std::vector<IGTTask*> chain = w.AddChain({u"A", u"B"});
    // The edits run one after the other on the same plan, and the table states for each whether
    // the diagram depends on it. A note does not show in it, so its entry is false.
    const struct {
        const char* name;
        std::function<void()> edit;
        bool marks;
    } cases[] = {
        {"rename", [&] { chain[0]->SetName(u"A2"); }, true},
        {"duration", [&] { chain[0]->SetDuration(2.0 / 3.0, GTDurationDays); }, true},
        {"link lag", [&] { w.links().GetLinks().GetCurrent()->SetLag(1.0 / 3.0, GTDurationDays); }, true},
        {"note", [&] { chain[0]->SetNote(u"a note"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset in each pass, because a mark left by the edit before would hide an edit that sets
        // none.
        w.doc->SetNetDiagramOutOfDate(false);
        c.edit();
        EXPECT_EQ(w.doc->IsNetDiagramOutOfDate(), c.marks);
    }
}

} // namespace

namespace {

// Writes small real workspaces as the fuzz corpus of the native file when
// VANTREL_WORKSPACE_CORPUS names a folder (tests/data/fuzz/native_workspace); else skipped.
TEST(NativeFile, WritesTheFuzzCorpusWhenAsked)
{
    const char* folder = std::getenv("VANTREL_WORKSPACE_CORPUS");
    if (!folder)
        GTEST_SKIP() << "VANTREL_WORKSPACE_CORPUS not set";
    // Opening a stream does not create folders, so the named folder must exist beforehand.
    const auto write = [folder](const char* name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(std::filesystem::path(folder) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    // Shared by the blocks below. The first two save with the default week; the third changes it,
    // and the last one inherits that change.
    TestApplicationSettings settings;
    {
        DocumentWorkspace w(settings);
        write("empty", w.Save());
        w.doc->CreateFirstProject();
        write("first_project", w.Save());
    }
    {
        DocumentWorkspace w(settings);
        w.AddChain(kChain);
        write("chain_of_three", w.Save());
    }
    {
        // Changed before the workspace is built, so that its calendar takes over the custom week.
        settings.weekStartOn = 0;
        settings.calendar.SetWorkingDay(6, true);
        (void)settings.calendar.AddInterval(18.0 / 24.0, 19.0 / 24.0);
        DocumentWorkspace w(settings);
        std::vector<IGTTask*> a = w.AddChain({u"A", u"B"});
        std::vector<IGTTask*> b = w.AddChain({u"X", u"Y", u"Z"});
        // Links the last task of one chain to the first of the other, across two projects, with a
        // lag of 1/3 day, that is 8 hours.
        w.links().AddLink(a[1], b[0], GTLinkStartStart, 1.0 / 3.0, GTDurationDays, false);
        a[0]->SetName(u"Ä non-ASCII name");
        write("two_projects_custom_week", w.Save());
    }
    {
        // Every setter at its limits, a project per case, scheduled as the program saves it.
        DocumentWorkspace w(settings);
        for (const LimitCase& c : SetterLimitCases())
            AddLimitProject(w, c);
        // One run after all the cases are added, so the saved file holds computed dates for the
        // whole set of projects together.
        w.RunCriticalPath();
        write("setter_limits", w.Save());
    }
}

} // namespace
