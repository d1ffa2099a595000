// The writing half of the XML archive.
#include "exchange/NewXmlArch.h"

#include "exchange/Base64.h"
#include "exchange/XmlText.h"
#include "kernel/QNArch.h"
#include "kernel/QNNumber.h"
#include "kernel/QNText.h"

#include <cmath>
#include <string>

namespace {

// Bytes gathered before they go to the file.
constexpr size_t kOutputChunk = 64 * 1024;
// Nesting deeper than this still works, but its lines are all indented by 256 tabs.
constexpr unsigned kMaxIndent = 256;

qn::xml::EscapeMode ModeOf(bool attribute)
{
    return attribute ? qn::xml::EscapeMode::Attribute : qn::xml::EscapeMode::Text;
}

void AppendText(std::string& out, const std::u16string& v, bool attribute) { qn::xml::AppendEscaped(out, v, ModeOf(attribute)); }
// Without an overload of its own a pointer would convert to bool rather than to std::u16string,
// and the text would come out as TRUE. A null pointer adds nothing.
void AppendText(std::string& out, const char16_t* v, bool attribute)
{
    if (v)
        qn::xml::AppendEscaped(out, v, ModeOf(attribute));
}
void AppendText(std::string& out, const char* v, bool attribute)
{
    if (v)
        qn::xml::AppendEscaped(out, qn::Utf8ToUtf16(v), ModeOf(attribute));
}
// Appended without escaping, since digits, commas and brackets mean nothing to XML: pure red gives
// RGB(255,0,0).
void AppendText(std::string& out, CNewXmlArch::Colour v, bool)
{
    out += "RGB(" + qn::FormatInt(v.red) + "," + qn::FormatInt(v.green) + "," + qn::FormatInt(v.blue) + ")";
}
void AppendText(std::string& out, double v, bool)
{
    // A value that is not finite has no form a reader takes back.
    out += qn::FormatFixed(std::isfinite(v) ? v : 0.0, 6);
}
void AppendText(std::string& out, float v, bool attribute) { AppendText(out, static_cast<double>(v), attribute); }
void AppendText(std::string& out, long v, bool) { out += qn::FormatInt(v); }
void AppendText(std::string& out, short v, bool) { out += qn::FormatInt(v); }
void AppendText(std::string& out, int v, bool) { out += qn::FormatInt(v); }
// Goes through the string overload so that a character such as & is escaped; a zero character adds
// nothing.
void AppendText(std::string& out, char v, bool attribute)
{
    const char text[2] = {v, '\0'};
    AppendText(out, text, attribute);
}
void AppendText(std::string& out, bool v, bool) { out += v ? "TRUE" : "FALSE"; }

bool IsNullValue(const char16_t* v) { return v == nullptr; }
bool IsNullValue(const char* v) { return v == nullptr; }
// Values that are not pointers are never null; for the two string pointers the plain overloads
// above win over this template.
template <typename T>
bool IsNullValue(const T&)
{
    return false;
}

} // namespace

// Gathers bytes in m_output and passes them on once 64 KiB are reached, so the last piece stays in
// the buffer until FlushOutput runs.
void CNewXmlArch::Put(std::string_view bytes)
{
    if (!CanWrite())
        return;
    m_output += bytes;
    if (m_output.size() >= kOutputChunk)
        FlushOutput();
}

void CNewXmlArch::FlushOutput()
{
    if (!m_stream || m_output.empty())
        return;
    // A short write is only remembered in m_writeFailed. The buffer is emptied either way, so the
    // same bytes are not sent twice.
    if (m_stream->Write(m_output.data(), m_output.size(), kQNSizeBytes) != m_output.size())
        m_writeFailed = true;
    m_output.clear();
}

// Appends straight to m_output, so it needs its own CanWrite test; the size check waits for the
// next Put.
void CNewXmlArch::PutName(const char16_t* name)
{
    if (!name || !CanWrite())
        return;
    // Names are ASCII almost always: no conversion for them.
    const char16_t* p = name;
    while (*p && *p < 0x80)
        ++p;
    if (!*p) {
        for (p = name; *p; ++p)
            m_output.push_back(static_cast<char>(*p));
    } else {
        m_output += qn::Utf16ToUtf8(name);
    }
}

// Gives the indent once per line: the first call after WriteNewLine gets the tabs, later ones an
// empty string. This keeps text and end tag on the line of their start tag.
const char* CNewXmlArch::GetIndent(unsigned count)
{
    static const std::string tabs(kMaxIndent, '\t');
    if (!m_lineStart)
        return "";
    m_lineStart = false;
    // Points into the tail of the one shared string: a count of 3 starts at offset 253 and leaves
    // three tabs, a count of 300 starts at 0 and leaves 256.
    return tabs.c_str() + (kMaxIndent - std::min(count, kMaxIndent));
}

void CNewXmlArch::WriteRaw(const char* text)
{
    if (text)
        Put(text);
}

void CNewXmlArch::WriteNewLine()
{
    Put("\n");
    m_lineStart = true;
}

// Leaves the tag open so that attributes can follow. CloseStartTag, OpenCdata or CloseEmptyTag
// must then finish it.
void CNewXmlArch::WriteStartTag(const char16_t* name)
{
    if (!CanWrite())
        return;
    Put(GetCurrentIndent());
    Put("<");
    PutName(name);
    ++m_depth;
}

void CNewXmlArch::CloseStartTag() { Put(">"); }

// The leading > finishes the start tag, so this replaces CloseStartTag. The bracket count starts
// afresh here and is then shared by all WriteCdataText pieces of the section.
void CNewXmlArch::OpenCdata()
{
    Put("><![CDATA[");
    m_cdataBrackets = 0;
}

// An end without a matching start leaves the depth at 0 instead of taking it below.
void CNewXmlArch::CloseDepth()
{
    if (m_depth > 0)
        --m_depth;
}

// Stands in for both CloseStartTag and WriteEndTag, so neither may follow for this element.
void CNewXmlArch::CloseEmptyTag()
{
    if (!CanWrite())
        return;
    CloseDepth();
    Put("/>");
    WriteNewLine();
}

void CNewXmlArch::WriteEndTag(const char16_t* name)
{
    if (!CanWrite())
        return;
    // The depth drops before the indent is taken, which lines the end tag up with its start tag
    // when it begins a line.
    CloseDepth();
    Put(GetCurrentIndent());
    Put("</");
    PutName(name);
    Put(">");
    WriteNewLine();
}

void CNewXmlArch::WriteCdataEndTag(const char16_t* name)
{
    if (!CanWrite())
        return;
    CloseDepth();
    Put(GetCurrentIndent());
    Put("]]></");
    PutName(name);
    Put(">");
    WriteNewLine();
}

void CNewXmlArch::WriteCdataText(const char16_t* text)
{
    if (!text || !CanWrite())
        return;
    qn::xml::AppendCdata(m_output, text, m_cdataBrackets);
    // AppendCdata wrote past Put, so an empty piece is put just to run the size check.
    Put({});
}

// A null text still gives an element, holding an empty CDATA section.
void CNewXmlArch::WriteCdataElement(const char16_t* name, const char16_t* text)
{
    if (!name)
        return;
    WriteStartTag(name);
    OpenCdata();
    WriteCdataText(text);
    WriteCdataEndTag(name);
}

// AppendText picks the form by type and writes directly to m_output; hence the CanWrite test
// before it and the empty Put after it.
template <typename T>
void CNewXmlArch::PutValue(const T& value, ValueForm form)
{
    if (!CanWrite())
        return;
    AppendText(m_output, value, form == ValueForm::Attribute);
    Put({});
}

void CNewXmlArch::PutBlock(const uint8_t* data, int length)
{
    if (!data || length < 1 || !CanWrite())
        return;
    Put(CBase64::EncodeToString(data, length));
}

// A null string drops the whole attribute, while an empty one is written as name=''.
template <typename T>
void CNewXmlArch::PutAttribute(const char16_t* name, const T& value)
{
    if (!name || IsNullValue(value) || !CanWrite())
        return;
    Put(" ");
    PutName(name);
    Put("='");
    PutValue(value, ValueForm::Attribute);
    Put("'");
}

// Unlike an attribute, an element with a null value is still written, as a start and an end tag
// with nothing between.
template <typename T>
void CNewXmlArch::PutElement(const char16_t* name, const T& value)
{
    if (!name)
        return;
    WriteStartTag(name);
    CloseStartTag();
    WriteValue(value);
    WriteEndTag(name);
}

// Defines the three public writers for one type. The type needs an AppendText overload, and the
// templates above are instantiated here.
#define QN_XML_VALUE_FAMILY(Type)                                                          \
    void CNewXmlArch::WriteValue(Type value)                                               \
    {                                                                                      \
        Put(GetCurrentIndent());                                                           \
        PutValue(value, ValueForm::Text);                                                  \
    }                                                                                      \
    void CNewXmlArch::WriteAttribute(const char16_t* name, Type value) { PutAttribute(name, value); } \
    void CNewXmlArch::WriteElement(const char16_t* name, Type value) { PutElement(name, value); }

QN_XML_VALUE_FAMILY(const std::u16string&)
QN_XML_VALUE_FAMILY(const char16_t*)
QN_XML_VALUE_FAMILY(const char*)
QN_XML_VALUE_FAMILY(Colour)
QN_XML_VALUE_FAMILY(double)
QN_XML_VALUE_FAMILY(float)
QN_XML_VALUE_FAMILY(long)
QN_XML_VALUE_FAMILY(short)
QN_XML_VALUE_FAMILY(int)
QN_XML_VALUE_FAMILY(char)
QN_XML_VALUE_FAMILY(bool)

#undef QN_XML_VALUE_FAMILY

void CNewXmlArch::WriteValue(const uint8_t* data, int length)
{
    Put(GetCurrentIndent());
    PutBlock(data, length);
}

// Base64 in an attribute; an empty block leaves the attribute out, whereas WriteElement still
// writes its tags.
void CNewXmlArch::WriteAttribute(const char16_t* name, const uint8_t* data, int length)
{
    if (!name || !data || length < 1 || !CanWrite())
        return;
    Put(" ");
    PutName(name);
    Put("='");
    PutBlock(data, length);
    Put("'");
}

void CNewXmlArch::WriteElement(const char16_t* name, const uint8_t* data, int length)
{
    if (!name)
        return;
    WriteStartTag(name);
    CloseStartTag();
    WriteValue(data, length);
    WriteEndTag(name);
}
