// The reading half of the XML archive: the parse, the tag stack and the skip state.
#include "exchange/NewXmlArch.h"

#include "exchange/NewParamCell.h"
#include "exchange/TagTable.h"
#include "exchange/XMLParserInterface.h"
#include "exchange/XmlText.h"
#include "kernel/QNArch.h"
#include "kernel/QNText.h"

#include <algorithm>
#include <vector>

namespace {

// The parser takes the file in pieces of this size.
constexpr size_t kParseChunk = 64 * 1024;
// Bytes the parser gets at creation, for detecting the encoding.
constexpr size_t kHeadBytes = 4;

// UTF-8 from the parser to UTF-16. Most text is ASCII: it is widened byte by byte. Answers
// whether it was.
bool WidenName(std::string_view bytes, std::u16string& out)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            out = qn::Utf8ToUtf16(bytes);
            return false;
        }
    }
    out.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<char16_t>(bytes[i]);
    return true;
}

// Text also gets its private-use controls mapped back (ASCII holds none).
void Widen(std::string_view bytes, std::u16string& out)
{
    if (!WidenName(bytes, out))
        qn::xml::MapBackControls(out);
}

} // namespace

int CNewXmlArch::Parse()
{
    m_error = kErrNone;
    if (!IsReading() || m_context)
        return SetError(kErrCommand);
    if (!IsOpen() && !Open(m_fileName.c_str(), kReading, m_logFlag))
        return SetError(kErrOpenFile);
    if (!m_handler || !m_handler->GetSerializer() || !m_handler->GetArchive())
        return SetError(kErrInitialization);
    if (!m_parser.ResolveEntryPoints()) {
        Close();
        return SetError(kErrLoadLibrary);
    }

    Init();
    m_tagStack.clear();
    m_skipName.clear();
    m_skipIndex = -1;
    m_stopRequested = false;
    m_pendingFailure = kErrNone;
    m_unknownDepth = 0;
    m_skippedElements.clear();
    m_openNames.clear();
    m_terminating = false;
    m_rootName.clear();
    m_rootNamespace.clear();
    m_parserMessage.clear();
    m_parserLine = -1;
    m_parserColumn = -1;
    const CXMLParserInterface::EntityLoaderGuard noExternalEntities(m_parser);

    m_stream->SetProgress(m_progress);
    std::vector<char> chunk(kParseChunk);
    size_t count = m_stream->Read(chunk.data(), chunk.size(), kQNSizeBytes);
    const size_t head = std::min(count, kHeadBytes);
    m_context = m_parser.CreatePushParser(*this, chunk.data(), static_cast<int>(head));
    if (!m_context) {
        Close();
        return SetError(kErrCreateObject);
    }

    // After every piece: a handler's failure first, then the parser's own verdict. The parse
    // ends at the first error, and a document cut short fails at the final piece.
    auto settle = [this](int answer) {
        if (m_pendingFailure != kErrNone)
            SetError(m_pendingFailure);
        if (answer != 0 && m_error == kErrNone && !m_stopRequested)
            SetParsingError();
        return m_error == kErrNone && !m_stopRequested;
    };
    bool going = true;
    if (count > head)
        going = settle(m_parser.ParseChunk(m_context, chunk.data() + head, static_cast<int>(count - head), false));
    while (going) {
        count = m_stream->Read(chunk.data(), chunk.size(), kQNSizeBytes);
        if (count == 0)
            break;
        going = settle(m_parser.ParseChunk(m_context, chunk.data(), static_cast<int>(count), false));
    }
    if (going) {
        m_terminating = true;
        settle(m_parser.ParseChunk(m_context, nullptr, 0, true));
        m_terminating = false;
    }
    else
        m_parser.StopParser(m_context);

    const int result = m_error;
    Close();
    return result;
}

void CNewXmlArch::StopParser()
{
    if (m_context)
        m_stopRequested = true;
}

void CNewXmlArch::OnCallbackException(std::exception_ptr exception)
{
    int code = kErrUnknown;
    try {
        std::rethrow_exception(exception);
    } catch (ErrCode thrown) {
        code = thrown;
    } catch (...) {
    }
    if (code <= kErrNone || code > kErrUnknown)
        code = kErrUnknown;
    if (m_pendingFailure == kErrNone)
        m_pendingFailure = code;
    m_stopRequested = true;
}

void CNewXmlArch::SetParsingError()
{
    // The fixed text stays first; where and why the parser gave up follows it.
    std::u16string text = GetErrorMessage(kErrParsing);
    if (m_parserLine >= 1) {
        text += u" Line " + qn::AsciiToUtf16(std::to_string(m_parserLine));
        if (m_parserColumn >= 1)
            text += u", column " + qn::AsciiToUtf16(std::to_string(m_parserColumn));
        text += u":";
    }
    if (!m_parserMessage.empty())
        text += u" " + qn::Utf8ToUtf16(m_parserMessage);
    if (!m_openNames.empty())
        text += u" (inside <" + qn::Utf8ToUtf16(m_openNames.back()) + u">)";
    LogError(text.c_str());
    m_error = kErrParsing;
}

void CNewXmlArch::OnError(const char* message)
{
    // The last message before the parser stops is the reason it stopped.
    if (!message || !m_context)
        return;
    std::string text(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    // At the end of the input the parser blames "extra content" also for a document that is
    // cut short or holds no element at all: say what is wrong instead.
    if (m_terminating && m_rootName.empty())
        text = "The document holds no element";
    else if (m_terminating && !m_openNames.empty())
        text = "The document ends before its elements are closed";
    m_parserMessage = std::move(text);
    m_parserLine = m_parser.GetLineNumber(m_context);
    m_parserColumn = m_parser.GetColumnNumber(m_context);
}

void CNewXmlArch::OnFatalError(const char* message) { OnError(message); }

int CNewXmlArch::GetLineNumber() const
{
    if (!m_locator || !m_context)
        return -1;
    return m_parser.GetLineNumber(m_context);
}

// --- tag stack and skipping ---

int CNewXmlArch::TopIndexOf(std::u16string_view name) const
{
    const std::string narrow = qn::Utf16ToUtf8(name);
    for (int i = static_cast<int>(m_tagStack.size()) - 1; i >= 0; --i)
        if (narrow == m_tagStack[static_cast<size_t>(i)]->GetName())
            return i;
    return -1;
}

bool CNewXmlArch::IsSkipping(const char16_t* name) const
{
    if (m_skipIndex < 0)
        return false;
    if (!name)
        return true;
    return m_skipName == name && TopIndexOf(name) == m_skipIndex;
}

bool CNewXmlArch::StartSkipping(const char16_t* name)
{
    if (!name)
        return false;
    const int index = TopIndexOf(name);
    if (index < 0 || (m_skipIndex >= 0 && index >= m_skipIndex))
        return false;
    m_skipName = name;
    m_skipIndex = index;
    return true;
}

CNewParamCell* CNewXmlArch::GetValueCell(const char16_t* name)
{
    if (!IsReading() || !m_context || !m_handler)
        return nullptr;
    return m_handler->GetValueCell(name);
}

bool CNewXmlArch::DropElement(const char16_t* name)
{
    if (!IsReading() || !m_context || !m_handler)
        return false;
    CTagItem* tag = m_handler->FindTag(name);
    if (!tag)
        return false;
    tag->DeleteValueCell();
    return StartSkipping(name);
}

// --- parser events ---

void CNewXmlArch::OnEndDocument()
{
    m_skipName.clear();
    m_skipIndex = -1;
}

void CNewXmlArch::OnStartElement(const char* name, const char** attributes)
{
    if (m_rootName.empty() && name) {
        m_rootName = name;
        for (const char** a = attributes; a && a[0]; a += 2)
            if (std::string_view(a[0]) == "xmlns" && a[1])
                m_rootNamespace = a[1];
    }
    if (name)
        m_openNames.emplace_back(name);
    if (!m_handler || !name || Stopping())
        return;
    if (m_unknownDepth > 0) {
        m_unknownHasChildren = true;
        ++m_unknownDepth;
        return;
    }
    CTagItem* tag = m_handler->FindTagNarrow(name);
    if (!tag) {
        // Unknown: skipped with all it contains, so that its text and the known names nested
        // in it (a rate table's StandardRate, a custom field's DurationFormat) never reach the
        // element around it. Counted at its end, once its text is known.
        m_unknownDepth = 1;
        m_unknownCounted = !IsSkipping(nullptr);
        m_unknownHasChildren = false;
        m_unknownText.clear();
        return;
    }
    CTagItem* parent = m_tagStack.empty() ? nullptr : m_tagStack.back();
    m_tagStack.push_back(tag);
    if (IsSkipping(nullptr))
        return;
    WidenName(name, m_wideName);
    if (tag->AllowsParent(parent)) {
        tag->NewValueCell(CNewParamCell(attributes));
        if (CTagDelegateVoid* delegate = tag->GetDelegate())
            delegate->OnStart(m_wideName.c_str());
    } else if (StartSkipping(m_wideName.c_str())) {
        NoteSkippedElement();
    }
}

std::string_view CNewXmlArch::UnknownKey()
{
    const size_t open = m_openNames.size();
    m_unknownKey.clear();
    if (open >= 2)
        m_unknownKey.assign(m_openNames[open - 2]);
    if (open >= 1)
        m_unknownKey.append("/").append(m_openNames[open - 1]);
    return m_unknownKey;
}

void CNewXmlArch::NoteSkippedElement()
{
    // The innermost open element is the one skipped; the one before it holds it.
    const size_t open = m_openNames.size();
    if (open == 0)
        return;
    // The key is made in a kept buffer and found before it is copied: the skipped elements of
    // a large document repeat a few names over and over.
    if (open >= 2)
        m_skippedKey.assign(m_openNames[open - 2]);
    else
        m_skippedKey.clear();
    m_skippedKey.append("/").append(m_openNames[open - 1]);
    if (const auto found = m_skippedElements.find(m_skippedKey); found != m_skippedElements.end())
        ++found->second;
    else
        m_skippedElements.emplace(m_skippedKey, 1);
}

void CNewXmlArch::OnEndElement(const char* name)
{
    if (name && !m_openNames.empty())
        m_openNames.pop_back();
    if (!m_handler || !name || Stopping())
        return;
    if (m_unknownDepth > 0) {
        if (--m_unknownDepth == 0 && m_unknownCounted) {
            // The element is still the innermost open name: put back for the key.
            m_openNames.emplace_back(name);
            const bool lost = !m_unusedFilter || !m_unusedFilter(UnknownKey(), m_unknownText, m_unknownHasChildren);
            if (lost)
                NoteSkippedElement();
            m_openNames.pop_back();
        }
        return;
    }
    if (m_tagStack.empty())
        return;
    // Names are unique in the table: only the innermost open tag's name can close it.
    CTagItem* tag = m_tagStack.back();
    if (!m_handler->Matches(tag, name))
        return;
    WidenName(name, m_wideName);
    if (IsSkipping(nullptr)) {
        if (IsSkipping(m_wideName.c_str())) {
            m_skipName.clear();
            m_skipIndex = -1;
        }
        m_tagStack.pop_back();
        return;
    }
    m_tagStack.pop_back();
    if (CTagDelegateVoid* delegate = tag->GetDelegate())
        delegate->OnEnd(m_wideName.c_str());
}

void CNewXmlArch::OnCharacters(const char* text, int length)
{
    if (text && length > 0 && m_unknownDepth == 1 && m_unknownCounted &&
        m_unknownText.size() < kUnusedTextBytes)
        m_unknownText.append(text, std::min(static_cast<size_t>(length), kUnusedTextBytes - m_unknownText.size()));
    if (!text || length <= 0 || m_tagStack.empty() || m_unknownDepth > 0 || IsSkipping(nullptr) || Stopping())
        return;
    CNewParamCell* cell = m_tagStack.back()->GetValueCell();
    if (!cell)
        return;
    Widen(std::string_view(text, static_cast<size_t>(length)), m_scratch);
    cell->AppendText(m_scratch);
}

void CNewXmlArch::OnCdataBlock(const char* text, int length)
{
    if (!text || length < 0 || m_tagStack.empty() || m_unknownDepth > 0 || IsSkipping(nullptr) || Stopping())
        return;
    CNewParamCell* cell = m_tagStack.back()->GetValueCell();
    if (!cell)
        return;
    Widen(std::string_view(text, static_cast<size_t>(length)), m_scratch);
    // The pieces of one section, and the sections of one occurrence, are joined.
    cell->GetCdata().Append(m_scratch);
}
