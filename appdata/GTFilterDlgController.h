#pragma once
// The controller of the Filters dialog (dialog 14). The Edit Filters command sets the format
// manager, fills the data from the application's filter manager (SetFilters), names the view
// a chosen filter goes to and runs ShowModal, which answers 1 whatever the user did.
//
// The dialog commits through SaveFilters: the data's records, in key order, go to the filter
// manager's own save routine, which deletes the removed filters, creates the new ones (ids are
// given only now), replaces every kept filter's conditions, writes the "Filters" section and
// announces each filter once. A record marked for applying leaves its (possibly new) id as the
// apply id, which Apply then makes the view's filter.

#include "appdata/GTDialogControllers.h"
#include "appdata/GTFilterDlgData.h"
#include "appdata/GTFilterTarget.h"

#include <cstdint>

class CQNFilter;

class CGTFilterDlgController : public IGTFilterDlgController {
public:
    void SetFormatManager(INBFormatManager* formats) override { m_formats = formats; }
    // Fills the data: one record per filter, in id order, under the filter's id.
    void SetFilters(CQNFilterManager* filters) override;
    void SetViewController(IGTFilterTarget* view) override { m_view = view; }
    void ReloadFilters() { SetFilters(m_filters); }

    // Writes the data into the manager and the settings. A record whose filter has left the
    // manager is skipped; a condition on a column its filter type does not have is dropped
    // (the settings reader refuses the whole section over one).
    void SaveFilters(CQNFilterManager& filters);
    void SaveFilters();

    // The filter of the last save's marked record becomes the view's filter and is announced.
    void Apply() override;
    int ShowModal() override;
    std::unique_ptr<CNBDlgData> CreateData() override;

    CGTFilterDlgData* GetData() const { return dynamic_cast<CGTFilterDlgData*>(GetDlgData()); }
    CQNFilterManager* GetFilterManager() const { return m_filters; }
    std::int32_t GetApplyId() const { return m_applyId; }

    // The record of a filter as the dialog shows it.
    static SGTFilterRecord ReadFilter(const CQNFilter& filter);

private:
    INBFormatManager* m_formats = nullptr;  // borrowed
    CQNFilterManager* m_filters = nullptr;  // borrowed
    IGTFilterTarget* m_view = nullptr;      // borrowed
    std::int32_t m_applyId = -1;
};
