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
#include <sys/wait.h>
#include <unistd.h>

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

namespace file_saver_folder_test {

// Root may write anywhere: the check runs in a child that has dropped to nobody and answers
// through its exit status, one bit a case.
TEST(WritableFolder, OnlyAnExistingFolderThatTakesFilesIsWritable)
{
    qn::test::TempDir dir;
    const fs::path root = dir / "folders";
    fs::create_directories(root);
    const fs::path open = root / "open";
    const fs::path readOnly = root / "read-only";
    const fs::path file = root / "a file";
    fs::create_directory(open);
    fs::create_directory(readOnly);
    std::ofstream(file) << "x";
    ::chmod(open.c_str(), 0777);
    ::chmod(readOnly.c_str(), 0555);
    struct Case {
        const char* name;
        fs::path folder;
        bool writable;
    } cases[] = {
        {"a folder open to all", open, true},
        {"a read-only folder", readOnly, false},
        {"a file", file, false},
        {"a missing folder", root / "missing", false},
        {"no path", fs::path(), false},
    };
    auto verdicts = [&] {
        int bits = 0;
        for (size_t i = 0; i < std::size(cases); ++i)
            if (QNIsWritableFolder(cases[i].folder) == cases[i].writable)
                bits |= 1 << i;
        return bits;
    };
    int bits = 0;
    if (::geteuid() == 0) {
        // The child must reach the folders: every folder of the test's own on the way may be
        // entered, up to the shared temporary folder (the first open to all).
        for (fs::path p = root; p != p.parent_path(); p = p.parent_path()) {
            if ((fs::status(p).permissions() & fs::perms::others_write) != fs::perms::none)
                break;
            ::chmod(p.c_str(), 0755);
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(255);
            ::_exit(verdicts());
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 255) << "could not drop to nobody";
        bits = WEXITSTATUS(status);
    } else {
        bits = verdicts();
    }
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(bits & (1 << i)) << cases[i].name;
}

} // namespace file_saver_folder_test
