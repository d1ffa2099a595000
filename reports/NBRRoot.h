/*
 * The top node of a report tree, a list object that also carries a title and answers AsRoot with
 * itself.
 */
#pragma once
// The root of a report: a title, then texts and tables.

#include "reports/NBRListObject.h"

#include <string>

namespace qn {

// Virtual inheritance lets an implementation base that also derives virtually from INBRListObject
// share one copy.
class INBRRoot : public virtual INBRListObject {
public:
    virtual void SetTitle(std::u16string title) = 0;
    virtual std::u16string GetTitle() const = 0;
};

class CNBRRoot final : public CNBRCompositeObjectCreator, public INBRRoot {
public:
    using CNBRCompositeObjectCreator::CNBRCompositeObjectCreator;

    void Output(INBROutput& writer) override;
    INBRRoot* AsRoot() override { return this; }

    void SetTitle(std::u16string title) override { m_title = std::move(title); }
    std::u16string GetTitle() const override { return m_title; }

private:
    std::u16string m_title;
};

} // namespace qn
