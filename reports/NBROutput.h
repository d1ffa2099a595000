#pragma once
// The report writer interface. The report store drives it for one report:
//   SetFileName(path without extension); Open; BeginRoot, then for every object in tree
//   order its Begin before its children and its End after them; Close;
// and the report run may then ask OpenInShell or PrintInShell.
// Each writer appends its own extension (".html", ".rtf", ".xls").
//
// A writer that cannot create or write its file answers false from Open and the error
// from Close; the pieces written in between are dropped.

#include "kernel/QNResult.h"
#include "reports/NBRShellOpener.h"

#include <filesystem>
#include <string>

namespace qn {

class INBRRoot;
class INBRTable;
class INBRTableRow;
class INBRTableCell;
class INBRText;

class INBROutput {
public:
    // Output kinds under which the report manager keeps its writers.
    enum Kind { kHtml = 1, kExcel = 2, kRtf = 3 };

    virtual ~INBROutput() = default;

    virtual bool Open() = 0;
    virtual Result<void> Close() = 0;
    virtual void BeginRoot(INBRRoot& root) = 0;
    virtual void BeginTable(INBRTable& table) = 0;
    virtual void BeginRow(INBRTableRow& row) = 0;
    virtual void BeginCell(INBRTableCell& cell) = 0;
    virtual void BeginText(INBRText& text) = 0;
    virtual void EndRoot(INBRRoot&) {}
    virtual void EndTable(INBRTable&) {}
    virtual void EndRow(INBRTableRow&) {}
    virtual void EndCell(INBRTableCell&) {}
    virtual void EndText(INBRText&) {}
    virtual void SetFileName(std::u16string fileName) = 0;
    virtual std::u16string GetFileName() const = 0;
    // The file the writer writes for its file name (with its extension); empty for a writer
    // that writes no file.
    virtual std::filesystem::path GetPath() const { return {}; }
    // Hand the written file to the opener; false when the file does not exist or the
    // opener refuses it.
    virtual bool OpenInShell(INBRShellOpener& opener) = 0;
    virtual bool PrintInShell(INBRShellOpener& opener) = 0;

    // A text with the report's blank markers as plain blanks ("##SPACE## " and then
    // "##SPACE##" each become one blank), for writers that have no unbreakable blank.
    static std::u16string WithoutSpaceMarkers(std::u16string text);
    // The file a writer with this extension writes for a file name.
    static std::filesystem::path PathOf(const std::u16string& fileName, std::u16string_view extension);
    // Hands an existing file to the opener.
    static bool HandToOpener(INBRShellOpener& opener, const std::filesystem::path& path, ENBRShellVerb verb);
};

} // namespace qn
