#pragma once
// The report wizard's data (dialog id 11): one data object per parameter of the chosen report,
// in the order of its parameters, which is the order of the wizard's pages.
//
// The Reports dialog binds the controller to a report's parameters (SetParamManager), which
// loads every parameter into its data object, and runs the wizard. The pages edit the data
// objects; Finish stores each modified object back into its parameter (Apply) and raises the
// applied flag. Cancel stores nothing, but loading already wrote a proposed date period into
// its parameter, and the projects, resources and period objects come out of loading modified,
// so they are stored on Finish even when their page was never shown.

#include "appdata/NBDialogController.h"
#include "appdata/NBDialogData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CQNKernel;
namespace qn {
class IGTRParam;
class IGTRParamManager;
} // namespace qn

class CGTReportWizardDlgData;

// The data of one parameter kind.
class CGTReportParamDOItem {
public:
    virtual ~CGTReportParamDOItem() = default;
    // Both do nothing for a parameter of another kind.
    virtual void Load(qn::IGTRParam* param, CQNKernel* kernel) = 0;
    virtual void Store(qn::IGTRParam* param) = 0;
    virtual int GetKind() const = 0;

    // True when the object holds values its parameter lacks, or that must be written anyway.
    bool IsModified() const { return m_modified; }
    CGTReportWizardDlgData* GetOwner() const { return m_owner; }
    void SetOwner(CGTReportWizardDlgData* owner) { m_owner = owner; }

protected:
    // Stores value into field and marks the object modified when they differ.
    template <class T>
    void Change(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        m_modified = true;
    }

    bool m_modified = false;

private:
    CGTReportWizardDlgData* m_owner = nullptr; // borrowed
};

class CGTReportParamDOColumns final : public CGTReportParamDOItem {
public:
    struct Entry {
        std::u16string name;
        bool shown = false;
        bool sortable = false;
    };

    void Load(qn::IGTRParam* param, CQNKernel* kernel) override;
    void Store(qn::IGTRParam* param) override;
    int GetKind() const override;

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    int GetSortColumn() const { return m_sortColumn; }
    bool IsDescending() const { return m_descending; }
    // Out of range is ignored.
    void SetColumnShown(int index, bool shown);
    void SetSortColumn(int column) { Change(m_sortColumn, column); }
    void SetDescending(bool descending) { Change(m_descending, descending); }

private:
    std::vector<Entry> m_entries;
    int m_sortColumn = -1;
    bool m_descending = false;
};

// Projects or resources: the workspace's objects and the chosen ones.
class CGTReportParamDOObjSelectItem : public CGTReportParamDOItem {
public:
    struct Entry {
        std::int32_t id = 0;
        std::u16string name;
    };

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    const std::vector<std::int32_t>& GetChosen() const { return m_chosen; }
    bool IsChosen(std::int32_t id) const;
    void MarkModified() { m_modified = true; }
    void ClearChosen() { m_chosen.clear(); }
    // An id already chosen is not added twice.
    void AddChosen(std::int32_t id);

protected:
    // Entries become objects, in the order given; chosen keeps those isChosen holds, or every
    // object when it holds none of them. Marks the object modified.
    void LoadEntries(std::vector<Entry> objects, const std::vector<bool>& isChosen);
    // The chosen ids in order, into a parameter's list.
    template <class List>
    void StoreChosen(List& list) const
    {
        list.Clear();
        for (std::int32_t id : m_chosen)
            list.Add(id);
    }

private:
    std::vector<Entry> m_entries;
    std::vector<std::int32_t> m_chosen;
};

class CGTReportParamDOProjects final : public CGTReportParamDOObjSelectItem {
public:
    void Load(qn::IGTRParam* param, CQNKernel* kernel) override;
    void Store(qn::IGTRParam* param) override;
    int GetKind() const override;

    bool IsDivisionAllowed() const { return m_divisionAllowed; }
    bool IsCombined() const { return m_combined; }
    void SetCombined(bool combined) { Change(m_combined, combined); }

private:
    bool m_divisionAllowed = false;
    bool m_combined = false;
};

class CGTReportParamDOResources final : public CGTReportParamDOObjSelectItem {
public:
    void Load(qn::IGTRParam* param, CQNKernel* kernel) override;
    void Store(qn::IGTRParam* param) override;
    int GetKind() const override;
};

class CGTReportParamDODatePeriod final : public CGTReportParamDOItem {
public:
    // A period of day 0 to day 0 is proposed as the span of every project's summary task and
    // written into the parameter at once.
    void Load(qn::IGTRParam* param, CQNKernel* kernel) override;
    void Store(qn::IGTRParam* param) override;
    int GetKind() const override;

    double GetStart() const { return m_start; }
    double GetFinish() const { return m_finish; }
    void SetStart(double start) { Change(m_start, start); }
    void SetFinish(double finish) { Change(m_finish, finish); }

private:
    double m_start = 0;
    double m_finish = 0;
};

// The time interval (0 days .. 5 years) or the task level (0 projects only .. 4 all).
class CGTReportParamDOIntValue : public CGTReportParamDOItem {
public:
    int GetValue() const { return m_value; }
    void SetValue(int value) { Change(m_value, value); }

protected:
    int m_value = 0;
};

class CGTReportParamDOTimeInterval final : public CGTReportParamDOIntValue {
public:
    void Load(qn::IGTRParam* param, CQNKernel* kernel) override;
    void Store(qn::IGTRParam* param) override;
    int GetKind() const override;
};

class CGTReportParamDOLevelTask final : public CGTReportParamDOIntValue {
public:
    void Load(qn::IGTRParam* param, CQNKernel* kernel) override;
    void Store(qn::IGTRParam* param) override;
    int GetKind() const override;
};

class CGTReportWizardDlgData : public CNBDlgData {
public:
    // The first item of the kind, or null.
    CGTReportParamDOItem* FindItem(int kind) const;
    // FindItem, or a new item of the kind appended; null for a kind outside 0 to 5.
    CGTReportParamDOItem* GetOrMakeItem(int kind);
    void ClearItems() { m_items.clear(); }
    const std::vector<std::pair<int, std::unique_ptr<CGTReportParamDOItem>>>& GetItems() const { return m_items; }

    // The item of the kind as its class, or null.
    template <class T>
    T* Item(int kind) const
    {
        return dynamic_cast<T*>(FindItem(kind));
    }

private:
    std::vector<std::pair<int, std::unique_ptr<CGTReportParamDOItem>>> m_items;
};

class CGTReportWizardDlgController : public CNBDialogController, public CValueStateListener {
public:
    // Clears the applied flag, then runs the wizard.
    int ShowModal() override;
    // Stores every modified data object into its parameter and raises the applied flag.
    void Apply() override;
    std::unique_ptr<CNBDlgData> CreateData() override;

    // Binds a report's parameters and loads them into fresh data objects. A null manager or one
    // without parameters unbinds and leaves the data as it was.
    void SetParamManager(qn::IGTRParamManager* manager, CQNKernel* kernel);
    void SetKernel(CQNKernel* kernel) { m_kernel = kernel; }
    qn::IGTRParamManager* GetParamManager() const { return m_params; }
    // Whether the last showing was finished.
    bool IsApplied() const { return m_applied; }
    CGTReportWizardDlgData* Data() const { return dynamic_cast<CGTReportWizardDlgData*>(GetDlgData()); }

private:
    qn::IGTRParamManager* m_params = nullptr; // borrowed
    CQNKernel* m_kernel = nullptr;            // borrowed
    bool m_applied = false;
};
