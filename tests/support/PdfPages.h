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

// The first page's size in points as pdfinfo reads it; false when it cannot.
inline bool PdfPageSize(const std::string& path, double& width, double& height)
{
    const std::string command = "pdfinfo '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return false;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, pipe))
        found = std::sscanf(line, "Page size: %lf x %lf", &width, &height) == 2;
    pclose(pipe);
    return found;
}

// The text of one page (pdftotext, layout kept); empty when it cannot be read.
inline std::string PdfPageText(const std::string& path, int page)
{
    const std::string number = std::to_string(page);
    const std::string command = "pdftotext -layout -f " + number + " -l " + number + " '" + path + "' - 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    pclose(pipe);
    return text;
}

} // namespace qn::test
