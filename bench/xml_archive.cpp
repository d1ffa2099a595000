// XML archive throughput: a document shaped like an MS Project export of N tasks (a Task
// element of about thirty values each, one link, one assignment with timephased data) written
// through the archive, and the same file parsed back with the MS Project tags. Counters give
// the file size and the bytes per second.
#include "exchange/MSProjectTags.h"
#include "exchange/NewParamCell.h"
#include "exchange/NewXmlArch.h"
#include "exchange/XmlSerializer.h"
#include "exchange/XmlValueForms.h"
#include "kernel/QNText.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The task count is part of the name, so each size has its own file: 10000 tasks give
// /tmp/bench_xml_archive_10000.xml when TMPDIR is not set. The two benchmarks share the name for
// the same count, so each must write the file before it uses it and remove it when done.
std::string BenchPath(int tasks)
{
    // getenv gives null for a variable that is not set; the test of the first character also
    // catches one that is set but empty, which would put the file in the root directory.
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/bench_xml_archive_" + std::to_string(tasks) + ".xml";
}

// Writes one task whose values follow from n, which must start at 1 for the links to work out. The
// date and duration texts are formatted here for each task, so that cost is part of the measured
// write time.
void WriteTask(CNewXmlArch& a, int n, const std::u16string& name)
{
    // Each task starts a quarter later than the one before and finishes a third after its start: n
    // = 1 gives about 45000.5833 and 45000.9167. The thirds have no exact binary form, so the
    // formatters get values that need rounding.
    const double start = 45000.0 + n * 0.25 + 1.0 / 3.0;
    const double finish = start + 1.0 / 3.0;
    const std::u16string startText = qn::AsciiToUtf16(qn::xml::FormatDateTime(start));
    const std::u16string finishText = qn::AsciiToUtf16(qn::xml::FormatDateTime(finish));
    const std::u16string duration = qn::AsciiToUtf16(qn::xml::FormatDuration(1.0 / 3.0));
    a.WriteStartTag(u"Task");
    a.CloseStartTag();
    a.WriteNewLine();
    a.WriteElement(u"UID", n);
    a.WriteElement(u"ID", n);
    a.WriteElement(u"Name", name);
    // One task in ten carries a note. Its text contains the sequence that ends a CDATA section in
    // XML, so it cannot go into the file as a single unchanged section.
    if (n % 10 == 0)
        a.WriteCdataElement(u"Notes", u"A note\r\nwith two lines & a ]]> in it");
    a.WriteElement(u"Type", 0);
    a.WriteElement(u"OutlineNumber", qn::AsciiToUtf16("1." + std::to_string(n)));
    a.WriteElement(u"OutlineLevel", 2);
    a.WriteElement(u"Start", startText);
    a.WriteElement(u"Finish", finishText);
    a.WriteElement(u"Duration", duration);
    a.WriteElement(u"DurationFormat", 7);
    a.WriteElement(u"Work", duration);
    // The same texts are written again under other names, which adds date values to the element
    // without formatting them again.
    for (const char16_t* e : {u"EarlyStart", u"LateStart"})
        a.WriteElement(e, startText);
    for (const char16_t* e : {u"EarlyFinish", u"LateFinish"})
        a.WriteElement(e, finishText);
    a.WriteElement(u"Milestone", 0);
    a.WriteElement(u"FixedCostAccrual", 3);
    a.WriteElement(u"PercentComplete", 50);
    a.WriteElement(u"CalendarUID", -1);
    a.WriteElement(u"ConstraintType", 4);
    a.WriteElement(u"ConstraintDate", startText);
    // The first task has no task before it, so N tasks make N - 1 links, each to the UID one
    // lower.
    if (n > 1) {
        a.WriteStartTag(u"PredecessorLink");
        a.CloseStartTag();
        a.WriteNewLine();
        a.WriteElement(u"PredecessorUID", n - 1);
        a.WriteElement(u"Type", 1);
        a.WriteElement(u"CrossProject", 0);
        a.WriteElement(u"LinkLag", 7200L);
        a.WriteElement(u"LagFormat", 7);
        a.WriteEndTag(u"PredecessorLink");
    }
    a.WriteEndTag(u"Task");
}

// Writes all tasks first and then one assignment per task, joined to it by TaskUID. The parse
// benchmark reads the output of this same function, so a change of shape here shifts both results.
void WriteDocument(const std::string& path, int tasks)
{
    CNewXmlArch a;
    a.Open(qn::Utf8ToUtf16(path).c_str(), CNewXmlArch::kWriting, false);
    a.WriteStartTag(u"Project");
    // Attributes belong between the start of the tag and CloseStartTag; after that call the
    // element's content begins.
    a.WriteAttribute(u"xmlns", u"http://schemas.microsoft.com/project");
    a.CloseStartTag();
    a.WriteElement(u"Name", u"plan.xml");
    a.WriteElement(u"MinutesPerDay", 480);
    a.WriteStartTag(u"Tasks");
    a.CloseStartTag();
    a.WriteNewLine();
    // Built once, outside the loop. The ampersand and the angle brackets have to be escaped in
    // element text, so the escaping path runs for each task.
    const std::u16string name = u"Write the chapter & check <it>";
    for (int n = 1; n <= tasks; ++n)
        WriteTask(a, n, name);
    a.WriteEndTag(u"Tasks");
    a.WriteStartTag(u"Assignments");
    a.CloseStartTag();
    a.WriteNewLine();
    for (int n = 1; n <= tasks; ++n) {
        a.WriteStartTag(u"Assignment");
        a.CloseStartTag();
        a.WriteNewLine();
        a.WriteElement(u"UID", n);
        a.WriteElement(u"TaskUID", n);
        a.WriteElement(u"ResourceUID", -65535);
        a.WriteElement(u"Units", 1.0);
        a.WriteElement(u"Work", u"PT8H0M0S");
        a.WriteStartTag(u"TimephasedData");
        a.CloseStartTag();
        a.WriteNewLine();
        a.WriteElement(u"Type", 1);
        a.WriteElement(u"UID", n);
        a.WriteElement(u"Unit", 2);
        a.WriteElement(u"Value", u"PT8H0M0S");
        a.WriteEndTag(u"TimephasedData");
        a.WriteEndTag(u"Assignment");
    }
    a.WriteEndTag(u"Assignments");
    a.WriteEndTag(u"Project");
    // The error is looked at once, after Close, and a non-zero one aborts the process, so no
    // figures are reported for a file that failed to write.
    a.Close();
    if (a.GetError() != 0)
        std::abort();
}

// Reads the cells the import reads.
class ReadingSerializer : public CXmlSerializer {
public:
    // Sum of the lengths of the texts read. It gives the lookups a result that is used, which
    // BM_ParseDocument hands to DoNotOptimize.
    size_t seen = 0;
    void OnTaskStart(CNewXmlArch&, const char16_t*) override {}
    // The values are child elements of the task, so they are looked up at its end, when they have
    // been parsed. A name without a cell adds nothing.
    void OnTaskEnd(CNewXmlArch& a, const char16_t*) override
    {
        for (const char16_t* n : {u"UID", u"Name", u"Start", u"Duration", u"OutlineNumber", u"ConstraintDate"})
            if (const CNewParamCell* c = a.GetValueCell(n))
                seen += c->GetText().size();
    }
    void OnTimephasedDataStart(CNewXmlArch&, const char16_t*) override {}
    void OnPredecessorLinkEnd(CNewXmlArch& a, const char16_t*) override { Read(a, u"LinkLag"); }
    void OnResourceEnd(CNewXmlArch&, const char16_t*) override {}
    void OnAssignmentEnd(CNewXmlArch& a, const char16_t*) override { Read(a, u"Work"); }
    void OnBaselineEnd(CNewXmlArch&, const char16_t*) override {}
    void OnProjectValue(CNewXmlArch&, int) override {}
    void OnCalendarStart(CNewXmlArch&, const char16_t*) override {}
    void OnCalendarEnd(CNewXmlArch&, const char16_t*) override {}
    void OnWeekDayStart(CNewXmlArch&, const char16_t*) override {}
    void OnWeekDayEnd(CNewXmlArch&, const char16_t*) override {}
    void OnWorkingTimeEnd(CNewXmlArch&, const char16_t*) override {}

private:
    void Read(CNewXmlArch& a, const char16_t* n)
    {
        if (const CNewParamCell* c = a.GetValueCell(n))
            seen += c->GetText().size();
    }
};

void BM_WriteDocument(benchmark::State& state)
{
    const int tasks = static_cast<int>(state.range(0));
    const std::string path = BenchPath(tasks);
    for (auto _ : state)
        WriteDocument(path, tasks);
    // The size is taken after the timed loop, when a complete document is on disk and before it is
    // removed.
    const auto bytes = std::filesystem::file_size(path);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    // The library expects the total over all iterations: 3 runs of a 2,000,000 byte file count as
    // 6,000,000. Both factors are widened first so that the product is computed in 64 bits.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    std::remove(path.c_str());
}

void BM_ParseDocument(benchmark::State& state)
{
    const int tasks = static_cast<int>(state.range(0));
    const std::string path = BenchPath(tasks);
    // The input is written once, before the loop, so writing is not part of the parse time.
    WriteDocument(path, tasks);
    const auto bytes = std::filesystem::file_size(path);
    for (auto _ : state) {
        // New objects for each iteration keep one parse from starting with the state of another;
        // tag registration and opening the file are therefore timed too. The order matters: the
        // tags point to the serializer and the archive to the tags, and destruction runs in
        // reverse.
        ReadingSerializer serializer;
        CMSProjectTags tags(nullptr, &serializer);
        tags.RegisterTags();
        CNewXmlArch a;
        a.Open(qn::Utf8ToUtf16(path).c_str(), CNewXmlArch::kReading, false);
        a.SetHandler(&tags);
        if (a.Parse() != 0)
            std::abort();
        benchmark::DoNotOptimize(serializer.seen);
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    std::remove(path.c_str());
}

// The argument is the number of tasks. The tenfold step shows whether the time grows in proportion
// to the document.
BENCHMARK(BM_WriteDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDocument)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
