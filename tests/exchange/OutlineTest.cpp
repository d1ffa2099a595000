/*
 * Checks the outline format in both directions: tasks written as indented text, and text read back
 * into projects, tasks and notes. OutlineWorkspace holds a kernel and a temporary folder, and most
 * tests build tasks or import text in it, then compare the exported bytes or a one-line picture of
 * the trees made by AppendTree. Round trips export from one workspace and import into a second, so
 * nothing of the first can answer for the reader. Refused input has to leave the project count as
 * it was, and that is checked next to the result.
 */
#include "exchange/GTOutlineArch.h"
#include "kernel/QNText.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "tests/exchange/XmlTestSupport.h"
#include "tests/model/ModelKernel.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace qn::test::xml {
namespace {

// "Name{child child{grandchild}}" of an item's task and its subtree.
void AppendTree(const IGTTreeItem& item, std::string& out)
{
    // An item without a task still leaves a "?" in the picture, so a broken tree shows up as a
    // failed comparison and not as a crash.
    out += Narrow(item.GetTask() ? item.GetTask()->GetName() : u"?");
    if (item.GetChildCount() == 0)
        return;
    out += "{";
    for (std::int32_t i = 0; i < item.GetChildCount(); ++i) {
        // The blank goes in front of each child but the first: P with A (child B) and C gives
        // "P{A{B} C}".
        if (i)
            out += " ";
        AppendTree(*item.GetChild(i), out);
    }
    out += "}";
}

// Imports add to the projects already in the kernel, so each table case makes its own workspace;
// otherwise Trees would also list the projects of earlier cases.
struct OutlineWorkspace : ModelKernel {
    TempDir dir;

    // Every project's tree, separated by " | ".
    std::string Trees()
    {
        std::string out;
        for (auto it = projects().GetProjects(); !it.IsEnd(); it.Next()) {
            if (!out.empty())
                out += " | ";
            AppendTree(*it.GetCurrent()->GetTreeItemManager()->GetRootItem(), out);
        }
        return out;
    }
    // Returns the first match in project order, comparing each root before the items below it, or
    // null when no name fits. With duplicate names the later tasks cannot be reached this way.
    CGTTask* Find(std::u16string_view name)
    {
        for (auto it = projects().GetProjects(); !it.IsEnd(); it.Next()) {
            auto* tree = it.GetCurrent()->GetTreeItemManager();
            if (tree->GetRootItem()->GetTask()->GetName() == name)
                return static_cast<CGTTask*>(tree->GetRootItem()->GetTask());
            for (auto items = tree->GetItems(nullptr, false); !items.IsEnd(); items.Next())
                if (items.GetCurrent()->GetTask()->GetName() == name)
                    return static_cast<CGTTask*>(items.GetCurrent()->GetTask());
        }
        return nullptr;
    }
    // A missing task gives "<no task>", which keeps it apart from a task whose note is empty.
    std::string Note(std::u16string_view name)
    {
        CGTTask* task = Find(name);
        return task ? Narrow(task->GetNote()) : "<no task>";
    }
    // Reduces the result to yes or no. Tests that check the reason for a refusal use
    // CGTOutlineArch directly. Mode 0 takes the level from the indent, mode 1 from the number in
    // front of the name.
    bool Import(std::string_view bytes, int mode = 0)
    {
        CGTOutlineArch arch(kernel.get());
        return arch.ImportText(bytes, mode).ok();
    }
    // Indent character 0 writes one tab per level and 1 writes one blank per level.
    std::string Export(int indentChar = 0)
    {
        CGTOutlineArch arch(kernel.get());
        arch.SetIndentChar(indentChar);
        return arch.ExportText(false);
    }
    // P with A (note n) and A's child B (hyperlink h).
    CGTProject* BuildPAB()
    {
        // The bracket closes when the function returns, so the update is over before a caller
        // exports.
        CQNUpdateBracket<CQNKernel> update(*kernel);
        CGTProject* p = projects().CreateProject();
        p->SetName(u"P");
        CGTTask* a = Add(p->GetSummary(), u"A");
        a->SetNote(u"n");
        CGTTask* b = Add(a, u"B");
        b->SetHyperlink(u"h", 0);
        return p;
    }
};

TEST(OutlineExport, WritesIndentNoteAndLinkLines)
{
    struct Case {
        const char* name;
        int indentChar;
        const char* expected;
    } cases[] = {
        {"tab", 0, "P\r\n\tA\r\n>>Note: n\r\n\t\tB\r\n>>Link: h\r\n"},
        {"blank", 1, "P\r\n A\r\n>>Note: n\r\n  B\r\n>>Link: h\r\n"},
    };
    // B stands two levels below the root and gets two indent characters, while the note and link
    // lines start at the first column whatever the depth of their task.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineWorkspace w;
        w.BuildPAB();
        EXPECT_EQ(w.Export(c.indentChar), c.expected);
    }
}

// The marker is written before every project but the first. With two projects it appears once, and
// no marker follows the last one, since the reader would make a further project of it.
TEST(OutlineExport, SeparatesProjectsWithNewMapOnlyBetweenThem)
{
    OutlineWorkspace w;
    {
        // The inner block ends the update before the export below reads the projects.
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        w.projects().CreateProject()->SetName(u"One");
        CGTProject* two = w.projects().CreateProject();
        two->SetName(u"Two");
        ModelKernel::Add(two->GetSummary(), u"T");
    }
    EXPECT_EQ(w.Export(), "One\r\n>>New Map\r\nTwo\r\n\tT\r\n");
}

TEST(OutlineExport, EveryNoteLineCarriesTheMarker)
{
    OutlineWorkspace w;
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        CGTProject* p = w.projects().CreateProject();
        p->SetName(u"P");
        // Each line of this note would mean something else without the marker: the tab would start
        // a topic, ">>New Map" a project, and the empty line would add a blank to a name.
        ModelKernel::Add(p->GetSummary(), u"A")->SetNote(u"first\r\n\tindented\r\n>>New Map\r\n\r\nlast");
    }
    EXPECT_EQ(w.Export(), "P\r\n\tA\r\n>>Note: first\r\n>>Note: \tindented\r\n>>Note: >>New Map\r\n>>Note: \r\n"
                          ">>Note: last\r\n");
}

TEST(OutlineExport, NumberingCountsOnAcrossLevels)
{
    OutlineWorkspace w;
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        CGTProject* p = w.projects().CreateProject();
        p->SetName(u"P");
        CGTTask* a = ModelKernel::Add(p->GetSummary(), u"A");
        ModelKernel::Add(a, u"B");
        // A takes number 1, so the ten topics get 2 to 11 and the last one reaches two digits. B's
        // 1.1 does not use up a number of the upper level.
        for (int i = 0; i < 10; ++i)
            ModelKernel::Add(p->GetSummary(), u"C");
    }
    CGTOutlineArch arch(w.kernel.get());
    arch.SetNumbering(true);
    const std::string text = arch.ExportText(false);
    // The 28 bytes are 3 for the root line, 6 for A, 9 for B, 6 for the first C and 4 for the
    // second one without its line end.
    EXPECT_EQ(text.substr(0, 28), "P\r\n\t1 A\r\n\t\t1.1 B\r\n\t2 C\r\n\t3 C");
    EXPECT_NE(text.find("\t11 C\r\n"), std::string::npos);
}

TEST(OutlineImport, ReadsTheTextCases)
{
    // In the case of two levels deeper, B has three tabs but is filed at level 2, one below A. The
    // next line's three tabs are measured against that level, so C goes to level 3 as B's child
    // and not beside B. In the case of the dot, the cut takes "4." and leaves " A"; the new "1 "
    // in front of it makes the two blanks. An unnamed project gets a default name with a running
    // number, hence Project1 and Project2.
    struct Case {
        const char* name;
        const char* text;
        int mode;
        const char* trees;
    } cases[] = {
        {"tab indent", "P\r\n\tA\r\n\t\tB\r\n\tC\r\n", 0, "P{A{B} C}"},
        {"blank indent found on the first indented line", "P\n A\n  B\n", 0, "P{A{B}}"},
        {"line without indent joins the name", "P\n\tA\nmore\n\tB\n", 0, "P{A more B}"},
        {"empty line adds a blank", "P\n\tA\n\n\tB\n", 0, "P{A  B}"},
        {"two levels deeper is one deeper", "P\n\tA\n\t\t\tB\n\t\t\tC\n", 0, "P{A{B{C}}}"},
        {"new map between projects", "One\n>>New Map\nTwo\n\tT\n", 0, "One | Two{T}"},
        {"file starting with new map", ">>New Map\nTwo\n\tT\n", 0, "Project1 | Two{T}"},
        {"file ending with new map", "One\n>>New Map\n", 0, "One | Project2"},
        {"numbers renumbered", "P\n1 A\n1.1 B\n3 C\n", 1, "P{1 A{1.1 B} 2 C}"},
        {"a number alone", "P\n7\n", 1, "P{1 }"},
        {"the cut ends at a dot without a digit", "P\n4. A\n", 1, "P{1  A}"},
        {"last line without a line break", "P\n\tA\n\tB", 0, "P{A B}"},
        {"CR CR LF ends", "P\r\r\n\tA\r\r\n", 0, "P{A}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineWorkspace w;
        ASSERT_TRUE(w.Import(c.text, c.mode));
        EXPECT_EQ(w.Trees(), c.trees);
    }
}

TEST(OutlineImport, NotesAndLinksGoToTheTopicAbove)
{
    OutlineWorkspace w;
    ASSERT_TRUE(w.Import("P\r\n\tA\r\n>>Note: n\r\n\t\tB\r\n>>Link: h\r\n"));
    EXPECT_EQ(w.Trees(), "P{A{B}}");
    EXPECT_EQ(w.Note(u"A"), "n"); // the writer's blank is taken off again
    // The link text lands in the note behind "Hyperlink: ". The blank after ">>Link:" is kept,
    // unlike the one after ">>Note:", and that gives two blanks.
    EXPECT_EQ(w.Note(u"B"), "Hyperlink:  h");
    // The task's own hyperlink stays empty, so a link does not come back from a round trip as a
    // link.
    EXPECT_TRUE(w.Find(u"B")->GetHyperlink().empty());
}

TEST(OutlineImport, ForeignNoteContinuationLines)
{
    // A line with neither marker nor indent continues what stands above it: after a note it is a
    // further note line, after a link a further "Hyperlink: " line. An indent ends this and starts
    // a topic. The lines are joined with CR LF although the input has LF, and ">>Note:" is
    // accepted with or without a blank behind it.
    struct Case {
        const char* name;
        const char* text;
        const char* trees;
        const char* noteOfA;
    } cases[] = {
        {"unmarked note line", "P\n\tA\n>>Note:x\ny\n", "P{A}", "x\r\ny"},
        {"note and link", "P\n\tA\n>>Note: x\n>>Link: h\nk\n", "P{A}", "x\r\nHyperlink:  h\r\nHyperlink: k"},
        {"unmarked indented line is a topic", "P\n\tA\n>>Note: x\n\ty\n", "P{A y}", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineWorkspace w;
        ASSERT_TRUE(w.Import(c.text));
        EXPECT_EQ(w.Trees(), c.trees);
        EXPECT_EQ(w.Note(u"A"), c.noteOfA);
    }
}

TEST(OutlineRoundTrip, MultiLineNotesComeBackWholeAndStable)
{
    OutlineWorkspace w;
    // The last line starts with two blanks. The writer puts one more in front of it and the reader
    // takes exactly one off, so removing all leading blanks would fail here.
    const std::u16string note = u"first\r\n\tindented\r\n>>New Map\r\n\r\n  last";
    {
        CQNUpdateBracket<CQNKernel> update(*w.kernel);
        CGTProject* p = w.projects().CreateProject();
        p->SetName(u"P");
        CGTTask* a = ModelKernel::Add(p->GetSummary(), u"A");
        a->SetNote(note);
        // A topic behind the note shows that the note ends where it should and the next indented
        // line is a task again.
        ModelKernel::Add(a, u"B");
    }
    const std::string first = w.Export();

    OutlineWorkspace back;
    ASSERT_TRUE(back.Import(first));
    EXPECT_EQ(back.Trees(), "P{A{B}}");
    EXPECT_EQ(back.Find(u"A")->GetNote(), note);
    // Comparing the second export with the first catches changes that would add up with each trip.
    EXPECT_EQ(back.Export(), first); // no blank added per trip
}

TEST(OutlineImport, ALongLineIsReadWholeAndAnOverlongOneRefusesTheFile)
{
    OutlineWorkspace w;
    const std::string name(5000, 'x');
    ASSERT_TRUE(w.Import("P\n\t" + name + "\n\tB\n"));
    EXPECT_EQ(w.Trees(), "P{" + name + " B}");

    OutlineWorkspace refused;
    // One byte above the limit, and the tab comes on top of it. P and A stand before the long line
    // and are valid, yet no project may remain, so a refusal has to cover what was already read.
    const std::string huge(CGTOutlineArch::kMaxLineBytes + 1, 'y');
    EXPECT_FALSE(refused.Import("P\n\tA\n\t" + huge + "\n"));
    EXPECT_EQ(refused.projects().GetProjectCount(), 0);
}

// One file makes at most so many projects and tasks; one more refuses it whole, with the
// reason. A line of most of a megabyte is one topic, read whole.
TEST(OutlineImport, WhatOneFileMayMakeIsBoundedAndBeyondItRefused)
{
    std::string maps;
    // The loop starts at 1 because the text behind the last marker counts as a project too, even
    // when empty: 499 markers make 500 maps, and the marker added in the second case opens the
    // 501st.
    for (int i = 1; i < CGTOutlineArch::kMaxMaps; ++i)
        maps += "M\n>>New Map\n";
    std::string topics = "P\n";
    // The root line "P" does not count as a topic. The accepted case therefore ends with exactly
    // kMaxTopics children below the root.
    for (int i = 0; i < CGTOutlineArch::kMaxTopics; ++i)
        topics += "\tT\n";
    const struct Case {
        const char* why;
        std::string text;
        int projects; // -1: refused
        const char* reason;
    } cases[] = {
        {"as many maps as a file may make", maps, CGTOutlineArch::kMaxMaps, ""},
        {"one map more", maps + ">>New Map\n", -1, "more than 500 maps"},
        {"as many topics as a file may make", topics, 1, ""},
        {"one topic more", topics + "\tT\n", -1, "more than 200000 topics"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        OutlineWorkspace w;
        CGTOutlineArch arch(w.kernel.get());
        const qn::Result<void> read = arch.ImportText(c.text, 0);
        if (c.projects < 0) {
            ASSERT_FALSE(read.ok());
            // The message is searched for the reason, not compared whole, so its wording around
            // the limit may change.
            EXPECT_NE(read.error().message.find(c.reason), std::string::npos) << read.error().message;
            EXPECT_EQ(w.projects().GetProjectCount(), 0);
            continue;
        }
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_EQ(w.projects().GetProjectCount(), c.projects);
        // Of the accepted cases, the one with a single project is the one full of topics, and its
        // children are counted to show that none was dropped.
        if (c.projects == 1) {
            EXPECT_EQ(w.projects().GetProjects().GetCurrent()->GetTreeItemManager()->GetRootItem()->GetChildCount(),
                      CGTOutlineArch::kMaxTopics);
        }
    }

    OutlineWorkspace w;
    const std::string line(900000, 'x');
    ASSERT_TRUE(w.Import("P\n\t" + line + "\n\tB\n"));
    EXPECT_EQ(w.Trees(), "P{" + line + " B}");
}

TEST(OutlineImport, TextThatIsNotUtf8IsReadAsWindows1252)
{
    OutlineWorkspace w;
    // The byte E9 followed by a blank is not valid UTF-8, so the whole text is read as
    // Windows-1252: E9 is é, 80 the euro sign, 93 and 94 the curly quotes.
    ASSERT_TRUE(w.Import("P\n\tCaf\xE9 \x80 \x93q\x94\n"));
    EXPECT_EQ(w.Find(u"Caf\u00E9 \u20AC \u201Cq\u201D") != nullptr, true) << w.Trees();
    OutlineWorkspace utf8;
    // C3 A9 is valid UTF-8 for é. Read as Windows-1252 it would be two characters, so UTF-8 has to
    // be tried first.
    ASSERT_TRUE(utf8.Import("P\n\tCaf\xC3\xA9\n"));
    EXPECT_NE(utf8.Find(u"Caf\u00E9"), nullptr);
}

TEST(OutlineImport, EveryLineEndAndUtf16WithItsMarkReadAsText)
{
    // Puts the byte order mark first, then both bytes of each 16-bit unit. The euro sign, 20AC,
    // becomes 20 AC in big-endian and AC 20 in little-endian order. A character outside the basic
    // plane is two units and needs no special step.
    const auto utf16 = [](std::u16string_view text, bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t c : text) {
            const char high = static_cast<char>(c >> 8);
            const char low = static_cast<char>(c & 0xFF);
            // The braces build a string of these two characters; with parentheses the same
            // arguments would mean a count and a fill character.
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    // The bytes are held as std::string because plain letters contain a zero byte in UTF-16. The
    // reader accepts those zeros when the mark is there, although it refuses zero bytes in other
    // text. CR CR LF is one line end, but CR CR without LF is two, and the empty line between them
    // adds a blank to the name. A lone surrogate becomes U+FFFD and does not refuse the file.
    const struct Case {
        const char* why;
        std::string bytes;
        const char* trees;
    } cases[] = {
        {"LF", "P\n\tA\n\t\tB\n\tC\n", "P{A{B} C}"},
        {"CR LF", "P\r\n\tA\r\n\t\tB\r\n\tC\r\n", "P{A{B} C}"},
        {"CR alone, as old Mac files end lines", "P\r\tA\r\t\tB\r\tC", "P{A{B} C}"},
        {"LF CR", "P\n\r\tA\n\r\t\tB\n\r\tC\n\r", "P{A{B} C}"},
        {"CR CR LF, as files that went through two conversions", "P\r\r\n\tA\r\r\n", "P{A}"},
        {"an empty old Mac line joins the name with a blank", "P\r\tA\r\r\tC", "P{A  C}"},
        {"UTF-16 little-endian", utf16(u"P\r\n\tCaf\u00E9\r\n\t\t\u20AC\r\n", false), "P{Caf\u00E9{\u20AC}}"},
        {"UTF-16 big-endian", utf16(u"P\n\t\U0001F600", true), "P{\U0001F600}"},
        {"UTF-16 with a lone surrogate", utf16(u"P\n\tA\xD800", false), "P{A\uFFFD}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        OutlineWorkspace w;
        ASSERT_TRUE(w.Import(c.bytes));
        EXPECT_EQ(w.Trees(), c.trees);
    }
}

TEST(OutlineImport, BinaryDataIsRefusedAndAddsNothing)
{
    // The first two strings are built with a length, since a literal taken without one would end
    // at its first zero byte and lose the very data under test. The third has no zero byte, so
    // control characters alone have to be enough for a refusal.
    const struct Case {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"NUL bytes", std::string("P\n\tA\0\0\0B\n", 10)},
        {"an image's header", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)},
        {"other control characters", "P\n\tA\x01\x02\x03\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        OutlineWorkspace w;
        CGTOutlineArch arch(w.kernel.get());
        const qn::Result<void> read = arch.ImportText(c.bytes, 0);
        ASSERT_FALSE(read.ok());
        EXPECT_EQ(read.error().message, "It is not a text outline: it holds binary data.");
        EXPECT_EQ(w.projects().GetProjectCount(), 0);
    }
    OutlineWorkspace w;
    EXPECT_TRUE(w.Import("P\n\tA\f\tB\x1A")) << "form feed and the old end-of-file mark are text";
}

TEST(OutlineFiles, ExportAndImportThroughAFile)
{
    OutlineWorkspace w;
    w.BuildPAB();
    CGTOutlineArch writer(w.kernel.get());
    const auto path = w.dir / "map.txt";
    // Export answers with a plain bool while Import returns a result with a message, which is why
    // only the import is asked for ok().
    ASSERT_TRUE(writer.Export(Wide(path), false));
    EXPECT_EQ(ReadFile(path), "P\r\n\tA\r\n>>Note: n\r\n\t\tB\r\n>>Link: h\r\n");

    OutlineWorkspace back;
    CGTOutlineArch reader(back.kernel.get());
    ASSERT_TRUE(reader.Import(Wide(path), 0).ok());
    EXPECT_EQ(back.Trees(), "P{A{B}}");
}

TEST(OutlineFiles, FailuresAnswerFalseAndChangeNothing)
{
    OutlineWorkspace w;
    w.BuildPAB();
    // An archive without a kernel has nothing to read from or add to, and both directions have to
    // fail.
    CGTOutlineArch noKernel;
    EXPECT_FALSE(noKernel.Export(Wide(w.dir / "x.txt"), false));
    EXPECT_FALSE(noKernel.Import(Wide(w.dir / "x.txt"), 0).ok());
    // The failed export must give up before it creates the file, so no empty one is left behind.
    EXPECT_FALSE(std::filesystem::exists(w.dir / "x.txt"));

    CGTOutlineArch arch(w.kernel.get());
    const qn::Result<void> missing = arch.Import(Wide(w.dir / "missing.txt"), 0);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, "The file does not exist.");
    EXPECT_FALSE(arch.Export(Wide(w.dir / "no-such-folder" / "x.txt"), false));
    // The one project is the one from BuildPAB: neither the failed import nor the failed exports
    // added or removed any.
    EXPECT_EQ(w.projects().GetProjectCount(), 1);
}

} // namespace
} // namespace qn::test::xml
