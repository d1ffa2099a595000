#include "kernel/QNArch.h"
#include "kernel/QNFileSaver.h"
#include "kernel/QNText.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

std::u16string U16(const fs::path& p) { return qn::Utf8ToUtf16(p.string()); }

std::string ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t EntriesIn(const fs::path& dir)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

class SafeSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_target = m_dir / "plan.vnp";
        std::ofstream(m_target, std::ios::binary) << "original";
        ::chmod(m_target.c_str(), 0640);
    }

    qn::test::TempDir m_dir;
    fs::path m_target;
};

TEST_F(SafeSave, SuccessReplacesTheTargetAndKeepsItsPermissions)
{
    const auto done = StoreToPath(U16(m_target), [](CQNArch& a) {
        a.WriteString("new content");
        return true;
    });
    ASSERT_TRUE(done.ok()) << done.error().message;
    EXPECT_EQ(ReadBytes(m_target), std::string("\x0b\0\0\0new content", 15));
    struct stat info {};
    ASSERT_EQ(::stat(m_target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(EntriesIn(m_dir.path()), 1u); // no temporary file left
}

TEST_F(SafeSave, NewFileIsCreated)
{
    const fs::path fresh = m_dir / "fresh.vnp";
    ASSERT_TRUE(StoreToPath(U16(fresh), [](CQNArch& a) { a.WriteUInt(1); return true; }).ok());
    EXPECT_EQ(fs::file_size(fresh), 4u);
}

// Whatever goes wrong while saving, the file on disk stays the old one.
TEST_F(SafeSave, FailuresLeaveTheOriginalUntouched)
{
    struct Case {
        const char* name;
        std::function<bool(CQNArch&)> store;
    };
    const Case cases[] = {
        {"writer answers false", [](CQNArch& a) { a.WriteUInt(1); return false; }},
        {"archive failed", [](CQNArch& a) { a.WriteUInt(1); a.SetFailure(EQNArchFailure::ShortWrite); return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto done = StoreToPath(U16(m_target), c.store);
        EXPECT_FALSE(done.ok());
        EXPECT_FALSE(done.error().message.empty());
        EXPECT_EQ(ReadBytes(m_target), "original");
        EXPECT_EQ(EntriesIn(m_dir.path()), 1u);
    }
}

TEST_F(SafeSave, AbandonedSaverRemovesItsTemporaryFile)
{
    {
        CQNFileSaver saver(U16(m_target));
        ASSERT_TRUE(saver.IsOpen());
        saver.GetFile().Write("half", 4, 0);
        EXPECT_EQ(EntriesIn(m_dir.path()), 2u);
        EXPECT_EQ(ReadBytes(m_target), "original"); // not truncated while writing
    }
    EXPECT_EQ(ReadBytes(m_target), "original");
    EXPECT_EQ(EntriesIn(m_dir.path()), 1u);
}

TEST_F(SafeSave, TargetThatCannotBeReplacedIsReported)
{
    const fs::path folder = m_dir / "folder.vnp";
    fs::create_directory(folder);
    const auto done = StoreToPath(U16(folder), [](CQNArch& a) { a.WriteUInt(1); return true; });
    EXPECT_FALSE(done.ok());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(EntriesIn(m_dir.path()), 2u); // the original and the folder, nothing else
}

TEST_F(SafeSave, MissingFolderIsReported)
{
    const auto done = StoreToPath(U16(m_dir / "no/such/plan.vnp"), [](CQNArch&) { return true; });
    EXPECT_FALSE(done.ok());
}

} // namespace
