/*
 * Shared helpers for the report writers: blank markers, output paths and handing a finished file
 * to the shell.
 */
#include "reports/NBROutput.h"

#include "kernel/QNText.h"

#include <system_error>

namespace qn {

std::u16string INBROutput::WithoutSpaceMarkers(std::u16string text)
{
    // The longer marker goes first so its trailing blank is absorbed: "a##SPACE## b" becomes "a
    // b", where the short marker alone would leave two blanks.
    for (std::u16string_view marker : {std::u16string_view(u"##SPACE## "), std::u16string_view(u"##SPACE##")}) {
        if (text.find(marker) == std::u16string::npos)
            continue;
        std::u16string out;
        size_t from = 0;
        for (size_t at; (at = text.find(marker, from)) != std::u16string::npos; from = at + marker.size()) {
            out.append(text, from, at - from);
            out += u' ';
        }
        out.append(text, from, std::u16string::npos);
        text = std::move(out);
    }
    return text;
}

std::filesystem::path INBROutput::PathOf(const std::u16string& fileName, std::u16string_view extension)
{
    // The extension is appended, not substituted: "a.b" with ".rtf" gives "a.b.rtf".
    std::u16string full = fileName;
    full += extension;
    return std::filesystem::path(Utf16ToUtf8(full));
}

bool INBROutput::HandToOpener(INBRShellOpener& opener, const std::filesystem::path& path, ENBRShellVerb verb)
{
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing; a directory is
    // refused too.
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    return opener.OpenFile(path, verb);
}

} // namespace qn
