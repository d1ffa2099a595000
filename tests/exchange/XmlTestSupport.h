#pragma once
// Helpers of the XML archive tests: files as text, a serializer that records what the MS
// Project tag table hands it, a parse run over a file, and xmllint when it is installed.

#include "exchange/MSProjectTags.h"
#include "exchange/NewParamCell.h"
#include "exchange/NewXmlArch.h"
#include "exchange/XmlSerializer.h"
#include "kernel/QNText.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace qn::test::xml {

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::u16string Wide(const std::filesystem::path& path) { return qn::Utf8ToUtf16(path.string()); }
inline std::string Narrow(std::u16string_view text) { return qn::Utf16ToUtf8(text); }

// Records every handler call as "<event> <name>" ("end Task", "value 60"); at the end of an
// element, the text of the cells named in watch is recorded too ("Name=Write the plan").
class RecordingSerializer : public CXmlSerializer {
public:
    std::vector<std::string> events;
    std::vector<std::u16string> watch;
    // Runs after an event is recorded (to throw, drop an element, stop the parser, ...).
    std::function<void(CNewXmlArch&, const std::string& event)> hook;

    void OnTaskStart(CNewXmlArch& a, const char16_t* n) override { Record(a, "start", n); }
    void OnTaskEnd(CNewXmlArch& a, const char16_t* n) override { Record(a, "end", n); }
    void OnTimephasedDataStart(CNewXmlArch& a, const char16_t* n) override { Record(a, "start", n); }
    void OnPredecessorLinkEnd(CNewXmlArch& a, const char16_t* n) override { Record(a, "end", n); }
    void OnResourceEnd(CNewXmlArch& a, const char16_t* n) override { Record(a, "end", n); }
    void OnAssignmentEnd(CNewXmlArch& a, const char16_t* n) override { Record(a, "end", n); }
    void OnBaselineEnd(CNewXmlArch& a, const char16_t* n) override { Record(a, "end", n); }
    void OnProjectValue(CNewXmlArch& a, int id) override
    {
        Record(a, "value", qn::AsciiToUtf16(std::to_string(id)).c_str());
    }
    void OnCalendarStart(CNewXmlArch& a, const char16_t* n) override { Record(a, "start", n); }
    void OnCalendarEnd(CNewXmlArch& a, const char16_t* n) override { Record(a, "end", n); }
    void OnWeekDayStart(CNewXmlArch& a, const char16_t* n) override { Record(a, "start", n); }
    void OnWeekDayEnd(CNewXmlArch& a, const char16_t* n) override { Record(a, "end", n); }
    void OnWorkingTimeEnd(CNewXmlArch& a, const char16_t* n) override { Record(a, "end", n); }
    void OnTypeEnd(CNewXmlArch& a, const char16_t* n) override { Record(a, "end", n); }

private:
    void Record(CNewXmlArch& archive, const char* what, const char16_t* name)
    {
        std::string event = std::string(what) + " " + Narrow(name ? name : u"");
        events.push_back(event);
        if (std::string_view(what) != "start") {
            for (const auto& w : watch)
                if (const CNewParamCell* cell = archive.GetValueCell(w.c_str()))
                    events.push_back(Narrow(w) + "=" + Narrow(cell->GetText()));
        }
        if (hook)
            hook(archive, event);
    }
};

// Parses a file with the MS Project tags and a recording serializer.
struct ParseRun {
    RecordingSerializer serializer;
    CMSProjectTags tags{nullptr, &serializer};
    CNewXmlArch archive;
    int result = -1;

    int Run(const std::filesystem::path& path, bool log = false)
    {
        if (!tags.RegisterTags())
            return result = -2;
        if (log)
            archive.OpenLog(u"");
        archive.Open(Wide(path).c_str(), CNewXmlArch::kReading, log);
        archive.SetHandler(&tags);
        result = archive.Parse();
        if (log)
            archive.CloseLog();
        return result;
    }
};

inline bool HaveXmllint() { return std::system("command -v xmllint >/dev/null 2>&1") == 0; }

// xmllint's verdict on a file ("" when well-formed), without network or entity loading.
inline std::string XmllintErrors(const std::filesystem::path& path)
{
    const std::filesystem::path out = path.string() + ".lint";
    const std::string command = "xmllint --noout --nonet '" + path.string() + "' 2>'" + out.string() + "'";
    const int status = std::system(command.c_str());
    std::string errors = ReadFile(out);
    std::filesystem::remove(out);
    if (status != 0 && errors.empty())
        errors = "xmllint failed";
    return errors;
}

} // namespace qn::test::xml
