/*
 * Helpers for tests that start outside programs. RunCommand runs a shell command and collects its
 * output and exit code, and ConvertWithLibreOffice builds on it, with paths quoted by ShellQuoted
 * and a file lock that lets one conversion run at a time.
 */
#include "tests/reports/ReportFixture.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qn::test {

std::unique_ptr<INBFormatManager> MakeTestFormatManager()
{
    return std::make_unique<CNBFormatManager>();
}

std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

bool HaveProgram(const std::string& path)
{
    // The error_code overload does not throw; a path that cannot be examined counts as absent.
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// Returns the exit code, or -1 when the pipe cannot be opened or the command did not exit
// normally. When the pipe fails, output is left untouched.
int RunCommand(const std::string& command, std::string* output)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    const int status = pclose(pipe);
    if (output)
        *output = std::move(text);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ConvertWithLibreOffice(const std::filesystem::path& file, const std::string& filter,
                           const std::filesystem::path& outFolder, const std::filesystem::path& work,
                           std::string* output)
{
    // One lock for every test process of this user; released when the descriptor closes.
    const std::string lockPath = "/tmp/vantrel-tests-soffice-" + std::to_string(getuid()) + ".lock";
    // Without O_CLOEXEC the programs started below would inherit the descriptor, and one that
    // lived on could hold the lock after the close. If the file cannot be opened, the conversion
    // goes ahead without a lock.
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0)
        flock(lock, LOCK_EX);
    std::filesystem::path converted = outFolder / file.filename();
    // The extension is the part of the filter before the colon, so pdf:name gives .pdf; a filter
    // without a colon is used whole.
    converted.replace_extension("." + filter.substr(0, filter.find(':')));
    const std::string command = "cd " + ShellQuoted(work.string()) + " && HOME=" + ShellQuoted(work.string()) +
                                " /usr/bin/soffice -env:UserInstallation=file://" + (work / "lo-profile").string() +
                                " --headless --convert-to " + ShellQuoted(filter) + " --outdir " +
                                ShellQuoted(outFolder.string()) + " " + ShellQuoted(file.string());
    int code = -1;
    // An exit code of 0 ends the loop only if the converted file exists too; otherwise the command
    // runs once more. The code and output handed back are those of the last run.
    for (int attempt = 0; attempt < 2; ++attempt) {
        code = RunCommand(command, output);
        std::error_code ec;
        if (code == 0 && std::filesystem::exists(converted, ec))
            break;
    }
    if (lock >= 0)
        close(lock);
    return code;
}

} // namespace qn::test
