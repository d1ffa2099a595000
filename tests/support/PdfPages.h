#pragma once
// The page count of a PDF as pdfinfo reads it, for the printing tests.

#include <cstdio>
#include <string>

namespace qn::test {

// -1 when the file is no PDF or pdfinfo is missing.
inline int PdfPageCount(const std::string& path)
{
    const std::string command = "pdfinfo '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char line[512];
    int pages = -1;
    while (std::fgets(line, sizeof line, pipe))
        if (std::sscanf(line, "Pages: %d", &pages) == 1)
            break;
    pclose(pipe);
    return pages;
}

} // namespace qn::test
