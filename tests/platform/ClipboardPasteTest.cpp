// Copy and paste of object-store records through the system clipboard: the controller moves
// the bytes unchanged, and the object store's paste refuses what is damaged.
#include "framework/QNClpBrdFormatManager.h"
#include "platform/WQNClipboardController.h"
#include "tests/support/NodeModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using qn::test::Node;
using qn::test::NodeModel;

std::uint32_t TaskFormat()
{
    // Registered on the first call and then reused, so Copy, Paste and the damage test below all
    // name the same format id.
    static const std::uint32_t id = GetClipboardFormatManager()->RegisterFormat(u"CBF_GT_TASK");
    return id;
}

// What the copy command does: the record into a memory file, onto the clipboard with text.
void Copy(NodeModel& model, const std::vector<std::int32_t>& ids, const std::u16string& text)
{
    auto file = CreateQNMemoryFile(5120, 5120);
    {
        // The inner scope destroys the archive before the file's buffer and position are read
        // below, so nothing it still does at destruction can come too late.
        CQNArch out(*file, false);
        ASSERT_TRUE(model.objects().CopyObjects(out, ids));
    }
    IQNClipboardController& clipboard = InstallClipboardController();
    ASSERT_TRUE(clipboard.Open(false));
    // Tell gives the length: after writing, the file position stands at the end of the record, so
    // only the record's own bytes are offered.
    EXPECT_TRUE(clipboard.SetData(TaskFormat(), file->GetBuffer(), static_cast<size_t>(file->Tell())));
    EXPECT_TRUE(clipboard.SetText(text));
    ASSERT_TRUE(clipboard.Close());
}

// What the paste command does: the bytes from the clipboard into the object store.
bool Paste(NodeModel& model)
{
    IQNClipboardController& clipboard = InstallClipboardController();
    if (!clipboard.Open(true))
        return false;
    // A missing format has size 0, which leaves the vector empty; read is then false without
    // GetData being called.
    std::vector<uint8_t> bytes(clipboard.GetDataSize(TaskFormat()));
    const bool read = !bytes.empty() && clipboard.GetData(TaskFormat(), bytes.data(), bytes.size());
    // Closed before the result is looked at, so a failed read doesn't leave the bracket open for
    // the next Open.
    clipboard.Close();
    if (!read)
        return false;
    CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
    std::map<std::int32_t, std::int32_t> remap;
    return model.objects().PasteObjects(in, remap, {});
}

class ClipboardPaste : public ::testing::Test {
protected:
    // The clipboard outlives the test, so what one test leaves there would be visible to the next.
    void TearDown() override { QGuiApplication::clipboard()->clear(); }
};

TEST_F(ClipboardPaste, ObjectStoreRecordAndTextRoundTrip)
{
    NodeModel source;
    Node* a = source.Add(1, u"Design");
    Node* b = source.Add(2, u"Build \u65E5");
    {
        // The bracket ends with this scope, so the link is a finished edit before Copy reads the
        // objects.
        CQNUpdateBracket<CQNKernel> update(*source.kernel);
        a->Edit().next = b;
    }
    Copy(source, {a->GetID(), b->GetID()}, u"Design\tBuild");

    NodeModel target;
    // A node already in the target shows that pasting adds to the model: one kept and two pasted
    // make three.
    target.Add(9, u"kept");
    ASSERT_TRUE(Paste(target));
    ASSERT_EQ(target.Nodes().size(), 3u);
    Node* a2 = target.FindByName(u"Design");
    Node* b2 = target.FindByName(u"Build \u65E5");
    ASSERT_TRUE(a2 && b2);
    // The pasted link must lead to the pasted neighbour in the target, not to the source's node.
    EXPECT_EQ(a2->Fields().next.Get(), b2);

    IQNClipboardController& clipboard = InstallClipboardController();
    // Open(true) keeps the contents; Open(false) would empty the clipboard before the text could
    // be read.
    ASSERT_TRUE(clipboard.Open(true));
    std::u16string text;
    EXPECT_TRUE(clipboard.GetText(text));
    EXPECT_EQ(text, u"Design\tBuild");
    clipboard.Close();
}

TEST_F(ClipboardPaste, DamagedRecordIsRefusedByThePaste)
{
    NodeModel source;
    std::vector<std::int32_t> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(source.Add(i, u"node")->GetID());
    auto file = CreateQNMemoryFile(5120, 5120);
    {
        CQNArch out(*file, false);
        ASSERT_TRUE(source.objects().CopyObjects(out, ids));
    }
    const std::vector<uint8_t> good(file->GetBuffer(), file->GetBuffer() + file->Tell());
    // Returns a copy of the good record with four bytes at the offset replaced, lowest byte first:
    // with(0, 11) makes it start 0B 00 00 00. The offset plus four must lie within the record.
    auto with = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = uint8_t(value >> (8 * i));
        return bytes;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"CutShort", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"NewerVersion", with(0, 11)},
        {"CountBeyondTheData", with(4, 0xFFFFFFFFu)},
        {"UnknownClass", with(8, 0x7777)},
        {"Garbage", std::vector<uint8_t>(64, 0xA5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IQNClipboardController& clipboard = InstallClipboardController();
        ASSERT_TRUE(clipboard.Open(false));
        // The controller accepts damaged bytes like any others, so the refusal expected below has
        // to come from PasteObjects.
        ASSERT_TRUE(clipboard.SetData(TaskFormat(), c.bytes.data(), c.bytes.size()));
        ASSERT_TRUE(clipboard.Close());

        NodeModel target;
        target.Add(9, u"kept");
        // Drops the undo steps that Add may have left, so a count of 0 after the paste shows that
        // the refused paste recorded none.
        target.undo.ClearAll();
        EXPECT_FALSE(Paste(target));
        EXPECT_EQ(target.Nodes().size(), 1u);
        EXPECT_EQ(target.undo.GetUndoCount(), 0);
    }
}

// Qt's headers define slots, signals and emit as macros before the kernel's headers are read
// here (first file of its batch): the object table must walk the same objects FindObject finds.
TEST(ObjectTableInQtCode, WalkVisitsWhatFindObjectFinds)
{
    NodeModel model;
    std::vector<Node*> made;
    for (int i = 0; i < 6; ++i)
        made.push_back(model.Add(i, u"node"));
    // made[2] dangles from here on; the checks below go through the object table and the model
    // instead.
    delete made[2]; // as the kernel destroying its objects would: leaves a gap in the ids
    CQNObjectManager_RTTITyped& objects = model.objects();
    std::vector<std::int32_t> found;
    // PeekNextID is the exclusive upper bound of the scan; the deleted node's id gives null and is
    // skipped.
    for (std::int32_t id = 0; id < objects.PeekNextID(); ++id)
        if (objects.FindObject(id))
            found.push_back(id);
    const auto table = objects.GetObjects();
    std::vector<std::int32_t> walked;
    for (const auto& [id, object] : table) {
        EXPECT_EQ(objects.FindObject(id), object) << "id " << id;
        walked.push_back(id);
    }
    // Only five nodes are left, so more than five objects means the table also holds some that are
    // not nodes.
    ASSERT_GT(found.size(), 5u);
    // Compares order as well as content: found was built by counting up, so the walk must be in
    // ascending id order too.
    EXPECT_EQ(walked, found);
    EXPECT_EQ(table.size(), found.size());
    EXPECT_EQ(model.Nodes().size(), 5u);
    for (std::int32_t id : found) {
        EXPECT_NE(table.find(id), table.end()) << "id " << id;
        EXPECT_EQ(table.lower_bound(id)->first, id);
    }
}

} // namespace
