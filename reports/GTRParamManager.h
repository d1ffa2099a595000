#pragma once
// One report's parameters, in the order of the report's kinds (the wizard's pages). The
// objects belong to the parameter factory; Fill runs once, when the report first asks, so
// later runs keep the user's choices.

#include "reports/GTRParam.h"

#include <vector>

namespace qn {

class CGTRParamFactory;
class IGTReport;

class IGTRParamManager {
public:
    virtual ~IGTRParamManager() = default;
    // Null out of range.
    virtual IGTRParam* GetAt(int i) const = 0;
    virtual int GetCount() const = 0;
    // The first parameter of the kind, or null.
    virtual IGTRParam* Find(int kind) const = 0;
};

class CGTRParamManager final : public IGTRParamManager {
public:
    explicit CGTRParamManager(CGTRParamFactory* factory) : m_factory(factory) {}

    IGTRParam* GetAt(int i) const override;
    int GetCount() const override { return static_cast<int>(m_params.size()); }
    IGTRParam* Find(int kind) const override;

    // One parameter per kind the report names (kinds the factory does not know are
    // skipped); the columns parameter gets the report's column set-up.
    void Fill(IGTReport& report);

private:
    std::vector<IGTRParam*> m_params; // borrowed from the factory
    CGTRParamFactory* m_factory;      // borrowed
};

} // namespace qn
