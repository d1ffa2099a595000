#pragma once
// Opens a written report file with the application the desktop associates with it. The
// application gives one over the desktop services; tests record the calls.

#include <filesystem>

namespace qn {

enum class ENBRShellVerb { Open = 0, Print = 1 };

class INBRShellOpener {
public:
    virtual ~INBRShellOpener() = default;
    // False when the file could not be handed over.
    virtual bool OpenFile(const std::filesystem::path& path, ENBRShellVerb verb) = 0;
};

} // namespace qn
