/*
 * Runs documents against one shared CGTDocumentOperations and checks what it leaves behind: files
 * in a temporary folder, project trees, messages and report managers. A test builds a workspace
 * with NewDocument, which plugs the fixture's operations into the document, and calls the
 * document's export, import or report methods, which act through those operations. Options
 * providers and the report list shower take the place of dialogs, and an empty answer from a
 * provider stands for a cancelled one. Report managers are kept per document, so a test that asked
 * for one calls ReleaseDocument while the workspace is still alive.
 */
#include "appdata/GTDocumentOperations.h"

#include "format/NBStringResDecoder.h"
#include "kernel/QNText.h"
#include "model/GTAssignmentManager.h"
#include "model/GTResourceManager.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "reports/GTRResourceSource.h"
#include "reports/GTReport.h"
#include "reports/GTReportManager.h"
#include "reports/NBROutput.h"
#include "tests/model/DocumentWorkspace.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Strings = std::vector<std::string>;

// Reads in binary mode, so the CR LF pairs of an outline arrive unchanged. A file that does not
// exist gives an empty string, which is what a cancelled export yields.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::u16string Wide(const std::filesystem::path& path)
{
    return qn::Utf8ToUtf16(path.string());
}

struct DocumentOperations : ::testing::Test {
    qn::test::TempDir dir;
    qn::test::TestApplicationSettings settings;
    CNBStringResDecoder decoder;
    // Built from the folder and the decoder, so it has to be declared after them. Workspaces are
    // locals of the tests and go before the operations they point to.
    CGTDocumentOperations operations{Wide(dir.path()), nullptr, decoder};

    std::unique_ptr<DocumentWorkspace> NewDocument()
    {
        auto w = std::make_unique<DocumentWorkspace>(settings);
        w->doc->SetOperations(&operations);
        return w;
    }
    // Two projects, "Alpha" with tasks a1 a2 and "Beta" with b1.
    static void Fill(DocumentWorkspace& w)
    {
        // Each chain lands in a project of its own. The renaming is done inside an update bracket,
        // which closes when the function returns.
        w.AddChain({u"a1", u"a2"});
        w.AddChain({u"b1"});
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        int i = 0;
        for (auto it = w.projects().GetProjects(); !it.IsEnd(); it.Next(), ++i)
            it.GetCurrent()->SetName(i == 0 ? u"Alpha" : u"Beta");
    }
    // Does not look for the end of the list: index must be below the number of projects.
    static CGTProject* ProjectAt(DocumentWorkspace& w, int index)
    {
        auto it = w.projects().GetProjects();
        for (int i = 0; i < index; ++i)
            it.Next();
        return static_cast<CGTProject*>(it.GetCurrent());
    }
    // Every project as "Name{task task}".
    static std::string Trees(DocumentWorkspace& w)
    {
        std::string out;
        for (auto it = w.projects().GetProjects(); !it.IsEnd(); it.Next()) {
            out += (out.empty() ? "" : " ") + qn::Utf16ToUtf8(it.GetCurrent()->GetName()) + "{";
            IGTTreeItemManager* tree = it.GetCurrent()->GetTreeItemManager();
            bool first = true;
            for (auto items = tree->GetItems(nullptr, false); !items.IsEnd(); items.Next(), first = false)
                out += (first ? "" : " ") + qn::Utf16ToUtf8(items.GetCurrent()->GetTask()->GetName());
            out += "}";
        }
        return out;
    }
};

TEST_F(DocumentOperations, MSProjectXmlExportTakesTheDialogsChoice)
{
    struct Case {
        const char* name;
        bool provider;
        bool cancel;
        int project; // index of the chosen project, -1 for all
        bool written;
        Strings present;
        Strings absent;
    } cases[] = {
        {"no dialog: every project", false, false, -1, true, {"<Name>Alpha</Name>", "<Name>b1</Name>"}, {}},
        {"all projects chosen", true, false, -1, true, {"<Name>Alpha</Name>", "<Name>b1</Name>"}, {}},
        {"one project chosen", true, false, 1, true, {"<Name>b1</Name>"}, {"<Name>a1</Name>"}},
        {"cancelled", true, true, -1, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = NewDocument();
        Fill(*w);
        if (c.provider) {
            // Project id 0 asks for the whole document; a chosen index is turned into that
            // project's own id, so the row with project 1 exports Beta alone.
            const std::int32_t id = c.project < 0 ? 0 : ProjectAt(*w, c.project)->GetID();
            operations.SetMSProjectXmlOptionsProvider(
                [&c, id](CGTDocument&) -> std::optional<MSProjectXmlExportOptions> {
                    // An empty optional means the dialog was cancelled: the export reports failure
                    // and writes no file.
                    if (c.cancel)
                        return std::nullopt;
                    MSProjectXmlExportOptions options;
                    options.projectId = id;
                    return options;
                });
        } else {
            // The rows share one operations object, so a row without a provider must clear what an
            // earlier one may have set; every project is then exported.
            operations.SetMSProjectXmlOptionsProvider(nullptr);
        }
        const auto path = dir / (std::string(c.name) + ".xml");
        EXPECT_EQ(w->doc->ExportMSProjectXML(Wide(path)).ok(), c.written);
        EXPECT_EQ(std::filesystem::exists(path), c.written);
        const std::string xml = ReadAll(path);
        for (const std::string& text : c.present)
            EXPECT_NE(xml.find(text), std::string::npos) << text;
        for (const std::string& text : c.absent)
            EXPECT_EQ(xml.find(text), std::string::npos) << text;
    }
}

TEST_F(DocumentOperations, MSProjectXmlWrittenByOneDocumentIsImportedByAnother)
{
    auto source = NewDocument();
    source->AddChain({u"first", u"second", u"third"});
    const auto path = dir / "plan.xml";
    ASSERT_TRUE(source->doc->ExportMSProjectXML(Wide(path)));

    auto target = NewDocument();
    ASSERT_TRUE(target->doc->ImportMSProjectXML(Wide(path)).ok());
    ASSERT_EQ(target->projects().GetProjectCount(), 1);
    // The text before the brace is the project's name, which is not part of this check.
    EXPECT_EQ(Trees(*target).substr(Trees(*target).find('{')), "{first second third}");
    // The failed import adds no project to the one already read.
    EXPECT_FALSE(target->doc->ImportMSProjectXML(Wide(dir / "missing.xml")).ok());
    EXPECT_EQ(target->projects().GetProjectCount(), 1);
}

TEST_F(DocumentOperations, AnMSProjectXmlImportTellsWhyItFailedOrWhatItLeftOut)
{
    const std::string link = "<PredecessorLink><PredecessorUID>9</PredecessorUID></PredecessorLink>";
    // The told fragments come from the message, and the list stays empty where the import must be
    // silent. In the row with two Hyperlink elements the message counts 2 elements of 1 kind, and
    // the duration PTxH is its 1 unreadable value. The binary row passes a length of 16, because
    // the zero bytes inside would end a plain C string early.
    const struct Case {
        const char* name;
        std::string file;
        bool imported;
        Strings told; // in the message, in this order
        bool logged;  // the message names the log beside the file
    } cases[] = {
        {"damaged", "<?xml version='1.0'?>\n<Project><Tasks><Task><Name>A</Task>", false,
         {"Error: Parsing error occures. Line 2, column", "mismatch", "(inside <Name>)", "See the log ",
          "damaged.xlog."},
         true},
        {"another vendor's file", "<?xml version='1.0'?><Schedule><Task/></Schedule>", false,
         {"not an MS Project XML file", "<Schedule>", "See the log "}, true},
        {"binary data", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), false, {"The file is not XML."}, false},
        {"a link to a task the file lacks",
         "<Project><Tasks><Task><UID>1</UID><Name>A</Name>" + link + "</Task></Tasks></Project>", true,
         {"The file was imported, but not all of it:", "1 link of the file could not be made and was skipped.",
          "See the log ", "a link to a task the file lacks.xlog."},
         true},
        {"elements without a place and a broken duration",
         "<Project><Tasks><Task><UID>1</UID><Name>A</Name><Duration>PTxH</Duration><Hyperlink>h</Hyperlink>"
         "</Task><Task><UID>2</UID><Name>B</Name><Hyperlink>i</Hyperlink></Task></Tasks></Project>",
         true,
         {"The file was imported, but not all of it:", "2 elements of the file (1 kind)", "left out",
          "1 value of the file could not be read", "See the log "},
         true},
        {"whole", "<Project><Tasks><Task><UID>1</UID><Name>A</Name></Task></Tasks></Project>", true, {}, false},
        // What the workspace computes itself is not left out: such a file opens without a word.
        {"whole with what MS Project computed",
         "<Project><SaveVersion>14</SaveVersion><Tasks><Task><UID>1</UID><Name>A</Name><Summary>0</Summary>"
         "<Cost>0</Cost><BCWS>0</BCWS><TotalSlack>0</TotalSlack><EarlyStart>2026-01-05T08:00:00</EarlyStart>"
         "<Priority>500</Priority></Task></Tasks></Project>",
         true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = NewDocument();
        const auto path = dir / (std::string(c.name) + ".xml");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the import opens it.
        std::ofstream(path, std::ios::binary) << c.file;
        const GTImportResult imported = w->doc->ImportMSProjectXML(Wide(path));
        EXPECT_EQ(imported.ok(), c.imported);
        // A successful import can carry a message too, about what was skipped; a failed one has it
        // in the error.
        const std::string message = imported.ok() ? *imported : imported.error().message;
        size_t at = 0;
        for (const std::string& text : c.told) {
            // Each search starts where the last fragment was found, which enforces their order.
            // After a miss, at is npos and the later fragments miss as well.
            at = message.find(text, at);
            EXPECT_NE(at, std::string::npos) << text << " in " << message;
        }
        if (c.told.empty()) {
            EXPECT_EQ(message, "");
        }
        // The log has the XML file's name with the ending .xlog and lies in the same folder.
        EXPECT_EQ(message.find((dir / (std::string(c.name) + ".xlog")).string()) != std::string::npos, c.logged)
            << message;
    }
    const GTImportResult missing = NewDocument()->doc->ImportMSProjectXML(Wide(dir / "missing.xml"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().message, "The file does not exist.");
}

TEST_F(DocumentOperations, AWorkbookThatCannotBeWrittenSaysWhy)
{
    auto w = NewDocument();
    Fill(*w);
    qn::CGTReportManager* manager = operations.GetReportManager(*w->doc);
    ASSERT_NE(manager, nullptr);
    manager->SetOutputKind(qn::INBROutput::kExcel);
    // This folder is not created, so the run below has nowhere to put its file.
    manager->SetReportFolder(Wide(dir / "no such folder"));
    auto* report = dynamic_cast<qn::CGTReport*>(manager->GetReport(2));
    ASSERT_NE(report, nullptr);
    EXPECT_FALSE(report->Run());
    const std::string& why = report->GetLastError();
    // rfind with position 0 can match at the start alone, so this tests for a prefix: the message
    // begins with the path that could not be created.
    EXPECT_EQ(why.rfind("Cannot create " + (dir / "no such folder").string(), 0), 0u) << why;
    // libgsf's own words follow the path.
    EXPECT_NE(why.find(".xls: "), std::string::npos) << why;
    EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;

    manager->SetReportFolder(Wide(dir.path()));
    // The same report succeeds once the folder exists, and success clears the earlier error.
    EXPECT_TRUE(report->WriteReport(*manager->GetOutput()));
    EXPECT_EQ(report->GetLastError(), "");
    operations.ReleaseDocument(*w->doc);
}

TEST_F(DocumentOperations, ANewReportFolderIsWhereAnOpenWorkspacesNextReportLands)
{
    auto w = NewDocument();
    Fill(*w);
    qn::CGTReportManager* manager = operations.GetReportManager(*w->doc);
    ASSERT_NE(manager, nullptr);
    const std::filesystem::path moved = dir / "moved";
    std::filesystem::create_directory(moved);
    // Set on the operations and not on the manager, which was made before: managers already in use
    // must take the folder too.
    operations.SetReportFolder(Wide(moved));
    EXPECT_EQ(manager->GetReportFolder(), Wide(moved));
    auto* report = dynamic_cast<qn::CGTReport*>(manager->GetReport(2));
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->WriteReport(*manager->GetOutput()));
    EXPECT_FALSE(std::filesystem::is_empty(moved));
    // A manager made later takes the new folder too.
    auto other = NewDocument();
    EXPECT_EQ(operations.GetReportManager(*other->doc)->GetReportFolder(), Wide(moved));
    operations.ReleaseDocument(*w->doc);
    operations.ReleaseDocument(*other->doc);
}

TEST_F(DocumentOperations, TheChosenPaperIsEveryRtfReportsOpenWorkspacesAndLaterOnes)
{
    // Writes report 2 as RTF into a folder of its own and returns the paper size from the first
    // file found, the text from \paperw up to the next \marg. When \paperw is absent the whole
    // text is returned, so a failed comparison shows the file.
    const auto paperOfReport = [this](DocumentWorkspace& w, const char* folder) {
        qn::CGTReportManager* manager = operations.GetReportManager(*w.doc);
        manager->SetOutputKind(qn::INBROutput::kRtf);
        const std::filesystem::path into = dir / folder;
        std::filesystem::create_directory(into);
        manager->SetReportFolder(Wide(into));
        auto* report = dynamic_cast<qn::CGTReport*>(manager->GetReport(2));
        EXPECT_TRUE(report && report->WriteReport(*manager->GetOutput()));
        for (const auto& entry : std::filesystem::directory_iterator(into)) {
            const std::string rtf = ReadAll(entry.path());
            const size_t at = rtf.find("\\paperw");
            return at == std::string::npos ? rtf : rtf.substr(at, rtf.find("\\marg", at) - at);
        }
        return std::string("no report");
    };
    // A size no locale names, so that the printer's paper cannot pass for the locale's.
    const qn::CNBROutputRTF::Paper printers{17000, 23000};
    auto w = NewDocument();
    Fill(*w);
    // Made before the paper is set, so the first check covers a manager already in use and the
    // second, for the later workspace, one made afterwards.
    operations.GetReportManager(*w->doc);
    operations.SetRtfPaper(printers);
    EXPECT_EQ(paperOfReport(*w, "open"), "\\paperw17000\\paperh23000");
    auto later = NewDocument();
    Fill(*later);
    EXPECT_EQ(paperOfReport(*later, "later"), "\\paperw17000\\paperh23000");
    operations.ReleaseDocument(*w->doc);
    operations.ReleaseDocument(*later->doc);
}

TEST_F(DocumentOperations, OutlineExportTakesTheDialogsIndentAndReadsBack)
{
    auto source = NewDocument();
    Fill(*source);
    const auto tabs = dir / "tabs.txt";
    // With no provider the indent is a tab; the line >>New Map separates the two projects.
    ASSERT_TRUE(source->doc->ExportOutline(Wide(tabs)));
    EXPECT_EQ(ReadAll(tabs), "Alpha\r\n\ta1\r\n\ta2\r\n>>New Map\r\nBeta\r\n\tb1\r\n");

    operations.SetOutlineOptionsProvider([](CGTDocument&) -> std::optional<GTOutlineExportOptions> {
        GTOutlineExportOptions options;
        options.indentChar = 1;
        return options;
    });
    const auto blanks = dir / "blanks.txt";
    ASSERT_TRUE(source->doc->ExportOutline(Wide(blanks)));
    EXPECT_EQ(ReadAll(blanks), "Alpha\r\n a1\r\n a2\r\n>>New Map\r\nBeta\r\n b1\r\n");

    operations.SetOutlineOptionsProvider([](CGTDocument&) { return std::optional<GTOutlineExportOptions>(); });
    EXPECT_FALSE(source->doc->ExportOutline(Wide(dir / "cancelled.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir / "cancelled.txt"));

    auto target = NewDocument();
    // Reads the file indented with blanks; the >>New Map line makes it two projects again, and
    // nothing is left to undo.
    ASSERT_TRUE(target->doc->ImportOutline(Wide(blanks), 0).ok());
    EXPECT_EQ(Trees(*target), "Alpha{a1 a2} Beta{b1}");
    EXPECT_FALSE(target->doc->HasUndo());
}

TEST_F(DocumentOperations, ReportManagerIsMadeOnceAndKeptUntilTheDocumentIsReleased)
{
    auto w = NewDocument();
    Fill(*w);
    std::vector<qn::CGTReportManager*> shown;
    // Keeps the addresses, which shows whether two calls got the same manager.
    operations.SetReportListShower([&](CGTDocument&, qn::CGTReportManager& manager) { shown.push_back(&manager); });

    w->doc->OnReports();
    w->doc->OnReports();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], shown[1]);
    qn::CGTReportManager& manager = *shown[0];
    EXPECT_EQ(manager.GetKernel(), w->doc->GetKernel());
    EXPECT_EQ(manager.GetGroupCount(), 4);
    EXPECT_EQ(manager.GetOutputKind(), 1);
    EXPECT_NE(manager.GetOutput(), nullptr);
    EXPECT_NE(manager.GetFormatManager(), nullptr);
    EXPECT_EQ(manager.GetReportFolder(), Wide(dir.path()));

    // Resource names come from the workspace.
    CGTResource* worker = nullptr;
    {
        // The bracket closes before the name is looked up. The worker is created after the
        // manager, so the name has to come from the workspace as it is now, not from a copy taken
        // earlier.
        CQNUpdateBracket<CQNKernel> update(w->kernel());
        auto& resources = w->Manager<CGTResourceManager>(kGTClassResourceManager);
        worker = resources.CreateResource(GTResourceWorker, false);
        worker->SetName(u"Ann");
    }
    ASSERT_NE(manager.GetResourceSource(), nullptr);
    EXPECT_EQ(manager.GetResourceSource()->FindResourceName(worker->GetID()), std::optional<std::u16string>(u"Ann"));
    EXPECT_EQ(manager.GetResourceSource()->FindResourceName(-5), std::nullopt);

    // Another document has its own; a released document gets a fresh one.
    auto other = NewDocument();
    other->doc->OnReports();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[2], shown[0]);
    // Marks the old manager with a folder of its own. After the release the folder is back to the
    // temporary one, which proves a new manager; comparing addresses would not, as memory can be
    // reused. The old reference must not be used past the release.
    manager.SetReportFolder(u"/elsewhere");
    operations.ReleaseDocument(*w->doc);
    qn::CGTReportManager* fresh = operations.GetReportManager(*w->doc);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetReportFolder(), Wide(dir.path()));
    operations.ReleaseDocument(*w->doc);
    operations.ReleaseDocument(*other->doc);
}

TEST_F(DocumentOperations, WithoutAReportListTheManagerIsStillMade)
{
    auto w = NewDocument();
    // No report list shower is set here; OnReports must return normally and the document must
    // still get a manager.
    w->doc->OnReports();
    EXPECT_NE(operations.GetReportManager(*w->doc), nullptr);
    operations.ReleaseDocument(*w->doc);
}

} // namespace
