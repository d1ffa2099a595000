/*
 * Checks how a workbook reaches the disk: through Close, through destruction, over an existing
 * file, and when creating or writing the file fails. The workbook tests work in a temporary
 * directory of their own, get a store for a path, and read the finished file back with an
 * independent reader or check that none exists. The store must be closed or destroyed before the
 * file is read. The last test calls the bare compound file without creating it first.
 */
#include "reports/workbook/QNCompoundFile.h"
#include "tests/reports/WorkbookFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include <sys/resource.h>

namespace qn::test {
namespace {

std::unique_ptr<IQNExcelStore> MakeStore(const std::filesystem::path& path)
{
    return CreateExcelStore(Utf8ToUtf16(path.string()));
}

TEST(WorkbookFile, WritesOneWorkbookStreamUnderTheWorksheetClass)
{
    TempDir dir;
    const auto path = dir / "report.xls";
    std::vector<uint8_t> expected;
    {
        auto store = MakeStore(path);
        ASSERT_NE(store, nullptr);
        store->GetSheet(0)->GetCell(0, 0)->SetString(u"Name");
        // Taken before Close, so the comparison below also requires that building the stream here
        // leaves the bytes written later unchanged.
        expected = static_cast<CQNExcelStore&>(*store).BuildStream();
        EXPECT_TRUE(store->Close().ok());
    }
    CompoundFileContent content;
    std::string error;
    ASSERT_TRUE(ReadCompoundFile(path, &content, &error)) << error;
    EXPECT_EQ(content.classId, "00020820-0000-0000-C000-000000000046");
    EXPECT_EQ(content.workbook, expected);
    EXPECT_GE(content.workbook.size(), 4096u);
    EXPECT_TRUE(WalkWorkbook(content.workbook).empty());
}

TEST(WorkbookFile, DestroyingTheWorkbookWritesIt)
{
    TempDir dir;
    const auto path = dir / "report.xls";
    // The temporary store dies at the end of this statement, so the file is complete before it is
    // read below.
    MakeStore(path)->GetSheet(0)->GetCell(1, 1)->SetNumber(3);
    CompoundFileContent content;
    std::string error;
    ASSERT_TRUE(ReadCompoundFile(path, &content, &error)) << error;
    const auto sheets = SheetsOf(SplitRecords(content.workbook));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(CountOf(sheets[0], 0x0203), 1u);
}

TEST(WorkbookFile, ReplacesAnExistingFile)
{
    TempDir dir;
    const auto path = dir / "report.xls";
    std::ofstream(path) << "not a workbook";
    ASSERT_TRUE(MakeStore(path)->Close().ok());
    CompoundFileContent content;
    std::string error;
    EXPECT_TRUE(ReadCompoundFile(path, &content, &error)) << error;
}

TEST(WorkbookFile, APathThatCannotBeCreatedGivesNoWorkbook)
{
    TempDir dir;
    const auto path = dir / "missing" / "report.xls";
    testing::internal::CaptureStderr();
    Error why;
    auto store = CreateExcelStore(Utf8ToUtf16(path.string()), &why);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(store, nullptr);
    EXPECT_EQ(err, "") << "the reason goes to the caller";
    EXPECT_NE(why.message.find("No such file or directory"), std::string::npos) << why.message;
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Files of this process may not grow past a limit while alive: writes beyond it fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // By default SIGXFSZ ends the process. It is ignored before the limit is lowered, so that
        // a write beyond the limit returns an error instead.
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered; the hard one stays, which lets the destructor raise the
        // soft limit again.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

TEST(WorkbookFile, AFailedWriteIsReportedByCloseAndLeavesNoFile)
{
    TempDir dir;
    const auto path = dir / "report.xls";
    auto store = MakeStore(path);
    ASSERT_NE(store, nullptr);
    // Even at four bytes a cell, 5000 cells take 20000 bytes, more than the 16384 allowed below.
    for (int r = 0; r < 5000; ++r)
        store->GetSheet(0)->GetCell(0, r)->SetString(u"a text that makes the stream large");
    // Declared outside the block so that the limit is lifted before the checks, whose own output
    // could otherwise run into it.
    Result<void> closed;
    {
        FileSizeLimit limit(16 * 1024);
        closed = store->Close();
    }
    EXPECT_FALSE(closed.ok());
    EXPECT_FALSE(std::filesystem::exists(path));
    // The first answer stays, and a closed workbook says nothing more when destroyed.
    EXPECT_FALSE(store->Close().ok());
    testing::internal::CaptureStderr();
    store.reset();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Without a created file each operation must report failure through its return value, Close
// included.
TEST(CompoundFile, CallsBeforeCreateFail)
{
    CQNCompoundFile file;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.SetClass({}));
    EXPECT_FALSE(file.CreateStream("Workbook").ok());
    EXPECT_FALSE(file.WriteStream({1, 2, 3}).ok());
    EXPECT_FALSE(file.Close().ok());
}

} // namespace
} // namespace qn::test
