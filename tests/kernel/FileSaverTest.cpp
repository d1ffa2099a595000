#include "kernel/QNArch.h"
#include "kernel/QNFileSaver.h"
#include "kernel/QNText.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

bool WriteOne(CQNArch& a)
{
    a.WriteString("new content");
    return true;
}

std::vector<std::string> HiddenEntries(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().front() == '.')
            names.push_back(entry.path().filename().string());
    return names;
}

// A name at the file system's limit still saves: the temporary name is short and fixed.
TEST_F(SafeSave, TargetWithTheLongestNameSaves)
{
    const fs::path longest = m_dir / (std::string(251, 'p') + ".vnp");
    std::ofstream(longest) << "original";
    const auto done = StoreToPath(U16(longest), WriteOne);
    ASSERT_TRUE(done.ok()) << done.error().message;
    EXPECT_EQ(ReadBytes(longest), std::string("\x0b\0\0\0new content", 15));
    EXPECT_TRUE(HiddenEntries(m_dir.path()).empty());
}

// A save killed midway leaves its temporary file; the next save of that file removes it, but
// not the one of a save still running.
TEST_F(SafeSave, NextSaveRemovesTheTemporaryFileOfADeadSave)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CQNFileSaver saver(U16(m_target));
        saver.GetFile().Write("half", 4, 0);
        saver.GetFile().Flush();
        ::_exit(saver.IsOpen() ? 0 : 1); // no destructor: as if killed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(HiddenEntries(m_dir.path()).size(), 1u);
    const std::string dead = HiddenEntries(m_dir.path()).front();
    EXPECT_LE(dead.size(), m_target.filename().string().size() + 9);

    CQNFileSaver running(U16(m_target)); // another save of the same file, still going
    ASSERT_TRUE(running.IsOpen());
    ASSERT_TRUE(StoreToPath(U16(m_target), WriteOne).ok());
    const std::vector<std::string> left = HiddenEntries(m_dir.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left.front(), dead); // the running save's own file stays
}

// Every failure names the file and the system's reason.
TEST_F(SafeSave, FailuresNameTheFileAndTheReason)
{
    const fs::path folder = m_dir / "folder.vnp";
    fs::create_directory(folder);
    const fs::path tooLong = m_dir / (std::string(256, 'n') + ".vnp");
    const fs::path protectedFile = m_dir / "protected.vnp";
    std::ofstream(protectedFile) << "kept";
    ::chmod(protectedFile.c_str(), 0444);
    struct Case {
        const char* name;
        fs::path target;
        const char* reason;
    };
    const Case cases[] = {
        {"NoFolder", m_dir / "none/plan.vnp", "No such file or directory"},
        {"NameTooLong", tooLong, "File name too long"},
        {"AFolder", folder, "Is a directory"},
        {"WriteProtected", protectedFile, "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto done = StoreToPath(U16(c.target), WriteOne);
        ASSERT_FALSE(done.ok());
        EXPECT_EQ(done.error().message,
                  "The file \"" + c.target.string() + "\" could not be saved: " + c.reason + ".");
    }
    EXPECT_EQ(ReadBytes(protectedFile), "kept");
}

// The disk fills while writing (a file size limit stands in for the full disk): the reason is
// the system's and the old file stays whole.
TEST_F(SafeSave, DiskFullWhileWritingSaysWhyAndKeepsTheOldFile)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto done = StoreToPath(U16(m_target), [](CQNArch& a) {
            const std::string block(1 << 16, 'x');
            a.Write(block.data(), block.size(), 1);
            return true;
        });
        const bool said = !done.ok() && done.error().message.find("File too large") != std::string::npos;
        ::_exit(said ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadBytes(m_target), "original");
    EXPECT_EQ(EntriesIn(m_dir.path()), 1u);
}

// A folder the user may not write into: the reason is "Permission denied" (root would write).
TEST_F(SafeSave, ReadOnlyFolderIsRefusedWithTheReason)
{
    const fs::path folder = m_dir / "locked";
    fs::create_directory(folder);
    const fs::path target = folder / "plan.vnp";
    std::ofstream(target) << "original";
    ::chmod(target.c_str(), 0666);
    ::chmod(folder.c_str(), 0555);
    const auto verdict = qn::test::RunAsOrdinaryUser({m_dir.path()}, [&target] {
        const auto done = StoreToPath(U16(target), WriteOne);
        return !done.ok() && done.error().message.find("Permission denied") != std::string::npos &&
               ReadBytes(target) == "original";
    });
    ::chmod(folder.c_str(), 0755);
    if (verdict == qn::test::ChildVerdict::NoOrdinaryUser)
        GTEST_SKIP() << "running as root without a user \"nobody\" to drop to";
    EXPECT_EQ(verdict, qn::test::ChildVerdict::Passed);
}

// Through a symbolic link the real file is replaced, in its own folder; the link stays.
TEST_F(SafeSave, SymbolicLinkIsFollowedToTheRealFile)
{
    const fs::path elsewhere = m_dir / "elsewhere";
    fs::create_directory(elsewhere);
    const fs::path real = elsewhere / "real.vnp";
    std::ofstream(real) << "original";
    const fs::path link = m_dir / "link.vnp";
    fs::create_symlink(real, link);
    ASSERT_TRUE(StoreToPath(U16(link), WriteOne).ok());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), std::string("\x0b\0\0\0new content", 15));
    EXPECT_EQ(EntriesIn(elsewhere), 1u);
}

// A link whose file does not exist yet names the file to make: the save makes it there, in
// its own folder, through a relative link and a link to a link alike; the links stay.
TEST_F(SafeSave, DanglingSymbolicLinkMakesTheFileItNames)
{
    const fs::path elsewhere = m_dir / "elsewhere";
    fs::create_directory(elsewhere);
    struct Case {
        const char* name;
        fs::path link;
        fs::path target; // what the link holds
        fs::path made;
    };
    const Case cases[] = {
        {"Absolute", m_dir / "a.vnp", elsewhere / "a-real.vnp", elsewhere / "a-real.vnp"},
        {"Relative", m_dir / "b.vnp", "elsewhere/b-real.vnp", elsewhere / "b-real.vnp"},
        {"LinkToALink", m_dir / "c.vnp", "b2.vnp", elsewhere / "c-real.vnp"},
    };
    fs::create_symlink("elsewhere/c-real.vnp", m_dir / "b2.vnp");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_symlink(c.target, c.link);
        ASSERT_TRUE(StoreToPath(U16(c.link), WriteOne).ok());
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(ReadBytes(c.made), std::string("\x0b\0\0\0new content", 15));
    }
}

// Another name of the file keeps the old content, and that is known before the save.
TEST_F(SafeSave, HardLinkIsReportedBeforeItBreaks)
{
    EXPECT_FALSE(BreaksHardLinks(U16(m_target)));
    const fs::path other = m_dir / "other.vnp";
    fs::create_hard_link(m_target, other);
    EXPECT_TRUE(BreaksHardLinks(U16(m_target)));
    ASSERT_TRUE(StoreToPath(U16(m_target), WriteOne).ok());
    EXPECT_EQ(ReadBytes(other), "original");
    EXPECT_FALSE(BreaksHardLinks(U16(m_target)));
}

// Owner and group of the replaced file carry over where the saver may give them (as root).
TEST_F(SafeSave, OwnerAndGroupAreKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the administrator may give a file to another owner";
    ASSERT_EQ(::chown(m_target.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(StoreToPath(U16(m_target), WriteOne).ok());
    struct stat info {};
    ASSERT_EQ(::stat(m_target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// The previous version stays beside the file as one backup, replaced by each save.
TEST_F(SafeSave, BackupHoldsThePreviousVersion)
{
    const fs::path backup = m_dir / "plan.vnp.bak";
    ASSERT_TRUE(StoreToPath(U16(m_target), WriteOne, true).ok());
    EXPECT_EQ(ReadBytes(backup), "original");
    const std::string first = ReadBytes(m_target);
    ASSERT_TRUE(StoreToPath(U16(m_target), [](CQNArch& a) { a.WriteString("second"); return true; }, true).ok());
    EXPECT_EQ(ReadBytes(backup), first);
    EXPECT_EQ(EntriesIn(m_dir.path()), 2u);
    // A save that fails leaves both as they were.
    EXPECT_FALSE(StoreToPath(U16(m_target), [](CQNArch&) { return false; }, true).ok());
    EXPECT_EQ(ReadBytes(backup), first);
    // A check that refuses the written file keeps it from replacing anything.
    const auto refused = StoreToPath(U16(m_target), WriteOne, true, [](std::u16string_view) -> qn::Result<void> {
        return qn::Fail(9, "refused");
    });
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(ReadBytes(backup), first);
    EXPECT_EQ(EntriesIn(m_dir.path()), 2u);
}

// A save killed after it made the backup and before it replaced the file leaves the backup as a
// second name of the file: the next save keeps it and leaves nothing else beside the two.
TEST_F(SafeSave, BackupLeftNamingTheFileByAKilledSaveStaysAlone)
{
    const fs::path backup = m_dir / "plan.vnp.bak";
    fs::create_hard_link(m_target, backup);
    ASSERT_TRUE(StoreToPath(U16(m_target), WriteOne, true).ok());
    EXPECT_EQ(ReadBytes(backup), "original");
    EXPECT_NE(ReadBytes(m_target), "original");
    EXPECT_EQ(HiddenEntries(m_dir.path()), std::vector<std::string>{});
    EXPECT_EQ(EntriesIn(m_dir.path()), 2u);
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
    // A folder whose file system takes no files, whatever its modes tell root.
    if (std::error_code error; fs::is_directory("/sys/kernel", error)) {
        EXPECT_FALSE(QNIsWritableFolder("/sys/kernel"));
    }
    // The probe leaves nothing behind.
    EXPECT_TRUE(QNIsWritableFolder(open));
    EXPECT_TRUE(fs::is_empty(open));
}

} // namespace file_saver_folder_test
