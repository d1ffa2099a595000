#pragma once
// The base of the Task Information sheet's pages: the sheet's controller, its data and its
// format manager.

#include "dialogs/common/GTPropertyPage.h"

class CGTTaskInfoDlgController;
class CGTTaskInfoDlgData;
class INBFormatManager;

class CGTTaskInfoPageBase : public CGTPropertyPage {
public:
    using CGTPropertyPage::CGTPropertyPage;

protected:
    CGTTaskInfoDlgController* Controller() const;
    CGTTaskInfoDlgData* Data() const;
    INBFormatManager* Formats() const;
};
