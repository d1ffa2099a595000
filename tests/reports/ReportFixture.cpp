#include "tests/reports/ReportFixture.h"

#include <cstdio>
#include <sys/wait.h>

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
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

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

} // namespace qn::test
