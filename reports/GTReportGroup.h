#pragma once
// A named group of reports as the Reports dialog lists them. The reports belong to the
// report factory; a group holds each at most once.

#include <string>
#include <vector>

namespace qn {

class IGTReport;

class IGTReportGroup {
public:
    virtual ~IGTReportGroup() = default;
    virtual std::u16string GetName() const = 0;
    // Null out of range.
    virtual IGTReport* GetReport(int i) const = 0;
    virtual int GetReportCount() const = 0;
    virtual int GetBitmapId() const = 0;
};

class CGTReportGroup final : public IGTReportGroup {
public:
    CGTReportGroup(std::u16string name, int bitmapId) : m_name(std::move(name)), m_bitmapId(bitmapId) {}

    std::u16string GetName() const override { return m_name; }
    IGTReport* GetReport(int i) const override
    {
        return i >= 0 && i < GetReportCount() ? m_reports[static_cast<size_t>(i)] : nullptr;
    }
    int GetReportCount() const override { return static_cast<int>(m_reports.size()); }
    int GetBitmapId() const override { return m_bitmapId; }

    // Appends the report unless the group holds it already.
    void AddReport(IGTReport* report);

private:
    std::vector<IGTReport*> m_reports; // borrowed from the report factory
    std::u16string m_name;
    int m_bitmapId;
};

} // namespace qn
