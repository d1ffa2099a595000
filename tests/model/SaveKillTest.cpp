// A save killed at any moment: the workspace file is always the old one or the complete new
// one, and the next save clears what the killed one left.
#include "tests/model/DocumentWorkspace.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace save_kill_test {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> TemporaryFiles(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind(".~", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

TEST(NativeFileKill, KilledSavesLeaveTheOldOrTheWholeNewFile)
{
    constexpr int kTasks = 10000;
    constexpr int kKills = 20;
    qn::test::TestApplicationSettings settings;
    DocumentWorkspace w(settings);
    CGTProject* project = w.projects().CreateProject();
    std::vector<IGTTask*> tasks;
    {
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        for (int i = 0; i < kTasks; ++i) {
            IGTTask* task = project->GetSummary()->InsertChild(-1);
            task->SetName(u"Task " + std::u16string(1, char16_t(u'A' + i % 26)));
            tasks.push_back(task);
        }
    }
    {
        CQNUpdateBracket<CQNKernel> update(w.kernel());
        for (int i = 1; i < kTasks; ++i)
            w.links().AddLink(tasks[i - 1], tasks[i], GTLinkFinishStart, 0.0, GTDurationDays, false);
    }
    qn::test::TempDir dir;
    const fs::path plan = dir / "plan.vnp";
    ASSERT_TRUE(w.doc->SaveNative(plan.u16string()).ok());
    const std::string oldBytes = ReadAll(plan);

    // The new version, written once aside to know its bytes.
    tasks.front()->SetName(u"Renamed");
    w.doc->SetModified(true);
    const fs::path reference = dir / "reference" / "plan.vnp";
    fs::create_directory(reference.parent_path());
    ASSERT_TRUE(w.doc->SaveNative(reference.u16string()).ok());
    const std::string newBytes = ReadAll(reference);
    ASSERT_NE(newBytes, oldBytes);

    // A save in a child, as the kills below will interrupt, from the fork to its end.
    const auto saveInChild = [&w, &plan] {
        const pid_t child = ::fork();
        if (child == 0) {
            w.doc->SetModified(true);
            ::_exit(w.doc->SaveNative(plan.u16string()).ok() ? 0 : 1);
        }
        return child;
    };
    const auto started = std::chrono::steady_clock::now();
    const pid_t timed = saveInChild();
    ASSERT_GT(timed, 0);
    int timedStatus = 0;
    ASSERT_EQ(::waitpid(timed, &timedStatus, 0), timed);
    const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    ASSERT_EQ(ReadAll(plan), newBytes);

    std::mt19937 random(20261215);
    // Kills land on both sides of the rename, and now and then after the save is done.
    std::uniform_int_distribution<long long> moment(0, saveTime.count() * 5 / 4 + 1);
    int sawOld = 0;
    int sawNew = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        // Each round saves over the old file again.
        fs::remove(plan);
        std::ofstream(plan, std::ios::binary) << oldBytes;
        const pid_t child = saveInChild();
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string bytes = ReadAll(plan);
        ASSERT_TRUE(bytes == oldBytes || bytes == newBytes) << bytes.size() << " bytes";
        (bytes == oldBytes ? sawOld : sawNew)++;
    }
    // Both are whole files the program opens.
    for (const fs::path& path : {plan, reference}) {
        DocumentWorkspace reopened(settings);
        const qn::Result<void> opened = reopened.doc->OpenNative(path.u16string());
        EXPECT_TRUE(opened.ok()) << opened.error().message;
    }
    {
        std::ofstream(dir / "old.vnp", std::ios::binary) << oldBytes;
        DocumentWorkspace reopened(settings);
        EXPECT_TRUE(reopened.doc->OpenNative((dir / "old.vnp").u16string()).ok());
    }
    // The next save of the file removes whatever the killed saves left beside it.
    w.doc->SetModified(true);
    ASSERT_TRUE(w.doc->SaveNative(plan.u16string()).ok());
    EXPECT_EQ(TemporaryFiles(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(ReadAll(plan), newBytes);
    RecordProperty("killedBeforeTheRename", sawOld);
    RecordProperty("killedAfterTheRename", sawNew);
}

} // namespace save_kill_test
