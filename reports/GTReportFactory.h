#pragma once
// Makes the reports by id (1..16) once each and keeps them until the report manager goes.

#include <map>
#include <memory>

namespace qn {

class CGTReportManager;
class CGTReport;
class IGTReport;

class IGTReportFactory {
public:
    virtual ~IGTReportFactory() = default;
    // The cached report, or a new one; null for an unknown id.
    virtual IGTReport* CreateReport(int id) = 0;
};

class CGTReportFactory final : public IGTReportFactory {
public:
    explicit CGTReportFactory(CGTReportManager* manager) : m_manager(manager) {}
    ~CGTReportFactory() override;

    IGTReport* CreateReport(int id) override;
    size_t GetCachedCount() const { return m_cache.size(); }

    // The object of a report id without texts or manager, or null.
    static std::unique_ptr<CGTReport> MakeReport(int id);

private:
    std::map<int, std::unique_ptr<CGTReport>> m_cache;
    CGTReportManager* m_manager; // borrowed
};

} // namespace qn
