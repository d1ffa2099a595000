#pragma once
// The report wizard's window (dialog id 11): one page per data object of the wizard's data,
// in the order of the report's parameters, made afresh for every showing. Finish saves the
// pages that were shown into the data and lets the controller store the modified objects;
// Back and Next keep what was entered.

#include "dialogs/common/GTPropertySheet.h"

#include <memory>
#include <vector>

class CGTPropertyPage;

class CGTReportSheet : public CGTPropertySheet {
public:
    CGTReportSheet();
    ~CGTReportSheet() override;

    void PreparePages() override;
    // The page of a parameter kind (0 to 5), kept in the sheet's list; null for another kind.
    CGTPropertyPage* MakePage(int kind);

private:
    void DropPages();

    std::vector<std::unique_ptr<CGTPropertyPage>> m_own;
};
