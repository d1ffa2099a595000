/*
 * Tries installed comma-decimal locales first and compiles one only when none of them works. A
 * locale counts as active only after a printed number shows the comma. The destructor puts back
 * the LC_NUMERIC setting that the constructor saved.
 */
#include "tests/support/CommaDecimalLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace qn::test {
namespace {

// The folder of a locale compiled for this process; empty when localedef failed.
const std::string& CompiledLocaleFolder()
{
    static const std::string folder = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "locales";
        std::filesystem::create_directories(dir);
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        // A locale left by an earlier run also counts, even when localedef reports an error this
        // time.
        const bool built = std::system(command.c_str()) == 0 ||
                           std::filesystem::exists(dir / "de_DE.UTF-8" / "LC_NUMERIC");
        return built ? dir.string() : std::string();
    }();
    return folder;
}

} // namespace

CommaDecimalLocale::CommaDecimalLocale()
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because later setlocale calls may overwrite the returned string.
    m_previous = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (Use(name))
            return;
    if (CompiledLocaleFolder().empty())
        return;
    ::setenv("LOCPATH", CompiledLocaleFolder().c_str(), 1);
    Use("de_DE.UTF-8");
}

CommaDecimalLocale::~CommaDecimalLocale()
{
    std::setlocale(LC_NUMERIC, m_previous.c_str());
}

bool CommaDecimalLocale::Use(const char* name)
{
    char text[16];
    // A locale that loads but still prints "0.5" is turned down, so the constructor goes on to the
    // next name.
    m_active = std::setlocale(LC_NUMERIC, name) && std::snprintf(text, sizeof text, "%.1f", 0.5) > 0 &&
               std::string(text) == "0,5";
    return m_active;
}

} // namespace qn::test
