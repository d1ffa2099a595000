/*
 * Checks how time scales stored in older files reach their projects. Up to version 9, item 90
 * holds a list of stored project ids with a time scale each; the manager reads them, translates
 * the ids through the kernel's remap table and keeps the time scales until another item's
 * after-load step takes them. Its own after-load step then drops the rest. The fixture writes such
 * files by hand, loads them through a real serialization manager and uses TakeOver to look in
 * between the two steps.
 */
#include "appdata/GTTimeScaleManager.h"

#include "appdata/GTProjectData.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNSerializationManager.h"
#include "kernel/QNUpdateBracket.h"
#include "tests/model/ModelKernel.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Stands for the Gantt view manager: its after-load step runs before item 90's.
struct TakeOver : IQNSerializationItem {
    // Runs when loading has read the items and the manager still holds its time scales. Left
    // empty, the item does nothing.
    std::function<void()> afterLoad;
    std::uint32_t GetItemID() const override { return 330; }
    void Serialize(CQNArch&) override {}
    void AfterSerialize(CQNArch& archive) override
    {
        if (archive.IsLoading() && afterLoad)
            afterLoad();
    }
};

struct Entry {
    // The project's id as the file has it, which differs from the id the project gets on loading.
    std::int32_t storedId;
    GTTimeScaleUnits minor;
    std::int32_t minorUnitOverride = -1; // a damaged unit when 0 or more
};

struct TimeScaleManagerFixture : ::testing::Test {
    ModelKernel k;
    CGTTimeScaleManager manager{*k.kernel};
    TakeOver takeOver;
    CQNSerializationManager serialization;

    TimeScaleManagerFixture()
    {
        serialization.SetVersion(10);
        serialization.AddItem(manager);
        serialization.AddItem(takeOver);
    }

    // A file of the given version holding item 90 (with the entries up to version 9) and an
    // empty item 330.
    static std::vector<std::uint8_t> File(std::uint32_t version, const std::vector<Entry>& entries)
    {
        // Layout: signature, version, item count (2), then each item led by its id. The values are
        // four bytes each, so the entry count of item 90 starts at byte 16.
        std::unique_ptr<CQNMemoryFile> file = CreateQNMemoryFile(1024, 1024);
        CQNArch out(*file, false);
        out.WriteInt(CQNSerializationManager::kDefaultSignature);
        out.WriteUInt(version);
        out.WriteUInt(2);
        out.WriteUInt(CGTTimeScaleManager::kItemID);
        if (version <= 9) {
            out.WriteInt(static_cast<std::int32_t>(entries.size()));
            for (const Entry& e : entries) {
                out.WriteInt(e.storedId);
                CGTTimeScale ts;
                ts.SetMinorUnit(e.minor);
                // The scale is worked out while the unit is still valid. The override goes in
                // afterwards, so the record is damaged in its unit alone.
                ts.UpdateScale();
                if (e.minorUnitOverride >= 0)
                    ts.SetMinorUnit(static_cast<GTTimeScaleUnits>(e.minorUnitOverride));
                ts.Serialize(out);
            }
        }
        out.WriteUInt(330);
        out.Flush();
        // Copies only the bytes written; the buffer itself may be larger.
        return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + out.Tell());
    }

    bool Load(const std::vector<std::uint8_t>& bytes)
    {
        CQNUpdateBracket<CQNKernel> update(*k.kernel);
        CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
        // Both checks are needed to accept a file: the manager's result and the archive's own
        // failure flag. If either fails, the kernel update is cancelled.
        const bool ok = serialization.Serialize(in) && !in.IsFailed();
        if (!ok)
            update.Cancel();
        return ok;
    }

    // Projects as the kernel item would have re-created them: stored id -> new object.
    std::int32_t AddProject(std::int32_t storedId)
    {
        CGTProject* project = k.projects().CreateProject();
        // Without this mapping the manager could not connect a stored id with a project.
        k.objects().GetIDRemap().insert(storedId, project->GetID());
        return project->GetID();
    }
};

TEST_F(TimeScaleManagerFixture, OldFilesGiveEachProjectItsTimeScaleUntilTakenOver)
{
    const std::int32_t first = AddProject(7);
    const std::int32_t second = AddProject(9);
    CGTTimeScale* seen = nullptr;
    GTTimeScaleUnits seenUnit = GTTimeScaleYear;
    std::unique_ptr<CGTTimeScale> taken;
    takeOver.afterLoad = [&] {
        seen = manager.GetTimeScale(first);
        if (seen)
            seenUnit = seen->GetMinorUnit();
        // Taking hands over ownership, so this time scale outlives the cleanup that follows, while
        // the one for first was only looked at.
        taken = manager.TakeTimeScale(second);
        EXPECT_EQ(manager.GetTimeScale(7), nullptr) << "looked up by the project's new id only";
    };
    // The entry with id 4 has no project, and the load must succeed all the same.
    ASSERT_TRUE(Load(File(9, {{7, GTTimeScaleHour}, {9, GTTimeScaleMonth}, {4, GTTimeScaleDay}})));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seenUnit, GTTimeScaleHour);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetMinorUnit(), GTTimeScaleMonth);
    // A month step counts as 31 days.
    EXPECT_DOUBLE_EQ(taken->GetStepsPerDay(), 1.0 / 31);
    EXPECT_TRUE(k.undo.IsTracked(taken.get())) << "made with the kernel's undo manager";
    // The after-load step dropped what nobody took.
    EXPECT_EQ(manager.GetTimeScale(first), nullptr);
    EXPECT_EQ(manager.GetTimeScale(second), nullptr);
}

TEST_F(TimeScaleManagerFixture, ProjectRowsTakeOverTheTimeScalesOfOldFiles)
{
    // Loaded projects have no rows yet: the model hears of them only after every item has read.
    const std::int32_t hours = AddProject(7);
    const std::int32_t months = AddProject(9);
    const std::int32_t none = AddProject(11);
    // Here the project rows do the taking over; takeOver has no callback in this test.
    CGTProjectDataManager& rows = RegisterProjectRows(*k.kernel, serialization);
    ASSERT_TRUE(Load(File(9, {{7, GTTimeScaleHour}, {9, GTTimeScaleMonth}})));

    const struct {
        std::int32_t project;
        GTTimeScaleUnits minor;
    } cases[] = {{hours, GTTimeScaleHour}, {months, GTTimeScaleMonth}, {none, GTTimeScaleDay}};
    // Project 11 has no entry in the file and so keeps the default day unit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.project);
        auto* project = dynamic_cast<IGTProject*>(k.objects().FindObject(c.project));
        ASSERT_NE(project, nullptr);
        const CGTProjectAttrib* attributes = rows.GetProjectAttrib(project);
        ASSERT_NE(attributes, nullptr);
        EXPECT_EQ(attributes->GetTimeScale().GetMinorUnit(), c.minor);
        EXPECT_TRUE(k.undo.IsTracked(&attributes->GetTimeScale())) << "the undo manager owns it";
        EXPECT_EQ(manager.GetTimeScale(c.project), nullptr);
    }
}

TEST_F(TimeScaleManagerFixture, NewerFilesCarryNothingHere)
{
    const std::int32_t project = AddProject(7);
    // Shows that the callback ran; otherwise the check inside it could be skipped unnoticed.
    bool asked = false;
    takeOver.afterLoad = [&] {
        asked = true;
        EXPECT_EQ(manager.GetTimeScale(project), nullptr);
    };
    ASSERT_TRUE(Load(File(10, {})));
    EXPECT_TRUE(asked);

    // Storing writes nothing.
    std::unique_ptr<CQNMemoryFile> file = CreateQNMemoryFile(64, 64);
    CQNArch out(*file, false);
    manager.Serialize(out);
    EXPECT_EQ(out.Tell(), 0);
}

TEST_F(TimeScaleManagerFixture, DamagedTimeScaleRefusesTheFile)
{
    AddProject(7);
    // Unit 12 is outside the known units and must fail the whole load. The next load, on the same
    // fixture, shows that the failure leaves nothing behind that blocks a good file.
    EXPECT_FALSE(Load(File(9, {{7, GTTimeScaleDay, 12}})));
    EXPECT_TRUE(Load(File(9, {{7, GTTimeScaleDay}})));
    // A count larger than the bytes that follow.
    std::vector<std::uint8_t> bytes = File(9, {{7, GTTimeScaleDay}});
    // Byte 16 is the low byte of the entry count, so the count goes from 1 to 64 while the data
    // holds one entry.
    bytes[16] = 0x40;
    EXPECT_FALSE(Load(bytes));
}

} // namespace
