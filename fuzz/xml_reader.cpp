// Arbitrary bytes as an MS Project XML file: the reader parses them with the real tag table
// and a serializer that reads every value cell it is told about and drops repeated
// timephased data, as the import does. No crash, no leak, no read outside a buffer.
#include "exchange/MSProjectTags.h"
#include "exchange/NewParamCell.h"
#include "exchange/NewXmlArch.h"
#include "exchange/XmlSerializer.h"
#include "fuzz/FuzzInputFile.h"
#include "kernel/QNText.h"

#include <cstdint>
#include <string>

namespace {

// The input goes to a scratch file, which the archive parses with the tag table as its handler and
// this serializer behind the table. The callbacks look up cells by name and add up the sizes of
// their contents. One flag links the task and timephased callbacks. The tags have to be registered
// before parsing starts, and afterwards only the range of the result code is checked.
class TouchingSerializer : public CXmlSerializer {
public:
    void OnTaskStart(CNewXmlArch&, const char16_t*) override { m_timephased = false; }
    void OnTaskEnd(CNewXmlArch& a, const char16_t*) override
    {
        for (const char16_t* n : {u"UID", u"Name", u"Notes", u"Start", u"OutlineNumber", u"Duration"})
            Touch(a, n);
    }
    void OnTimephasedDataStart(CNewXmlArch& a, const char16_t* n) override
    {
        // The flag is cleared only when a task starts, so of several blocks with no task start
        // between them the first is kept and the later ones are dropped.
        if (m_timephased)
            a.DropElement(n);
        m_timephased = true;
    }
    void OnPredecessorLinkEnd(CNewXmlArch& a, const char16_t*) override { Touch(a, u"LinkLag"); }
    void OnResourceEnd(CNewXmlArch& a, const char16_t*) override { Touch(a, u"EmailAddress"); }
    void OnAssignmentEnd(CNewXmlArch& a, const char16_t*) override { Touch(a, u"Work"); }
    void OnBaselineEnd(CNewXmlArch& a, const char16_t*) override { Touch(a, u"Cost"); }
    void OnProjectValue(CNewXmlArch& a, int) override { Touch(a, u"Title"); }
    void OnCalendarStart(CNewXmlArch&, const char16_t*) override {}
    void OnCalendarEnd(CNewXmlArch& a, const char16_t*) override { Touch(a, u"Name"); }
    void OnWeekDayStart(CNewXmlArch&, const char16_t*) override {}
    void OnWeekDayEnd(CNewXmlArch& a, const char16_t*) override { Touch(a, u"FromDate"); }
    void OnWorkingTimeEnd(CNewXmlArch& a, const char16_t*) override
    {
        // This callback changes the cell instead of reading it, so clearing during a parse is
        // exercised as well.
        if (CNewParamCell* cell = a.GetValueCell(u"FromTime"))
            cell->Clear();
    }

    size_t total = 0;

private:
    void Touch(CNewXmlArch& a, const char16_t* name)
    {
        // An element may lack the named value, so a null cell is passed over.
        if (const CNewParamCell* cell = a.GetValueCell(name)) {
            total += cell->GetText().size() + cell->GetCdata().GetText().size();
            for (const auto& p : cell->GetAttributes().GetPairs())
                total += p.name.size() + p.value.size();
        }
    }
    bool m_timephased = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The path is made once per process; each input rewrites the file and removes it at the end.
    static const std::string path = fuzz::ScratchPath("xml_reader_fuzz_", ".xml");
    if (!fuzz::WriteInputFile(path, data, size))
        return 0;

    TouchingSerializer serializer;
    CMSProjectTags tags(nullptr, &serializer);
    // Registration happens before the input is opened, so a failure cannot stem from its bytes and
    // aborts.
    if (!tags.RegisterTags())
        std::abort();
    CNewXmlArch archive;
    archive.Open(qn::Utf8ToUtf16(path).c_str(), CNewXmlArch::kReading, false);
    archive.SetHandler(&tags);
    const int code = archive.Parse();
    // Error codes up to kErrUnknown are accepted, since malformed XML is an expected input.
    if (code < 0 || code > CNewXmlArch::kErrUnknown)
        std::abort();
    std::remove(path.c_str());
    return 0;
}
