/*
 * Gives a test process its private folders and routes soft assertions into gtest. SetUpTestProcess
 * creates g_root, points the environment into it and registers its removal at exit; TempDir and
 * RunAsOrdinaryUser then work below that root. The assertion handler and SoftAssertCatcher share
 * two counters, which decide whether a failed assertion is counted or fails the test.
 */
#include "tests/support/TestSupport.h"

#include "kernel/QNAssert.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNStateUndoManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <system_error>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qn::test {
namespace {

std::filesystem::path g_root;
std::atomic<int> g_catchers{0};
std::atomic<int> g_caught{0};
std::atomic<unsigned> g_tempCounter{0};

void FailOnSoftAssert(const char* expression, const char* file, int line)
{
    if (g_catchers.load() > 0) {
        ++g_caught;
        return;
    }
    ADD_FAILURE_AT(file, line) << "soft assertion failed: " << expression;
}

void RemoveRoot()
{
    if (!g_root.empty()) {
        // The error code keeps a failed delete from throwing during exit.
        std::error_code ec;
        std::filesystem::remove_all(g_root, ec);
    }
}

void SetEnv(const char* name, const std::filesystem::path& value)
{
    std::filesystem::create_directories(value);
    ::setenv(name, value.c_str(), 1);
}

} // namespace

double Day(int year, int month, int day, int hour, int minute)
{
    CQNDateTime t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    return t.GetDayNumber();
}

void SetUpTestProcess()
{
    CQNStateUndoManager::SetConsistencyChecks(true);
    // Read before TMPDIR is replaced below; unset and empty both mean /tmp.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vantrel-test-XXXXXX";
    // mkdtemp writes the real name over the X's in place, so pattern is built afresh for the
    // second try.
    if (::mkdtemp(pattern.data()) == nullptr) {
        pattern = "/tmp/vantrel-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
    }
    g_root = pattern;
    std::atexit(&RemoveRoot);

    SetEnv("HOME", g_root / "home");
    SetEnv("XDG_CONFIG_HOME", g_root / "home/.config");
    SetEnv("XDG_DATA_HOME", g_root / "home/.local/share");
    SetEnv("XDG_CACHE_HOME", g_root / "home/.cache");
    SetEnv("XDG_RUNTIME_DIR", g_root / "runtime");
    std::filesystem::permissions(g_root / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    SetEnv("TMPDIR", g_root / "tmp");

    qn::SetAssertHandler(&FailOnSoftAssert);
}

std::filesystem::path TestDataPath(const std::string& relative)
{
    return std::filesystem::path(VANTREL_TEST_DATA_DIR) / relative;
}

std::filesystem::path SharedTestDataPath(const std::string& relative)
{
    return std::filesystem::path(VANTREL_SHARED_TESTDATA_DIR) / relative;
}

TempDir::TempDir()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "temp";
    // Parameterised tests have slashes in their names, which would make nested folders:
    // "Sizes/Grid.Fits/0" becomes "Sizes_Grid.Fits_0".
    for (char& c : name)
        if (c == '/') c = '_';
    const auto base = g_root.empty() ? std::filesystem::temp_directory_path() : g_root / "tmp";
    // The counter keeps several folders of one test apart.
    m_path = base / (name + "." + std::to_string(g_tempCounter++));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

ChildVerdict RunAsOrdinaryUser(const std::vector<std::filesystem::path>& openFolders, const std::function<bool()>& check)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() == 0) {
        if (!nobody)
            return ChildVerdict::NoOrdinaryUser;
        // The child walks down to the folders through the test root.
        ::chmod(g_root.c_str(), 0711);
        ::chmod((g_root / "tmp").c_str(), 0711);
        for (const auto& folder : openFolders)
            ::chmod(folder.c_str(), 0777);
    }
    // The fallback 0 is not used: root without "nobody" has returned above, and other users skip
    // the switch.
    const uid_t uid = nobody ? nobody->pw_uid : 0;
    const gid_t gid = nobody ? nobody->pw_gid : 0;
    // Output still buffered at the fork would be copied into the child and could be written twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return ChildVerdict::NoOrdinaryUser;
    // The child leaves through _exit, which skips the exit handlers; RemoveRoot would otherwise
    // delete the parent's folders.
    if (child == 0) {
        // Groups go before the uid, since after setuid the child may no longer change them. Exit
        // code 2 reports a failed switch.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        return ChildVerdict::NoOrdinaryUser;
    // A child ended by a signal counts as Failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildVerdict::Passed : ChildVerdict::Failed;
}

SoftAssertCatcher::SoftAssertCatcher()
{
    // Only the first of nested catchers clears the count, so an inner one also sees what was
    // caught before it.
    if (g_catchers++ == 0)
        g_caught = 0;
}

SoftAssertCatcher::~SoftAssertCatcher() { --g_catchers; }

int SoftAssertCatcher::count() const { return g_caught.load(); }

} // namespace qn::test
