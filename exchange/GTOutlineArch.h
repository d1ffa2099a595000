#pragma once
// The text outline of a mind-mapping application: every line one topic, its depth given by
// leading indent characters (or, read in depth mode 1, by a leading outline number). One map
// is one project; its first topic is the project (the summary task), the topics under it the
// tasks. Marker lines at the very start of a line:
//   ">>Note: text"  note text of the topic above; every line of a note carries the marker
//   ">>Link: text"  a hyperlink of the topic above (read back into the note)
//   ">>New Map"     the next map, a new project
//
// Files are written as UTF-8 with CR LF line ends; a file that is not valid UTF-8 is read as
// Windows-1252, and one with a UTF-16 byte-order mark as UTF-16. CR LF, LF CR, CR and LF
// each end a line.
//
// Use: one object per export or import, over the document's kernel (borrowed). An import is
// one kernel update; a refused import (a line or file beyond the limits) is cancelled whole.

#include "kernel/QNResult.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CQNKernel;
class IGTTreeItem;

class CGTOutlineArch {
public:
    // What the reader hands from one topic to the tree.
    struct OutlineRecord {
        int kind = 0; // 0 none, 1 topic, 2 new map
        int depth = 0;
        std::u16string name;
        std::u16string note;
    };
    // Kinds of line.
    enum LineKind : int { kLineNone = 0, kLineTopic = 1, kLineNote = 2, kLineNewMap = 3, kLineLink = 4 };

    // Limits of a file read: longer lines or larger files refuse the import.
    static constexpr size_t kMaxLineBytes = 1u << 20;
    static constexpr size_t kMaxFileBytes = 256u << 20;
    // What one file may make: a file with more maps (projects) or topics (tasks) is refused
    // whole. Every project the workspace makes is announced to every project before it, so
    // the maps are bounded well below the topics. The topics leave room for twice the largest
    // plan the program is made for, so what it exports always reads back.
    static constexpr int kMaxMaps = 500;
    static constexpr int kMaxTopics = 200000;

    explicit CGTOutlineArch(CQNKernel* kernel = nullptr) : m_kernel(kernel) {}

    void SetKernel(CQNKernel* kernel) { m_kernel = kernel; }
    // 0: one TAB per level; 1: one blank; any other value leaves it.
    void SetIndentChar(int c);
    // Topic lines carry outline numbers ("1.2.3 Name"); off unless set.
    void SetNumbering(bool numbering) { m_numbering = numbering; }

    // Every project, separated by ">>New Map". Fails without a kernel or when the file could
    // not be written (the file at path is then as it was; the error names it and the reason).
    qn::Result<void> Export(std::u16string_view path, bool includeSubprojects);
    // The outline text Export writes.
    std::string ExportText(bool includeSubprojects);

    // Reads the file into new projects. depthMode 0: by indent characters; 1: by outline
    // numbers. The text is UTF-16 after its byte-order mark, else UTF-8, else Windows-1252;
    // CR LF, LF CR, CR and LF each end a line. Fails, with the reason a user reads and
    // nothing added, without a kernel, when the file is missing or cannot be read, is beyond
    // the limits, or holds binary data (NUL and other controls no text holds).
    qn::Result<void> Import(std::u16string_view path, int depthMode);
    // As Import over the file's bytes.
    qn::Result<void> ImportText(std::string_view bytes, int depthMode);

    // The kind of a line by the marker at its very start.
    static int ClassifyLine(std::u16string_view line);

private:
    // Writing.
    void WriteItem(std::string& out, IGTTreeItem& item);
    std::u16string FormatOutlineNumber(int level);

    // Reading. Parse answers an empty text when the outline was taken, else why not.
    std::string Parse();
    bool ReadLine(std::u16string& line, int& kind);
    bool ReadRecord(OutlineRecord& record);
    int GetDepth(std::u16string& line);
    std::vector<int> ParseOutlineNumber(std::u16string& line) const;
    void RenumberLine(std::u16string& line, std::vector<int> numbers);
    IGTTreeItem* FindParent(int depth);
    IGTTreeItem* AddItem(IGTTreeItem* parent, const OutlineRecord& record);

    CQNKernel* m_kernel = nullptr; // borrowed
    std::u16string m_indent = u"\t";
    bool m_indentOn = true;
    bool m_numbering = false;
    bool m_notes = true;
    bool m_links = true;
    bool m_pageBreak = false;
    int m_depthMode = 0;
    std::vector<int> m_counters;

    // The decoded file and the read position.
    std::u16string m_text;
    size_t m_pos = 0;
    bool m_eof = false;
    std::u16string m_pushed;
    bool m_pushedFlag = false;
    bool m_fresh = false;
    IGTTreeItem* m_current = nullptr; // borrowed
    int m_currentDepth = 0;
};
