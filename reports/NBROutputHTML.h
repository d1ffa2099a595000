#pragma once
// The HTML report writer (output kind 1): a UTF-8 page without byte-order mark, CR LF line
// ends, every line indented by its object's depth in TABs.
//
// The walk announces only where objects begin, so the writer keeps a stack of closing tags
// and writes them when an object of the same or a shallower depth begins, and at Close.

#include "reports/NBRFileSink.h"
#include "reports/NBROutput.h"

#include <string>
#include <vector>

namespace qn {

class CNBROutputHTML final : public INBROutput {
public:
    bool Open() override;
    Result<void> Close() override;
    void BeginRoot(INBRRoot& root) override;
    void BeginTable(INBRTable& table) override;
    void BeginRow(INBRTableRow& row) override;
    void BeginCell(INBRTableCell& cell) override;
    void BeginText(INBRText& text) override;
    void SetFileName(std::u16string fileName) override { m_fileName = std::move(fileName); }
    std::u16string GetFileName() const override { return m_fileName; }
    bool OpenInShell(INBRShellOpener& opener) override;
    bool PrintInShell(INBRShellOpener& opener) override;

    std::filesystem::path GetPath() const override { return PathOf(m_fileName, u".html"); }

    // The content of a text as the page carries it: a text of blanks only becomes
    // "&nbsp;", markup characters become entities, line breaks "<br>", "##SPACE##" a
    // blank that is not collapsed.
    static std::u16string EscapeText(std::u16string_view text);

private:
    struct PendingTag {
        int depth;
        std::string text; // UTF-8, indentation and line end included
    };

    void WritePendingDownTo(int depth);
    void OpenElement(int depth, const std::string& openTag, const char* closeTag);

    std::vector<PendingTag> m_pending;
    std::u16string m_fileName;
    CNBRFileSink m_file;
};

} // namespace qn
