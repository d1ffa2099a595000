#pragma once
// Test-process set-up and small helpers shared by every test executable.
//
// Each test process gets its own temporary HOME, XDG config/data/cache/runtime folders and
// TMPDIR (ctest -j runs processes in parallel; no test touches the user's real settings).
// Soft assertions (QN_ASSERT) fail the current test unless a SoftAssertCatcher is alive.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qn::test {

// Called by the test mains before any test runs.
void SetUpTestProcess();

// The day number of a local date and time of day.
double Day(int year, int month, int day, int hour = 0, int minute = 0);

// tests/data/<relative>
std::filesystem::path TestDataPath(const std::string& relative = {});
// ../shared/testdata/<relative>; may not exist (tests skip with a message then).
std::filesystem::path SharedTestDataPath(const std::string& relative = {});

// A fresh folder under the process's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// While alive, soft assertions are counted instead of failing the test: for tests that
// check a programming error is caught and recovered from.
class SoftAssertCatcher {
public:
    SoftAssertCatcher();
    ~SoftAssertCatcher();
    SoftAssertCatcher(const SoftAssertCatcher&) = delete;
    SoftAssertCatcher& operator=(const SoftAssertCatcher&) = delete;

    int count() const;
};

// Runs check in a forked child as an ordinary user: as root the child first becomes "nobody"
// (permission checks do not apply to root). Opens the test's folders to that user first. The
// child must not touch the parent's Qt objects. Answers the verdict, or nothing when no
// ordinary user is at hand (the caller skips, saying so).
enum class ChildVerdict { Passed, Failed, NoOrdinaryUser };
ChildVerdict RunAsOrdinaryUser(const std::vector<std::filesystem::path>& openFolders, const std::function<bool()>& check);

} // namespace qn::test
