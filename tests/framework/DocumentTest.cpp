/*
 * Exercises a document's undo forwarding, path handling and save-as rollback, then the application
 * instance and the printer defaults. A controller given to the document makes its undo managers,
 * and a log owned by the test counts them, so ownership can still be checked after the document
 * has gone. Controller and managers hold references to that log, so it must be declared before the
 * document. For save-as, a subclass replaces Save with a recorder whose result the test picks,
 * which drives both outcomes without writing a file.
 */
#include "framework/QNApplication.h"
#include "framework/QNDocument.h"
#include "kernel/QNCommand.h"
#include "kernel/QNCommandUndoManager.h"

#include <gtest/gtest.h>

namespace {

// Counts the undo managers it makes and which of them are still alive.
struct ManagerLog {
    // Raised by the controller alone and never lowered, so it still counts managers that are
    // already deleted.
    int made = 0;
    int alive = 0;
};

// Ties the live count to object lifetime. The destructor overrides a virtual one, so deleting
// through a base pointer still lowers the count.
class CountedUndoManager : public CQNCommandUndoManager {
public:
    explicit CountedUndoManager(ManagerLog& log) : m_log(log) { ++m_log.alive; }
    ~CountedUndoManager() override { --m_log.alive; }

private:
    ManagerLog& m_log;
};

class TestController : public IQNDocumentController {
public:
    explicit TestController(ManagerLog& log) : m_log(log) {}
    std::unique_ptr<IQNUndoManager> CreateUndoManager() override
    {
        ++m_log.made;
        return std::make_unique<CountedUndoManager>(m_log);
    }

private:
    ManagerLog& m_log;
};

// Succeeds in both directions, so the undo and redo results in the tests depend on the manager's
// bookkeeping and not on the command.
class NoopCommand : public IQNCommand {
public:
    const char16_t* GetName() const override { return nullptr; }
    bool Redo() override { return true; }
    bool Undo() override { return true; }
    bool HasContent() const override { return true; }
};

// A document whose Save answers what the test sets and records the path it saw.
class SavingDocument : public CQNDocument {
public:
    using CQNDocument::CQNDocument;
    using CQNDocument::SetOrigin;
    bool Save() override
    {
        // The path is null until an origin is set, and building a string from a null pointer is
        // undefined, so null is recorded as empty text.
        savedPath = GetPath() ? GetPath() : u"";
        return saveResult;
    }
    bool saveResult = true;
    std::u16string savedPath;
};

} // namespace

TEST(FrameworkDocument, NewDocumentIsCleanWithA4PageAndNoUndo)
{
    CQNDocument doc(nullptr);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetPath(), nullptr);
    EXPECT_EQ(doc.GetSaveObject(), nullptr);
    double w = 0, h = 0;
    // A4 is 210 by 297 mm, so the page size is held in tenths of a millimetre.
    doc.GetPageSize(w, h);
    EXPECT_EQ(w, 2100.0);
    EXPECT_EQ(h, 2970.0);
    EXPECT_NE(doc.GetPrintingProperties(), nullptr);
    EXPECT_EQ(doc.GetDocument(), &doc);
    EXPECT_EQ(doc.CreateUndoManager(), nullptr);
    EXPECT_EQ(doc.CreateContent(), nullptr) << "no controller, no undo manager";
}

TEST(FrameworkDocument, UndoOperationsWithoutManagerAnswerNeutral)
{
    CQNDocument doc(nullptr);
    // These four return nothing; the check is that they can be called with no manager behind the
    // document.
    doc.Enable();
    doc.BeginMacro();
    doc.EndMacro();
    doc.ClearUndo();
    EXPECT_FALSE(doc.Undo());
    EXPECT_FALSE(doc.Redo());
    EXPECT_FALSE(doc.IsEnabled());
    EXPECT_FALSE(doc.SetLimit(5));
    EXPECT_EQ(doc.GetLimit(), 0);
    EXPECT_EQ(doc.GetRedoCount(), 0);
    EXPECT_FALSE(doc.CancelMacro());
    EXPECT_FALSE(doc.IsMacroOpen());
    EXPECT_FALSE(doc.HasUndo());
    EXPECT_FALSE(doc.HasRedo());
}

TEST(FrameworkDocument, CreateContentTwiceReplacesTheUndoManager)
{
    ManagerLog log;
    {
        CQNDocument doc(std::make_unique<TestController>(log));
        IQNUndoManager* first = doc.CreateContent();
        ASSERT_NE(first, nullptr);
        // This call deletes the manager that first points to. From here on first may not be
        // dereferenced, so only second is compared.
        IQNUndoManager* second = doc.CreateContent();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(doc.GetUndoManager(), second);
        EXPECT_EQ(log.made, 2);
        EXPECT_EQ(log.alive, 1) << "the first manager is deleted";
    }
    EXPECT_EQ(log.alive, 0) << "the document deletes its manager";
}

TEST(FrameworkDocument, ForwardsUndoToItsManagerAndResetClearsEverything)
{
    ManagerLog log;
    CQNDocument doc(std::make_unique<TestController>(log));
    doc.CreateContent();
    // AddCommand is not reached through the interface pointer. The unchecked cast holds because
    // TestController makes nothing but CountedUndoManager, which derives from the target class.
    auto* manager = static_cast<CQNCommandUndoManager*>(doc.GetUndoManager());
    manager->AddCommand(std::make_unique<NoopCommand>());
    manager->AddCommand(std::make_unique<NoopCommand>());
    EXPECT_TRUE(doc.HasUndo());
    // Two commands were added and one is undone, which leaves one to redo.
    EXPECT_TRUE(doc.Undo());
    EXPECT_TRUE(doc.HasRedo());
    EXPECT_EQ(doc.GetRedoCount(), 1);
    EXPECT_TRUE(doc.IsEnabled());
    EXPECT_TRUE(doc.SetLimit(7));
    EXPECT_EQ(doc.GetLimit(), 7);
    doc.BeginMacro();
    EXPECT_TRUE(doc.IsMacroOpen());
    doc.EndMacro();
    EXPECT_FALSE(doc.IsMacroOpen());

    // Set by hand so that the check after ResetUndo proves the flag was cleared, not that it was
    // never set.
    doc.SetModified(true);
    doc.ResetUndo();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.HasUndo());
    EXPECT_FALSE(doc.HasRedo());
}

TEST(FrameworkDocument, SaveAsNeedsAnOriginAndRestoresItWhenSaveFails)
{
    // Only the addresses matter: the document hands the pointer back and the test compares
    // identity.
    int saveObject = 0, otherObject = 0;
    SavingDocument doc(nullptr);
    EXPECT_FALSE(doc.SaveAs(u"/tmp/new.vnp", &saveObject)) << "no path yet";
    EXPECT_EQ(doc.GetPath(), nullptr);

    doc.SetOrigin(u"/tmp/old.vnp", &saveObject);
    doc.saveResult = false;
    EXPECT_FALSE(doc.SaveAs(u"/tmp/new.vnp", &otherObject));
    EXPECT_EQ(doc.savedPath, u"/tmp/new.vnp") << "Save runs with the new path";
    EXPECT_EQ(std::u16string(doc.GetPath()), u"/tmp/old.vnp");
    EXPECT_EQ(doc.GetSaveObject(), &saveObject);

    doc.saveResult = true;
    // The failed attempt left the new path in here. Without clearing it, the later check could not
    // show that Save was skipped.
    doc.savedPath.clear();
    EXPECT_FALSE(doc.SaveAs(nullptr, &otherObject)) << "no new path: nothing to save to";
    EXPECT_FALSE(doc.SaveAs(u"", &otherObject));
    EXPECT_EQ(doc.savedPath, u"") << "Save never ran";
    EXPECT_EQ(std::u16string(doc.GetPath()), u"/tmp/old.vnp");

    EXPECT_TRUE(doc.SaveAs(u"/tmp/new.vnp", &otherObject));
    EXPECT_EQ(std::u16string(doc.GetPath()), u"/tmp/new.vnp");
    EXPECT_EQ(doc.GetSaveObject(), &otherObject);
}

TEST(FrameworkDocument, BaseDocumentNeitherOpensNorSaves)
{
    int saveObject = 0;
    SavingDocument seeded(nullptr);
    // An origin is set first, so the refusals below do not come from a missing path.
    seeded.SetOrigin(u"/tmp/a.vnp", &saveObject);
    CQNDocument& base = seeded;
    // The qualified name bypasses virtual dispatch. A plain base.Save() would run the recorder and
    // return true.
    EXPECT_FALSE(base.CQNDocument::Save());
    EXPECT_FALSE(base.Open(u"/tmp/a.vnp", &saveObject));
}

TEST(FrameworkApplication, AccessorAnswersOneInstanceWithZeroPrinterInfo)
{
    CQNApplication* app = GetQNApplication();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(GetQNApplication(), app);
    EXPECT_TRUE(app->IsKindOf(CQNApplication::StaticClassID()));
    // A separate instance, because the shared one could carry printer data set elsewhere in the
    // process.
    CQNApplication fresh;
    const CQNPrinterInfo& info = fresh.GetPrinterInfo();
    EXPECT_EQ(info.printerDpiX, 0.0);
    EXPECT_EQ(info.widthDots, 0.0);
    EXPECT_TRUE(fresh.Start());
    EXPECT_TRUE(fresh.Finish());
}

TEST(FrameworkApplication, A4DefaultsAre300DpiSheet)
{
    CQNPrinterInfo info;
    info.SetA4Defaults();
    EXPECT_EQ(info.printerDpiX, 300.0);
    EXPECT_EQ(info.printerDpiY, 300.0);
    // 210 mm / 25.4 * 300 is about 2480.3 and 297 mm gives about 3507.9, rounded to whole dots.
    EXPECT_EQ(info.widthDots, 2480.0);
    EXPECT_EQ(info.heightDots, 3508.0);
    // Inches are derived from the rounded dots: 2480 / 300 is 8.2667, slightly below the exact A4
    // width of 8.2677.
    EXPECT_DOUBLE_EQ(info.widthInches, 2480.0 / 300.0);
    EXPECT_DOUBLE_EQ(info.heightInches, 3508.0 / 300.0);
    EXPECT_EQ(info.screenDpiX, 0.0);
    EXPECT_EQ(info.offsetX, 0.0);
}
