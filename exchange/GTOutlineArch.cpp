/*
 * Writes the projects of a workspace as an indented or numbered text outline and builds new
 * projects from such a text. ExportText walks each project's tree, and WriteItem adds the topic,
 * note and link lines of one item. Import loads a file for ImportText, which decodes it, refuses
 * binary data and overlong lines, and leaves the text in m_text for Parse. Parse pulls records
 * from ReadRecord, which reads one line ahead to find a record's end and keeps that line in
 * m_pushed for its next call. Writing and reading share m_indent and m_counters.
 */
#include "exchange/GTOutlineArch.h"

#include "kernel/QNArch.h"
#include "kernel/QNFile.h"
#include "kernel/QNFileSaver.h"
#include "kernel/QNKernel.h"
#include "kernel/QNText.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTClassID.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Writing and ClassifyLine share these markers; with a changed marker, the marker lines of
// outlines already stored would read back as plain topics.
constexpr std::u16string_view kNoteMarker = u">>Note:";
constexpr std::u16string_view kLinkMarker = u">>Link:";
constexpr std::u16string_view kNewMapMarker = u">>New Map";

// Null when there is no kernel, no object manager or no manager object of this interface, so
// callers have to test the result.
IGTProjectManager* ProjectManager(CQNKernel* kernel)
{
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects ? dynamic_cast<IGTProjectManager*>(objects->GetManagerObject(kGTClassProjectManager)) : nullptr;
}

void AppendLine(std::string& out, std::u16string_view text)
{
    out += qn::Utf16ToUtf8(text);
    out += "\r\n";
}

// A name stays on its line.
std::u16string OneLine(std::u16string text)
{
    std::replace(text.begin(), text.end(), u'\r', u' ');
    std::replace(text.begin(), text.end(), u'\n', u' ');
    return text;
}

// Windows-1252 to UTF-16; the five unassigned bytes map as Latin-1 (C1 controls).
std::u16string DecodeWindows1252(std::string_view bytes)
{
    static constexpr char16_t kHigh[32] = {
        u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
        u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
        u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
        u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
    };
    std::u16string out;
    out.reserve(bytes.size());
    // Only 0x80 to 0x9F differ from Latin-1, so the table needs 32 entries and the other bytes
    // keep their value.
    for (unsigned char c : bytes)
        out += c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : static_cast<char16_t>(c);
    return out;
}

// UTF-16 after its byte-order mark; a lone surrogate becomes U+FFFD.
std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string out;
    out.reserve(bytes.size() / 2);
    // Takes whole pairs of bytes only, so an odd last byte is dropped.
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const auto b0 = static_cast<unsigned char>(bytes[at]);
        const auto b1 = static_cast<unsigned char>(bytes[at + 1]);
        out += static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    }
    for (size_t i = 0; i < out.size(); ++i) {
        const char16_t c = out[i];
        const bool high = c >= 0xD800 && c < 0xDC00;
        const bool low = c >= 0xDC00 && c < 0xE000;
        if (high && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] < 0xE000)
            ++i;
        else if (high || low)
            out[i] = qn::kReplacementChar;
    }
    return out;
}

// The file's text: UTF-16 when it opens with a byte-order mark, else UTF-8 when valid, else
// Windows-1252. A UTF-8 byte-order mark is dropped.
std::u16string DecodeOutline(std::string_view bytes)
{
    std::u16string text;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        text = DecodeUtf16(bytes.substr(2), bytes[0] == '\xFE');
    else
        text = qn::IsValidUtf8(bytes) ? qn::Utf8ToUtf16(bytes) : DecodeWindows1252(bytes);
    if (text.starts_with(u'\uFEFF'))
        text.erase(0, 1);
    return text;
}

// Control characters that no text file holds (TAB, line ends, form feed and the old end-of-file
// mark Ctrl+Z do occur): a file with any of them is binary data, not an outline.
bool HoldsBinary(std::u16string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char16_t c) {
        return c < 0x20 && c != u'\t' && c != u'\n' && c != u'\v' && c != u'\f' && c != u'\r' && c != 0x1A;
    });
}

// CR LF, LF CR, CR alone and LF alone each end one line; all become LF. CRs before an LF end
// the line with it (CR CR LF comes from files converted twice). False when a line is longer
// than maxLine.
bool UnifyLineEnds(std::u16string& text, size_t maxLine)
{
    // The text is rewritten in place: out never runs ahead of in, because a line end of one or
    // more characters shrinks to one LF.
    size_t out = 0;
    size_t lineStart = 0;
    for (size_t in = 0; in < text.size(); ++in) {
        const char16_t c = text[in];
        if (c == u'\r' || c == u'\n') {
            // Looks past a run of CRs for an LF. In CR CR LF, crs reaches index 1, the LF at 2 is
            // found and in jumps there, which gives one line end. CR CR with no LF behind it gives
            // two, as the loop meets the second CR again.
            size_t crs = in;
            while (c == u'\r' && crs + 1 < text.size() && text[crs + 1] == u'\r')
                ++crs;
            const char16_t pair = c == u'\r' ? u'\n' : u'\r';
            if (crs + 1 < text.size() && text[crs + 1] == u'\n' && c == u'\r')
                in = crs + 1;
            else if (in + 1 < text.size() && text[in + 1] == pair)
                ++in;
            if (out - lineStart > maxLine)
                return false;
            text[out++] = u'\n';
            lineStart = out;
        } else {
            text[out++] = c;
        }
    }
    text.resize(out);
    // The last line may have no line end, so its length is checked here.
    return out - lineStart <= maxLine;
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The numbers 1, 2, 3 give "1.2.3 ", with a closing blank to part them from the name. No numbers
// give an empty text without that blank.
std::u16string NumberText(const std::vector<int>& numbers)
{
    std::u16string text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i)
            text += u'.';
        text += qn::AsciiToUtf16(std::to_string(numbers[i]));
    }
    if (!numbers.empty())
        text += u' ';
    return text;
}

} // namespace

// Values other than 0 and 1 leave the indent as it is. Reading uses the same member: Parse empties
// it and GetDepth fills it from the text.
void CGTOutlineArch::SetIndentChar(int c)
{
    if (c == 0)
        m_indent = u"\t";
    else if (c == 1)
        m_indent = u" ";
}

// A marker counts only at the very start of a line, so an indented one makes a topic. Text after
// the New Map marker has no effect.
int CGTOutlineArch::ClassifyLine(std::u16string_view line)
{
    if (line.starts_with(kNoteMarker))
        return kLineNote;
    if (line.starts_with(kNewMapMarker))
        return kLineNewMap;
    if (line.starts_with(kLinkMarker))
        return kLineLink;
    return kLineTopic;
}

// --- writing ---

std::string CGTOutlineArch::ExportText(bool includeSubprojects)
{
    std::string out;
    IGTProjectManager* projects = ProjectManager(m_kernel);
    if (!projects)
        return out;
    // Cleared once for the whole text, so the numbers run on from one project to the next instead
    // of starting again.
    m_counters.clear();
    int i = 0;
    for (auto it = projects->GetProjects(); !it.IsEnd(); it.Next(), ++i) {
        // A project without a root item counts in i as well, so it still gets its separator.
        if (i > 0)
            AppendLine(out, m_pageBreak ? std::u16string_view(u"\\page") : kNewMapMarker);
        IGTTreeItemManager* tree = it.GetCurrent()->GetTreeItemManager();
        IGTTreeItem* root = tree ? tree->GetRootItem() : nullptr;
        if (!root)
            continue;
        WriteItem(out, *root);
        for (auto items = tree->GetItems(root, includeSubprojects); !items.IsEnd(); items.Next())
            WriteItem(out, *items.GetCurrent());
    }
    return out;
}

qn::Result<void> CGTOutlineArch::Export(std::u16string_view path, bool includeSubprojects)
{
    if (!m_kernel)
        return qn::Fail(qn::kSaveWriteFailed, "There is no workspace to export.");
    // The whole text is ready before StoreToPath is called; the lambda hands a failed write back
    // through its result.
    const std::string text = ExportText(includeSubprojects);
    return StoreToPath(path, [&text](CQNArch& archive) {
        archive.Write(text.data(), text.size(), 1);
        return !archive.IsFailed();
    });
}

void CGTOutlineArch::WriteItem(std::string& out, IGTTreeItem& item)
{
    IGTTask* task = item.GetTask();
    // The added 1 gives an item of level 0 one indent and a number of its own. When depth is read
    // from indents, a topic line without one would be joined to the name before it.
    const int level = item.GetLevel() + 1;
    std::u16string line;
    if (m_indentOn)
        for (int i = 0; i < level; ++i)
            line += m_indent;
    if (m_numbering && !m_pageBreak)
        line += FormatOutlineNumber(level);
    if (task)
        line += OneLine(task->GetName());
    // An item without a task still gets its line, with indent and number but no name.
    AppendLine(out, line);
    if (!task)
        return;
    const std::u16string note = task->GetNote();
    if (m_notes && !note.empty()) {
        // Every line of the note carries the marker, so that none is read back as a topic.
        size_t start = 0;
        // The test is <= so that an empty last line is kept: for "a" followed by LF the size is 2,
        // start becomes 2, and a second marked line with no text is written.
        while (start <= note.size()) {
            size_t end = note.find(u'\n', start);
            if (end == std::u16string::npos)
                end = note.size();
            std::u16string_view part(note.data() + start, end - start);
            // Takes off the CR of a CR LF pair, which OneLine would otherwise turn into a blank at
            // the end of the line.
            if (part.ends_with(u'\r'))
                part.remove_suffix(1);
            std::u16string marked(kNoteMarker);
            marked += u' ';
            marked += part;
            AppendLine(out, OneLine(std::move(marked)));
            start = end + 1;
        }
    }
    const std::u16string link = task->GetHyperlink();
    if (m_links && !link.empty())
        AppendLine(out, OneLine(std::u16string(kLinkMarker) + u' ' + link));
}

// Counts one item at the given level, so it must be called once for each line and in tree order.
// After 1.2.3, level 2 raises the second counter and cuts the third, giving "1.3 ".
std::u16string CGTOutlineArch::FormatOutlineNumber(int level)
{
    if (level <= 0)
        return {};
    // Going deeper adds a single counter, even when the level jumps by more than one.
    if (static_cast<int>(m_counters.size()) < level) {
        m_counters.push_back(1);
    } else {
        m_counters[static_cast<size_t>(level) - 1] += 1;
        m_counters.resize(static_cast<size_t>(level));
    }
    return NumberText(m_counters);
}

// --- reading ---

qn::Result<void> CGTOutlineArch::Import(std::u16string_view path, int depthMode)
{
    if (!m_kernel)
        return qn::Fail(1, "There is no workspace to import into.");
    // With an error code passed in, the file system tests below report a failure as false instead
    // of throwing.
    std::error_code error;
    const std::filesystem::path file(path);
    if (!std::filesystem::exists(file, error))
        return qn::Fail(2, "The file does not exist.");
    if (!std::filesystem::is_regular_file(file, error))
        return qn::Fail(2, "It is not a file.");
    auto opened = CreateQNFile(std::u16string(path).c_str(), kQNFileRead);
    if (!opened || !opened->IsOpen())
        return qn::Fail(3, "The file could not be opened for reading.");
    const int64_t length = opened->GetLength();
    // Tested before the buffer is made, so that a negative or huge length never reaches the
    // allocation. The shift by 20 turns bytes into MB for the message.
    if (length < 0 || static_cast<uint64_t>(length) > kMaxFileBytes)
        return qn::Fail(4, "The file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB.");
    std::string bytes(static_cast<size_t>(length), '\0');
    if (opened->Read(bytes.data(), bytes.size(), 1) != bytes.size())
        return qn::Fail(3, "The file could not be read.");
    return ImportText(bytes, depthMode);
}

qn::Result<void> CGTOutlineArch::ImportText(std::string_view bytes, int depthMode)
{
    if (!m_kernel)
        return qn::Fail(1, "There is no workspace to import into.");
    if (bytes.size() > kMaxFileBytes)
        return qn::Fail(4, "The file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB.");
    // Decoding has to come before the binary test: the raw bytes of plain UTF-16 text usually hold
    // zeros, which would count as control characters.
    m_text = DecodeOutline(bytes);
    // Refused before anything is made.
    if (HoldsBinary(m_text)) {
        m_text.clear();
        return qn::Fail(5, "It is not a text outline: it holds binary data.");
    }
    // ReadLine splits at LF alone, so the line ends must be unified before Parse runs.
    if (!UnifyLineEnds(m_text, kMaxLineBytes)) {
        m_text.clear();
        return qn::Fail(6, "A line of it is longer than " + std::to_string(kMaxLineBytes) + " characters.");
    }
    m_pos = 0;
    m_eof = false;
    m_depthMode = depthMode;
    const std::string refused = Parse();
    m_text.clear();
    if (!refused.empty())
        return qn::Fail(7, refused);
    return {};
}

// Returns an empty string on success, otherwise the reason for the refusal. A text without any
// line still adds one project.
std::string CGTOutlineArch::Parse()
{
    const std::string notTaken = "The workspace could not take the outline.";
    IGTProjectManager* projects = ProjectManager(m_kernel);
    if (!projects)
        return notTaken;
    // An import that was refused part way can leave a line here, which would otherwise become the
    // first record of this one.
    m_pushed.clear();
    m_pushedFlag = false;
    // Opened before the first AddProject, so that the projects and tasks made below fall inside
    // the bracket. Each refusal from here on calls Cancel before it returns.
    CQNUpdateBracket<CQNKernel> update(*m_kernel);
    IGTProject* project = projects->AddProject();
    if (!project || !project->GetTreeItemManager()) {
        update.Cancel();
        return notTaken;
    }
    // The project just added is the first map, hence 1. Topics are counted over all maps together,
    // without the one that names each root.
    int maps = 1;
    int topics = 0;
    m_current = project->GetTreeItemManager()->GetRootItem();
    m_currentDepth = 0;
    // GetDepth takes the indent character from the first indented line it meets, so nothing may be
    // left from SetIndentChar or an earlier text. The character found then holds for all maps of
    // this text.
    m_indent.clear();
    bool first = true;
    OutlineRecord record;
    while (ReadRecord(record)) {
        // The first topic of a map goes to the root item that the new project already has. The
        // root counts as depth 0, whatever the indent of its line.
        if (record.kind == 1 && first) {
            if (IGTTask* summary = m_current ? m_current->GetTask() : nullptr) {
                summary->SetName(record.name);
                summary->SetNote(record.note);
            }
            first = false;
        } else if (record.kind == 1) {
            if (++topics > kMaxTopics) {
                update.Cancel();
                return "The outline holds more than " + std::to_string(kMaxTopics) +
                       " topics; the workspace takes at most that many from one file.";
            }
            if (IGTTreeItem* parent = FindParent(record.depth))
                m_current = AddItem(parent, record);
        } else if (record.kind == 2) {
            if (++maps > kMaxMaps) {
                update.Cancel();
                return "The outline holds more than " + std::to_string(kMaxMaps) +
                       " maps; the workspace takes at most that many projects from one file.";
            }
            project = projects->AddProject();
            // If no project can be made, m_current is null: FindParent then finds no parent, and
            // the topics of this map are passed over though still counted.
            m_current = project && project->GetTreeItemManager() ? project->GetTreeItemManager()->GetRootItem() : nullptr;
            m_currentDepth = 0;
            first = true;
        }
    }
    return {};
}

bool CGTOutlineArch::ReadLine(std::u16string& line, int& kind)
{
    // Tells GetDepth that the number at the start of this line has not been parsed yet.
    m_fresh = true;
    line.clear();
    kind = kLineNone;
    if (m_pos >= m_text.size()) {
        m_eof = true;
        return false;
    }
    size_t end = m_text.find(u'\n', m_pos);
    if (end == std::u16string::npos) {
        end = m_text.size();
        // The last line is still handed out when it has no line end, so m_eof can be set while a
        // line waits to be handled.
        m_eof = true;
    }
    line.assign(m_text, m_pos, end - m_pos);
    m_pos = end + 1;
    kind = ClassifyLine(line);
    return true;
}

// In mode 0 the depth is the run of indent characters, and the line stays as it is. In mode 1 it
// is the count of number groups, and the line is changed: its number is replaced by a running one.
// With other modes each line has depth 0, so topic lines run together into one name.
int CGTOutlineArch::GetDepth(std::u16string& line)
{
    if (m_depthMode == 0) {
        if (m_indent.empty() && !line.empty() && (line[0] == u'\t' || line[0] == u' '))
            m_indent = std::u16string(1, line[0]);
        // No indented line has been met so far, so there is no indent character to count.
        if (m_indent.size() != 1)
            return 0;
        int depth = 0;
        while (static_cast<size_t>(depth) < line.size() && line[static_cast<size_t>(depth)] == m_indent[0])
            ++depth;
        return depth;
    }
    if (m_depthMode == 1) {
        if (m_fresh) {
            std::vector<int> numbers = ParseOutlineNumber(line);
            // The numbers go in by value, so the depth returned is the one in the text, even where
            // RenumberLine shortens the number.
            RenumberLine(line, numbers);
            m_fresh = false;
            return static_cast<int>(numbers.size());
        }
        // The line was given back by ReadRecord and already carries its new number. Parsing it
        // again would count it twice, so the depth comes from the counters that the line left
        // behind.
        return static_cast<int>(m_counters.size());
    }
    return 0;
}

// Cuts the number off the line and returns its groups: "1.2 Name" gives 1 and 2 and leaves "Name".
// A line that has no digit after its leading blanks and tabs is not changed and gives no groups.
std::vector<int> CGTOutlineArch::ParseOutlineNumber(std::u16string& line) const
{
    std::vector<int> numbers;
    size_t i = 0;
    while (i < line.size() && (line[i] == u'\t' || line[i] == u' '))
        ++i;
    if (i >= line.size() || !IsDigit(line[i]))
        return numbers;
    for (;;) {
        long long value = 0;
        while (i < line.size() && IsDigit(line[i])) {
            // Saturates: a number too long for an int is still one group.
            value = std::min<long long>(value * 10 + (line[i] - u'0'), 1'000'000'000);
            ++i;
        }
        numbers.push_back(static_cast<int>(value));
        // A dot goes on to another group only when a digit follows. In "1. Name" the number ends
        // before the dot, which is then the character cut with it.
        if (i < line.size() && line[i] == u'.' && i + 1 < line.size() && IsDigit(line[i + 1])) {
            ++i;
            continue;
        }
        // The cut takes the character after the number (normally its blank).
        line.erase(0, std::min(i + 1, line.size()));
        return numbers;
    }
}

// Replaces the number read by one that follows on from the line before, kept in m_counters. After
// 1.2, a line with three groups becomes 1.2.1; after 1.2.3, a line with two groups becomes 1.3. A
// line without a number leaves the counters alone.
void CGTOutlineArch::RenumberLine(std::u16string& line, std::vector<int> numbers)
{
    if (numbers.empty())
        return;
    const std::vector<int>& previous = m_counters;
    // However many groups deeper the line is, it goes down one level only, as 1.
    if (previous.size() < numbers.size()) {
        numbers = previous;
        numbers.push_back(1);
    } else if (previous.size() > numbers.size()) {
        // Keep the previous line's numbers above this level and count on at it.
        const size_t n = numbers.size();
        for (size_t i = 0; i + 1 < n; ++i)
            numbers[i] = previous[i];
        numbers[n - 1] = previous[n - 1] + 1;
    } else {
        numbers.back() = previous.back() + 1;
    }
    // ParseOutlineNumber has already cut the old number off, so the new one can simply go in
    // front.
    line = NumberText(numbers) + line;
    m_counters = std::move(numbers);
}

bool CGTOutlineArch::ReadRecord(OutlineRecord& record)
{
    // A line given back at the end of the file is still a record.
    if (m_eof && !m_pushedFlag)
        return false;
    // Must be cleared before GetDepth sees a line given back, whose number was already renewed;
    // ReadLine sets it again for a new line.
    m_fresh = false;
    record = OutlineRecord();
    std::u16string line;
    int kind = kLineNone;
    if (m_pushedFlag) {
        line = std::move(m_pushed);
        m_pushed.clear();
        m_pushedFlag = false;
        kind = ClassifyLine(line);
    } else if (!ReadLine(line, kind)) {
        return false;
    }
    if (kind == kLineNewMap) {
        record.kind = 2;
        return true;
    }
    record.kind = 1;
    record.depth = GetDepth(line);
    // In mode 1 the name keeps its renewed number. In mode 0 the indent is cut off, except with
    // page breaks on.
    if (m_depthMode == 0 && !m_pageBreak)
        record.name = line.substr(std::min(static_cast<size_t>(record.depth), line.size()));
    else
        record.name = line;

    // Lines of depth 0 that are topics continue the name.
    auto readNext = [&](std::u16string& next, int& nextKind, int& depth) {
        if (!ReadLine(next, nextKind))
            return false;
        depth = GetDepth(next);
        return true;
    };
    std::u16string next;
    int nextKind = kLineNone;
    int depth = 0;
    bool more = readNext(next, nextKind, depth);
    // Ends at the first marker line or indented or numbered topic; that line stays in next for the
    // code below.
    while (more && depth == 0 && nextKind == kLineTopic) {
        record.name += u' ';
        record.name += next;
        more = readNext(next, nextKind, depth);
    }
    if (!more)
        return true;

    // Marker lines after the topic.
    bool hasNote = false;
    for (;;) {
        if (nextKind == kLineNote) {
            std::u16string_view text = std::u16string_view(next).substr(kNoteMarker.size());
            // The writer puts one blank after the marker.
            if (text.starts_with(u' '))
                text.remove_prefix(1);
            // Tests hasNote and not the text, because an empty first note line still counts as a
            // line and needs its break.
            if (hasNote)
                record.note += u"\r\n";
            record.note += text;
            hasNote = true;
        } else if (nextKind == kLineLink) {
            if (!record.note.empty())
                record.note += u"\r\n";
            // A link becomes a line of the note, in the order in which it stands among the note
            // lines.
            record.note += u"Hyperlink: ";
            record.note += std::u16string_view(next).substr(kLinkMarker.size());
            hasNote = true;
        } else {
            break;
        }
        // Kept before readNext overwrites nextKind: the lines that continue a link are each
        // written as a hyperlink line, those of a note as plain lines.
        const bool link = nextKind == kLineLink;
        more = readNext(next, nextKind, depth);
        while (more && depth == 0 && nextKind == kLineTopic) {
            record.note += link ? u"\r\nHyperlink: " : u"\r\n";
            record.note += next;
            more = readNext(next, nextKind, depth);
        }
        if (!more)
            return true;
    }
    // This line, a topic with a depth or a New Map marker, starts the next record. It is given
    // back because it had to be read to see that this record is over.
    m_pushed = std::move(next);
    m_pushedFlag = true;
    return true;
}

// Finds the parent for a line of this depth and moves m_currentDepth along, so it must be called
// once for each item, before AddItem. A deeper line goes under the current item and adds just 1 to
// the depth, even for a jump from 1 to 3.
IGTTreeItem* CGTOutlineArch::FindParent(int depth)
{
    if (!m_current)
        return nullptr;
    if (depth > m_currentDepth) {
        ++m_currentDepth;
        return m_current;
    }
    if (depth == m_currentDepth)
        return m_current->GetParent();
    // Going from depth 3 to 1 starts at the parent, at depth 2, and climbs two more steps, which
    // lands above depth 1. Null if the tree ends earlier.
    IGTTreeItem* parent = m_current->GetParent();
    while (parent && m_currentDepth > depth) {
        parent = parent->GetParent();
        --m_currentDepth;
    }
    return parent;
}

// Returns the new item, which Parse makes the current one. If nothing can be added, the current
// item is returned, so that later lines still have a place to start from.
IGTTreeItem* CGTOutlineArch::AddItem(IGTTreeItem* parent, const OutlineRecord& record)
{
    IGTTask* parentTask = parent ? parent->GetTask() : nullptr;
    if (!parentTask)
        return m_current;
    IGTTask* task = parentTask->InsertChild(parentTask->GetChildCount());
    if (!task)
        return m_current;
    task->SetName(record.name);
    task->SetNote(record.note);
    return task->GetTreeItem();
}
