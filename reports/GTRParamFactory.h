#pragma once
// Makes the report parameters and owns every one it ever made; the report manager owns the
// factory, so a report's choices live as long as the workspace's report manager.

#include "reports/GTRParam.h"

#include <memory>
#include <vector>

namespace qn {

class CGTRParamFactory {
public:
    CGTRParamFactory(CQNKernel* kernel, const IGTRResourceSource* resources)
        : m_kernel(kernel), m_resources(resources) {}
    virtual ~CGTRParamFactory() = default;
    CGTRParamFactory(const CGTRParamFactory&) = delete;
    CGTRParamFactory& operator=(const CGTRParamFactory&) = delete;

    // Null for a kind outside 0..5.
    virtual IGTRParam* CreateParam(int kind);

    void SetStringDecoder(const INBStringResDecoder* decoder) { m_decoder = decoder; }
    size_t GetMadeCount() const { return m_made.size(); }

private:
    std::vector<std::unique_ptr<IGTRParam>> m_made;
    const INBStringResDecoder* m_decoder = nullptr; // borrowed
    CQNKernel* m_kernel;                             // borrowed
    const IGTRResourceSource* m_resources;           // borrowed, may be null
};

} // namespace qn
