/*
 * Saves model kernels to bytes, loads the bytes into fresh kernels and compares the two, then
 * feeds in damaged and old data to see what a reader accepts. In most tests a source kernel is
 * filled through its managers, Store turns it into a byte vector, and Load reads that into a
 * second kernel built separately. Damage is written into the live source inside a kernel update,
 * so the ordinary Store carries it out and the refusal has to come from Load. The last two tests
 * bypass Store and Load and drive a single object's Serialize through an archive over memory.
 */
#include "tests/model/ModelKernel.h"

#include "kernel/QNKernelProperty.h"
#include "model/GTDefaultCalendar.h"
#include "model/GTOldKernelProp.h"
#include "tests/model/CalendarFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

struct SmallWorkspace : ModelKernel {
    CGTProject* p = nullptr;
    CGTTask *phase = nullptr, *leaf = nullptr, *unnamed = nullptr, *milestone = nullptr;
    SmallWorkspace()
    {
        p = projects().CreateProject();
        // Lives until the constructor returns, so the tasks and settings below form one update
        // that has ended before a test uses the workspace.
        CQNUpdateBracket<CQNKernel> update(*kernel);
        phase = Add(p->GetSummary(), u"Phase");
        leaf = Add(phase, u"Leaf");
        unnamed = Add(phase, u"");
        milestone = Add(p->GetSummary(), u"Done");
        milestone->SetMilestone(true);
        leaf->SetNote(u"a note");
        p->SetAuthor(u"Ann");
        p->SetCompany(u"Acme");
    }
};

TEST(ModelStore, TasksTreesAndProjectsRoundTripWithNamesKept)
{
    SmallWorkspace source;
    const std::vector<std::uint8_t> bytes = source.Store();
    ASSERT_FALSE(bytes.empty());

    ModelKernel target;
    ASSERT_TRUE(target.Load(bytes));
    EXPECT_EQ(target.Outline(), source.Outline());
    // Parentheses hold the row number, braces the children, and a star marks a milestone: "Leaf(2)
    // (3)" is Leaf in row 2 followed by the nameless task in row 3.
    EXPECT_EQ(target.Outline(), "Project1:{Phase(1){Leaf(2) (3)} Done*(4)} ");
    CGTProject* p = target.projects().GetProjectAt(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetAuthor(), u"Ann");
    EXPECT_EQ(p->GetCompany(), u"Acme");
    EXPECT_EQ(target.tasks().GetTaskCount(), source.tasks().GetTaskCount());
    for (std::size_t i = 0; i < target.tasks().GetTaskCount(); ++i) {
        const CGTTask* t = target.tasks().GetTaskAt(i);
        const CGTTask* s = source.tasks().GetTaskAt(i);
        EXPECT_TRUE(t->Fields() == s->Fields()) << i;
        // The item and its task must point at each other again after loading, and both must belong
        // to the target.
        EXPECT_EQ(t->GetItem()->GetObject(), t);
    }
    // Loading made no default names: saving again gives the same bytes.
    EXPECT_EQ(target.Store(), bytes);
}

TEST(ModelStore, HyperlinksAreNotStored)
{
    SmallWorkspace source;
    {
        CQNUpdateBracket<CQNKernel> update(*source.kernel);
        auto* prop = source.leaf->GetStateT<CGTTaskProp>();
        prop->hyperlink = u"https://example.org";
        prop->hyperlinkType = 3;
    }
    ModelKernel target;
    ASSERT_TRUE(target.Load(source.Store()));
    // Index 0 is the summary task and 1 is Phase, so Leaf, added third, is at 2.
    const CGTTask* leaf = target.tasks().GetTaskAt(2);
    EXPECT_EQ(leaf->GetName(), u"Leaf");
    EXPECT_TRUE(leaf->GetHyperlink().empty());
    // The source held 3; -1 is what a new task starts with, so the loaded task shows no trace of
    // the stored one.
    EXPECT_EQ(leaf->GetHyperlinkType(), -1);
}

TEST(ModelStore, DeletedTasksAreNotStored)
{
    SmallWorkspace source;
    source.leaf->Delete();
    ModelKernel target;
    ASSERT_TRUE(target.Load(source.Store()));
    // With Leaf gone the nameless task moves from row 3 to 2 and Done from 4 to 3.
    EXPECT_EQ(target.Outline(), "Project1:{Phase(1){(2)} Done*(3)} ");
}

// Damaged trees: each edit writes records directly, as a damaged file would hold them.
TEST(ModelStore, TreesWhoseLinksDisagreeOrLoopAreRefused)
{
    const struct Case {
        const char* name;
        void (*damage)(SmallWorkspace&);
    } cases[] = {
        {"item listed under two parents",
         [](SmallWorkspace& w) {
             // The root now lists Leaf as well as Phase does, while Leaf's parent link still names
             // Phase.
             w.p->GetTree()->GetRoot()->InsertChildRef(-1, w.leaf->GetItem());
         }},
        {"parent link loops",
         [](SmallWorkspace& w) {
             // Going up from Leaf leads to Phase and back to Leaf, so a climb would never reach
             // the root.
             w.phase->GetItem()->SetParentRef(w.leaf->GetItem());
         }},
        {"child lists its parent",
         [](SmallWorkspace& w) {
             // Going down from Phase leads to Leaf and back to Phase, although Phase's parent link
             // still names the root.
             w.leaf->GetItem()->InsertChildRef(0, w.phase->GetItem());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallWorkspace source;
        {
            CQNUpdateBracket<CQNKernel> update(*source.kernel);
            c.damage(source);
        }
        ModelKernel target;
        EXPECT_FALSE(target.Load(source.Store()));
    }
}

TEST(ModelStore, CalendarsRoundTripWithTheirBases)
{
    ModelKernel source;
    CGTCalendarManagerMS& m = source.calendars();
    CGTCalendarMS* night = m.CreateCalendar();
    CGTCalendarMS* derived = m.CreateCalendar();
    m.SetCalendarName(night, u"Night");
    m.SetWeekDayWorking(night, 0, true);
    // An end of 0 stands for midnight at the close of the day: the shift is read back below as
    // 0.75 to 1.0, that is 18:00 to 24:00.
    m.AddWeekDayShift(night, 0, 0.75, 0);
    m.SetExceptedDay(night, kMonday, true);
    m.SetExceptedDayWorking(night, kMonday, true);
    m.AddExceptedDayShift(night, kMonday, 0.1, 0.2);
    m.SetCalendarBase(derived, night);
    m.SetExceptedDay(m.GetFirstCalendar(), kMonday + 3, true);

    ModelKernel target;
    ASSERT_TRUE(target.Load(source.Store()));
    CGTCalendarManagerMS& t = target.calendars();
    // The kernel's own first calendar plus the two created above, which therefore sit at 1 and 2.
    ASSERT_EQ(t.GetCalendarCount(), 3u);
    CGTCalendarMS* n = t.GetCalendarAt(1);
    CGTCalendarMS* d = t.GetCalendarAt(2);
    EXPECT_EQ(n->GetName(), u"Night");
    EXPECT_EQ(n->GetWeekDayShift(0, 0), (SGTShift{0.75, 1.0}));
    EXPECT_TRUE(n->IsExceptedDayWorking(kMonday));
    // The base must be the target's own Night calendar, so the link has to be rebuilt on loading
    // and not merely copied as a pointer.
    EXPECT_EQ(d->GetBaseCalendar(), n);
    EXPECT_TRUE(d->IsExceptedDay(kMonday)); // from its base
    EXPECT_TRUE(t.GetFirstCalendar()->IsExceptedDay(kMonday + 3));
    // The derived calendar's week days were stored as the effective ones.
    for (int day = 0; day < 7; ++day)
        EXPECT_EQ(d->GetWeekDayShiftCount(day), derived->GetWeekDayShiftCount(day));
}

TEST(ModelStore, CalendarDataTheArithmeticCannotUseIsRefused)
{
    const struct Case {
        const char* name;
        void (*damage)(CGTCalendarMSData&, std::int32_t otherId);
    } cases[] = {
        {"overlapping shifts",
         [](CGTCalendarMSData& d, std::int32_t) { d.m_week[1] = {false, true, {{0.2, 0.5}, {0.4, 0.6}}}; }},
        {"shift beyond the day", [](CGTCalendarMSData& d, std::int32_t) { d.m_week[2] = {false, true, {{0.5, 1.5}}}; }},
        {"reversed shift", [](CGTCalendarMSData& d, std::int32_t) { d.m_exceptedDays[5].shifts = {{0.6, 0.2}}; }},
        {"not finite",
         [](CGTCalendarMSData& d, std::int32_t) {
             // Comparisons such as start >= end are false for NaN, so a check for reversed shifts
             // alone would let this one through.
             d.m_week[3] = {false, true, {{std::numeric_limits<double>::quiet_NaN(), 0.5}}};
         }},
        {"base cycle", [](CGTCalendarMSData& d, std::int32_t other) { d.m_baseCalendar = other; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelKernel source;
        CGTCalendarMS* a = source.calendars().CreateCalendar();
        CGTCalendarMS* b = source.calendars().CreateCalendar();
        // b rests on a from the start; the last case then makes a rest on b, which closes the
        // circle.
        source.calendars().SetCalendarBase(b, a);
        {
            CQNUpdateBracket<CQNKernel> update(*source.kernel);
            c.damage(*a->GetStateT<CGTCalendarMSProp>(), b->GetID());
        }
        // A base cycle is cut, with a soft assertion, where the stored week days are read.
        qn::test::SoftAssertCatcher cycleCut;
        const std::vector<std::uint8_t> bytes = source.Store();
        ModelKernel target;
        EXPECT_FALSE(target.Load(bytes));
    }
}

TEST(DefaultCalendarStore, RoundTripsAndRefusesUnusableIntervals)
{
    CGTDefaultCalendar source;
    source.SetWorkingDay(6, true);
    // False does not mean refused here: the size checked below counts three intervals, the two
    // defaults and this one.
    EXPECT_FALSE(source.AddInterval(18.0 / 24.0, 20.0 / 24.0));
    auto file = CreateQNMemoryFile(0, 256);
    {
        CQNArch out(*file, false);
        source.Serialize(out);
    }
    const std::vector<std::uint8_t> bytes(file->GetBuffer(), file->GetBuffer() + file->Tell());
    // A 4-byte count, 16 bytes for each interval's two doubles and 7 bytes for the week days: 4 +
    // 48 + 7 = 59.
    EXPECT_EQ(bytes.size(), 4u + 3 * 16 + 7);
    CGTDefaultCalendar loaded;
    // Makes the target differ from the source beforehand, so that the week days can match only if
    // loading overwrites them.
    loaded.SetWorkingDay(1, false);
    {
        CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
        loaded.Serialize(in);
        EXPECT_FALSE(in.IsFailed());
    }
    EXPECT_EQ(loaded.GetProp().m_intervals, source.GetProp().m_intervals);
    EXPECT_EQ(loaded.GetProp().m_working, source.GetProp().m_working);

    // Two intervals that overlap: refused, the calendar as it was.
    std::vector<std::uint8_t> bad(4 + 2 * 16 + 7, 0);
    const std::uint32_t count = 2;
    // 0.3 to 0.5 and 0.4 to 0.6: each is in order by itself, but the second starts before the
    // first ends.
    const double values[] = {0.3, 0.5, 0.4, 0.6};
    std::memcpy(bad.data(), &count, 4);
    std::memcpy(bad.data() + 4, values, sizeof values);
    CGTDefaultCalendar kept;
    {
        CQNArch in(static_cast<const void*>(bad.data()), bad.size(), true);
        kept.Serialize(in);
        EXPECT_TRUE(in.IsFailed());
    }
    // Reading must not touch the calendar until the data has been checked, so both default
    // intervals are still there, the first from 8:00 to 12:00.
    EXPECT_EQ(kept.GetIntervalCount(), 2);
    EXPECT_EQ(kept.GetInterval(0), (SGTShift{8.0 / 24.0, 12.0 / 24.0}));
}

TEST(OldUnitSettings, VersionNineFilesSetTheUnitProperties)
{
    ModelKernel k;
    auto* reader = dynamic_cast<CGTOldKernelProp*>(k.objects().GetManagerObject(kGTClassOldKernelProp));
    ASSERT_NE(reader, nullptr);
    std::vector<std::uint8_t> data(1 + 3 * 8);
    data[0] = 1;
    const double values[] = {37.5, 21.0, 7.5}; // per week, per month, per day
    std::memcpy(data.data() + 1, values, sizeof values);
    // Serialize is called directly and not through Load, so the test has to state the file version
    // itself.
    k.objects().SetStoredFormatVersion(9);
    {
        CQNUpdateBracket<CQNKernel> update(*k.kernel);
        CQNArch in(static_cast<const void*>(data.data()), data.size(), true);
        reader->Serialize(in);
        EXPECT_FALSE(in.IsFailed());
    }
    CQNKernelProperty* props = GTGetKernelProperty(k.kernel.get());
    EXPECT_TRUE(props->GetValue(257)->GetBool());
    // The file's order is not the order of the property numbers: 258 takes the third value and 259
    // the first. The property keeps 7.5 as read; only the conversion below drops the half hour.
    EXPECT_DOUBLE_EQ(props->GetValue(258)->ToDouble(), 7.5);
    EXPECT_DOUBLE_EQ(props->GetValue(259)->ToDouble(), 37.5);
    // Hours per day taken as 7.
    EXPECT_DOUBLE_EQ(k.calendars().DaysToUnit(7.0 / 24.0, GTDurationDays), 1.0);
}

} // namespace
