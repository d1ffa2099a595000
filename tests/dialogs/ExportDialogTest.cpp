// The export option dialogs through the document's export commands: what each showing starts
// from, what OK hands to the export, and that every other way out writes nothing.
#include "appdata/GTApplicationData.h"
#include "appdata/GTDocumentOperations.h"
#include "appdata/NBDialogFactory.h"
#include "dialogs/common/GTDialogRegistration.h"
#include "format/NBStringResDecoder.h"
#include "kernel/QNText.h"
#include "tests/dialogs/DialogScript.h"
#include "tests/model/DocumentWorkspace.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Binary mode keeps the CR LF pairs that the expected outline texts spell out. A path that cannot
// be opened gives an empty string and no error; the cancelled cases of the XML test rely on this,
// since they read a file that was not written and have nothing to look for in it.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The match is exact and the first hit wins, so a label has to be unique among the controls of
// type T. Looking up by label keeps the tests independent of the dialogs' object names.
template <class T>
T* ChildWithText(QDialog& dialog, const QString& text)
{
    for (T* child : dialog.findChildren<T*>())
        if (child->text() == text)
            return child;
    // A non-fatal failure, because the ASSERT macros return void and cannot be used in a function
    // that returns a pointer.
    ADD_FAILURE() << "no control " << text.toStdString();
    return nullptr;
}

// A real click in the middle of the control.
void ClickOn(QWidget* control)
{
    // The assertion leaves only this function; the calling script step carries on with its next
    // line.
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

enum class Ending { Ok, CancelButton, Escape, CloseBox };

// Each script step calls this last, because it ends the showing. Escape and the close box reach
// the dialog without any button, so they test its own handling of rejection and not just the
// wiring of Cancel.
void End(QDialog& dialog, Ending ending)
{
    switch (ending) {
    case Ending::Ok: ClickOn(FindButton(dialog, "OK")); break;
    case Ending::CancelButton: ClickOn(FindButton(dialog, "Cancel")); break;
    case Ending::Escape: QTest::keyClick(&dialog, Qt::Key_Escape); break;
    case Ending::CloseBox: dialog.close(); break;
    }
}

// Members are built in this order and destroyed in reverse. The operations need the directory and
// the decoder above them, and the workspace comes last so that its document, which holds a pointer
// to the operations, goes away before they do.
struct ExportDialogs : ::testing::Test {
    qn::test::TempDir dir;
    qn::test::TestApplicationSettings settings;
    CNBStringResDecoder decoder;
    CGTDocumentOperations operations{qn::Utf8ToUtf16(dir.path().string()), nullptr, decoder};
    CGTApplicationData application{false};
    CNBDialogFactory factory;
    CGTDialogViews views;
    DocumentWorkspace w{settings};

    // Joins the chain an export command follows: the factory learns the dialogs, the operations
    // are connected to the factory, and the document is given the operations. After this an export
    // called on the document brings up the real dialog.
    ExportDialogs()
    {
        RegisterDialogs(factory, views, GetProgramDialogMakers(application));
        ConnectDocumentDialogs(operations, factory);
        w.doc->SetOperations(&operations);
    }

    // "Alpha" holding "Beta" (b1) as a subproject before a1 a2, and "Gamma" (g1).
    void Fill()
    {
        // Each chain becomes a project of its own, in this order, which gives the indexes 0, 1 and
        // 2 used below.
        w.AddChain({u"a1", u"a2"});
        w.AddChain({u"b1"});
        w.AddChain({u"g1"});
        // Lives to the end of the function, so the renaming and the subproject insertion both fall
        // inside one update.
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        // One name per project, taken by position, so Fill expects a workspace that had no
        // projects before the three chains.
        const char16_t* names[] = {u"Alpha", u"Beta", u"Gamma"};
        int i = 0;
        for (auto it = w.projects().GetProjects(); !it.IsEnd(); it.Next(), ++i)
            it.GetCurrent()->SetName(names[i]);
        // Position -1 puts Beta ahead of a1, as the expected outlines show. Beta also keeps its
        // own place among the projects, which is why the XML dialog still lists three.
        w.projects().GetProjectAt(0)->GetSummary()->InsertSubproject(-1, w.projects().GetProjectAt(1));
    }
    std::u16string At(const std::string& name) const { return qn::Utf8ToUtf16((dir / name).string()); }
};

// The cases run one after another on the same document. A choice remembered from an earlier case,
// such as Space from the second, would therefore show up in the checks of the defaults when the
// next dialog opens.
TEST_F(ExportDialogs, OutlineTakesTheChoicesOfOkAndNothingElse)
{
    Fill();
    struct Case {
        const char* name;
        bool space;
        bool clearSubprojects;
        Ending ending;
        // Indentation is one character per level: b1 lies two levels below Alpha, so it gets two
        // tabs or two spaces. Without subprojects both Beta and b1 disappear.
        const char* written; // null: no file
    } cases[] = {
        {"defaults", false, false, Ending::Ok, "Alpha\r\n\tBeta\r\n\t\tb1\r\n\ta1\r\n\ta2\r\n"},
        {"space", true, false, Ending::Ok, "Alpha\r\n Beta\r\n  b1\r\n a1\r\n a2\r\n"},
        {"no subprojects", false, true, Ending::Ok, "Alpha\r\n\ta1\r\n\ta2\r\n"},
        {"cancel button", true, true, Ending::CancelButton, nullptr},
        {"escape", true, false, Ending::Escape, nullptr},
        {"close box", false, true, Ending::CloseBox, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script has to be in place before the export call, which returns only once the dialog
        // has been answered.
        DialogScript script;
        script.Then([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Export to Outline");
            // Every showing starts from TAB and subprojects included, whatever came before.
            EXPECT_TRUE(ChildWithText<QRadioButton>(d, "Tabulation")->isChecked());
            EXPECT_FALSE(ChildWithText<QRadioButton>(d, "Space")->isChecked());
            EXPECT_TRUE(ChildWithText<QCheckBox>(d, "Include subprojects")->isChecked());
            if (c.space)
                ClickOn(ChildWithText<QRadioButton>(d, "Space"));
            // A click toggles the box, so it clears it only because the box starts checked, as
            // tested just above.
            if (c.clearSubprojects)
                ClickOn(ChildWithText<QCheckBox>(d, "Include subprojects"));
            End(d, c.ending);
        });
        const std::string file = std::string(c.name) + ".txt";
        // Compared with the state before the export and not with false, because Fill has already
        // changed the document.
        const bool modified = w.doc->IsModified();
        const qn::Result<void> exported = w.doc->ExportOutline(At(file));
        EXPECT_EQ(exported.ok(), c.written != nullptr);
        // Backing out is reported as an error of its own kind, so a genuine export failure cannot
        // pass for a cancelled dialog. The error is asked for only when the result is not ok.
        EXPECT_EQ(!exported.ok() && qn::IsCancelled(exported.error()), c.written == nullptr);
        EXPECT_EQ(w.doc->IsModified(), modified);
        ASSERT_EQ(std::filesystem::exists(dir / file), c.written != nullptr);
        if (c.written) {
            // The first project is all that matters here; the others follow it.
            const std::string text = ReadAll(dir / file);
            // Cuts the text at the first marker that begins another project. If there is none,
            // find returns npos and the whole text is compared.
            EXPECT_EQ(text.substr(0, text.find(">>New Map")), c.written);
        }
    }
}

TEST_F(ExportDialogs, MSProjectXmlTakesTheChosenProjectAndSubprojectFlag)
{
    Fill();
    struct Case {
        const char* name;
        // Counts presses of the Down key from Alpha, so 2 arrives at Gamma and 0 stays on Alpha.
        int pick;                // -1: all projects, else how far down the list
        bool clearSubprojects;
        Ending ending;
        std::vector<std::string> present; // null file when empty
        std::vector<std::string> absent;
    } cases[] = {
        {"all projects", -1, false, Ending::Ok, {"<Name>a1</Name>", "<Name>b1</Name>", "<Name>g1</Name>"}, {}},
        {"the third project", 2, false, Ending::Ok, {"<Name>g1</Name>"}, {"<Name>a1</Name>"}},
        {"the first without subprojects", 0, true, Ending::Ok, {"<Name>a1</Name>"}, {"<Name>b1</Name>", "<Name>g1</Name>"}},
        {"the first with subprojects", 0, false, Ending::Ok, {"<Name>a1</Name>", "<Name>b1</Name>"}, {"<Name>g1</Name>"}},
        {"cancel button", 2, true, Ending::CancelButton, {}, {}},
        {"escape", 1, false, Ending::Escape, {}, {}},
        {"close box", -1, true, Ending::CloseBox, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogScript script;
        script.Then([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Export to XML");
            auto* all = ChildWithText<QRadioButton>(d, "All Projects");
            auto* named = ChildWithText<QRadioButton>(d, "Project named as...");
            auto* list = d.findChild<QComboBox*>();
            ASSERT_NE(list, nullptr);
            // Filled afresh each showing: the three projects once, the first selected, off.
            EXPECT_TRUE(all->isChecked());
            EXPECT_TRUE(named->isEnabled());
            EXPECT_FALSE(list->isEnabled());
            ASSERT_EQ(list->count(), 3);
            EXPECT_EQ(list->currentText(), "Alpha");
            EXPECT_TRUE(ChildWithText<QCheckBox>(d, "Include subprojects")->isChecked());
            if (c.pick >= 0) {
                ClickOn(named);
                EXPECT_TRUE(list->isEnabled());
                list->setFocus();
                for (int i = 0; i < c.pick; ++i)
                    QTest::keyClick(list, Qt::Key_Down);
                // Going to all projects and back disables and enables the list again. The chosen
                // entry must survive that: with a pick of 2 the file still has to hold g1 and not
                // a1.
                ClickOn(all);
                EXPECT_FALSE(list->isEnabled());
                ClickOn(named);
            }
            if (c.clearSubprojects)
                ClickOn(ChildWithText<QCheckBox>(d, "Include subprojects"));
            End(d, c.ending);
        });
        const std::string file = std::string(c.name) + ".xml";
        // Derived from the expected texts, so a case that should write a file must name at least
        // one of them.
        const bool written = !c.present.empty();
        const bool modified = w.doc->IsModified();
        const qn::Result<void> exported = w.doc->ExportMSProjectXML(At(file));
        EXPECT_EQ(exported.ok(), written);
        EXPECT_EQ(!exported.ok() && qn::IsCancelled(exported.error()), !written);
        EXPECT_EQ(w.doc->IsModified(), modified);
        ASSERT_EQ(std::filesystem::exists(dir / file), written);
        const std::string xml = ReadAll(dir / file);
        // The texts include their tags, so a task name cannot match by accident inside some longer
        // value.
        for (const std::string& text : c.present)
            EXPECT_NE(xml.find(text), std::string::npos) << text;
        for (const std::string& text : c.absent)
            EXPECT_EQ(xml.find(text), std::string::npos) << text;
    }
}

// Fill is left out on purpose. The dialog still opens and accepts OK, so the error that follows
// comes from the export and must not look like a cancellation.
TEST_F(ExportDialogs, AWorkspaceWithoutProjectsOffersNoProjectToName)
{
    DialogScript script;
    script.Then([](QDialog& d) {
        EXPECT_EQ(d.findChild<QComboBox*>()->count(), 0);
        EXPECT_FALSE(ChildWithText<QRadioButton>(d, "Project named as...")->isEnabled());
        EXPECT_TRUE(ChildWithText<QRadioButton>(d, "All Projects")->isChecked());
        End(d, Ending::Ok);
    });
    // The export itself refuses an empty workspace.
    const qn::Result<void> exported = w.doc->ExportMSProjectXML(At("empty.xml"));
    ASSERT_FALSE(exported.ok());
    EXPECT_FALSE(qn::IsCancelled(exported.error()));
}

TEST_F(ExportDialogs, Screenshots)
{
    Fill();
    DialogScript script;
    // Steps are used up in the order they were added, so this one meets the outline dialog and the
    // next one the XML dialog. Both cancel, which is why both exports below must fail.
    script.Then([](QDialog& d) {
        ClickOn(ChildWithText<QRadioButton>(d, "Space"));
        SaveScreenshot(d, "export-outline");
        End(d, Ending::CancelButton);
    });
    script.Then([](QDialog& d) {
        ClickOn(ChildWithText<QRadioButton>(d, "Project named as..."));
        SaveScreenshot(d, "export-xml");
        End(d, Ending::CancelButton);
    });
    EXPECT_FALSE(w.doc->ExportOutline(At("shot.txt")));
    EXPECT_FALSE(w.doc->ExportMSProjectXML(At("shot.xml")));
}

} // namespace
