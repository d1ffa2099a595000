#pragma once
// Text of XML documents: UTF-16 values to escaped UTF-8 and back.
//
// XML 1.0 cannot carry the control characters U+0000-U+001F other than TAB, LF and CR, nor
// U+FFFE and U+FFFF. The writer puts such a control character c as the private-use character
// U+E000 + c, and the reader maps U+E000-U+E01F back (MapBackControls), so notes and names keep
// them through a file. U+FFFE, U+FFFF and lone surrogates become U+FFFD.
//
// Markup characters are escaped here (& < > " '), so that writing needs no parser library.

#include <string>
#include <string_view>

namespace qn::xml {

enum class EscapeMode {
    // Element text: & < > " ' escaped; CR as "&#13;" (a parser folds a raw CR into LF).
    Text,
    // Attribute value: as Text, and TAB and LF as character references (a parser turns raw
    // ones into blanks).
    Attribute,
};

// Appends text as UTF-8 with the markup characters replaced by references.
void AppendEscaped(std::string& out, std::u16string_view text, EscapeMode mode);

// Appends text for the inside of a CDATA section: carriage returns dropped, nothing escaped,
// every "]]>" split across two sections. brackets carries the number of ']' that ended the
// text appended before in the same section (0 at its start) and is updated, so a "]]" and a
// ">" appended by separate calls are split too.
void AppendCdata(std::string& out, std::u16string_view text, int& brackets);

// U+E000-U+E01F back to U+0000-U+001F, where U+000E is taken for a line feed (the form other
// writers use for line ends inside values).
void MapBackControls(std::u16string& text);

} // namespace qn::xml
