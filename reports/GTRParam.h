/*
 * Each concrete parameter joins two otherwise unrelated bases: CGTRParam, which turns a numeric
 * key into text through a borrowed decoder, and the interface of its kind, through which callers
 * read and change the choice. Code that holds a plain IGTRParam can read GetKind and cast to the
 * matching interface. The choices are plain members with defaults, so a fresh parameter can be
 * read before anyone has edited it. The project and resource parameters hand their list work to a
 * shared CGTRIdList and add only their own answer for a bad index.
 */
#pragma once
// Report parameters: the choices a report reads while it generates and the report wizard
// edits. Six kinds, each with its interface (reached from IGTRParam by dynamic_cast):
//   0 columns, 1 projects, 2 resources, 3 date period, 4 time interval, 5 level of tasks.
// The parameter factory (GTRParamFactory.h) makes and owns every object; a report's
// parameter manager lists the report's own ones. Setters store what they are given.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CQNKernel;
class INBStringResDecoder;

namespace qn {

class IGTRResourceSource;

// The numbers travel as plain int: a report lists its kinds in a vector of int, the factory's
// CreateParam takes one, and GetKind returns one. A new kind therefore needs a number of its own,
// a class that returns it and a matching case in the factory.
enum EGTRParamKind {
    kGTRParamColumns = 0,
    kGTRParamProjects = 1,
    kGTRParamResources = 2,
    kGTRParamDatePeriod = 3,
    kGTRParamTimeInterval = 4,
    kGTRParamLevelTasks = 5,
};

// The columns a report offers: {sortable, caption} in column order; the position is the
// column index the report fills by.
using ReportColumnSetup = std::vector<std::pair<bool, std::u16string>>;

class IGTRParam {
public:
    virtual ~IGTRParam() = default;
    virtual int GetKind() const = 0;
    // The kind's name text; empty without a string decoder.
    virtual std::u16string GetName() const = 0;
    // One line for the report header.
    virtual std::u16string GetSummary() const = 0;
};

// Does not derive from IGTRParam, so a pointer to one base converts to the other only through the
// concrete class or a dynamic_cast. The factory stores its objects as IGTRParam and destroys them
// through that base's virtual destructor.
class CGTRParam {
public:
    virtual int GetNameKey() const = 0;
    virtual ~CGTRParam() = default;
    // Only the pointer is kept, so the decoder must outlive the parameter or be replaced first.
    // GetName decodes afresh at each call, so a new decoder takes effect at the next request.
    void SetStringDecoder(const INBStringResDecoder* decoder) { m_decoder = decoder; }
    const INBStringResDecoder* GetStringDecoder() const { return m_decoder; }

protected:
    std::u16string DecodeKey(int key) const;

private:
    const INBStringResDecoder* m_decoder = nullptr; // borrowed
};

class IGTRColumnInfo {
public:
    virtual ~IGTRColumnInfo() = default;
    virtual std::u16string GetName() const = 0;
    virtual bool IsShown() const = 0;
    virtual void SetShown(bool shown) = 0;
    virtual bool IsSortable() const = 0;
    virtual void SetSortable(bool sortable) = 0;
};

class CGTRColumnInfo final : public IGTRColumnInfo {
public:
    // Takes no shown flag: a new column starts shown and is hidden later through SetShown.
    CGTRColumnInfo(std::u16string name, bool sortable) : m_name(std::move(name)), m_sortable(sortable) {}
    std::u16string GetName() const override { return m_name; }
    bool IsShown() const override { return m_shown; }
    void SetShown(bool shown) override { m_shown = shown; }
    bool IsSortable() const override { return m_sortable; }
    void SetSortable(bool sortable) override { m_sortable = sortable; }

private:
    std::u16string m_name;
    bool m_shown = true;
    bool m_sortable = false;
};

// Hiding a column flips a flag in its IGTRColumnInfo and leaves the list as it is, so positions do
// not shift. With three columns and the middle one hidden, GetCount still answers 3 and the last
// column keeps index 2.
class IGTRParamColums : public IGTRParam {
public:
    virtual IGTRColumnInfo* GetAt(int i) const = 0;
    virtual int GetCount() const = 0;
    virtual int CountShown() const = 0;
    // -1 unsorted, else an index into the columns.
    virtual int GetSortColumn() const = 0;
    virtual void SetSortColumn(int column) = 0;
    virtual bool IsDescending() const = 0;
    virtual void SetDescending(bool descending) = 0;
    // Replaces the columns: one shown column per entry.
    virtual void SetColumns(const ReportColumnSetup& setup) = 0;
};

class IGTRParamProjects : public IGTRParam {
public:
    virtual int GetCount() const = 0;
    // -1 out of range.
    virtual std::int32_t GetAt(int i) const = 0;
    virtual void RemoveAt(int i) = 0;
    // Appends unless already present.
    virtual void Add(std::int32_t id) = 0;
    virtual void Clear() = 0;
    virtual int IndexOf(std::int32_t id) const = 0;
    virtual void SetDivisionAllowed(bool allowed) = 0;
    virtual void SetCombined(bool combined) = 0;
    virtual bool IsDivisionAllowed() const = 0;
    virtual bool IsCombined() const = 0;
};

class IGTRParamResources : public IGTRParam {
public:
    virtual int GetCount() const = 0;
    // 0 out of range.
    virtual std::int32_t GetAt(int i) const = 0;
    virtual void RemoveAt(int i) = 0;
    virtual void Add(std::int32_t id) = 0;
    virtual void Clear() = 0;
    virtual int IndexOf(std::int32_t id) const = 0;
};

class IGTRParamDatePeriod : public IGTRParam {
public:
    // Day numbers; both 0 means no period chosen yet.
    virtual double GetStart() const = 0;
    virtual void SetStart(double start) = 0;
    virtual double GetFinish() const = 0;
    virtual void SetFinish(double finish) = 0;
};

class IGTRParamTimeInterval : public IGTRParam {
public:
    // 0 days, 1 weeks, 2 months, 3 quarters, 4 half years, 5 years.
    virtual void SetInterval(int interval) = 0;
    virtual int GetInterval() const = 0;
};

class IGTRParamLevelTasks : public IGTRParam {
public:
    // 0 projects only, 1..3 that level, 4 all tasks.
    virtual void SetLevel(int level) = 0;
    virtual int GetLevel() const = 0;
};

// The place where the two bases meet: GetNameKey comes from CGTRParam and GetName from IGTRParam,
// and neither base knows the other. That is why each concrete parameter repeats the one-line
// GetName that passes its own key to DecodeKey.
class CGTRParamColums final : public CGTRParam, public IGTRParamColums {
public:
    int GetNameKey() const override;
    int GetKind() const override { return kGTRParamColumns; }
    std::u16string GetName() const override { return DecodeKey(GetNameKey()); }
    std::u16string GetSummary() const override;
    IGTRColumnInfo* GetAt(int i) const override;
    int GetCount() const override { return static_cast<int>(m_columns.size()); }
    int CountShown() const override;
    int GetSortColumn() const override { return m_sortColumn; }
    // Not compared with the number of columns: with three columns, 5 is stored as 5. A reader must
    // handle -1 and test the upper bound before using the value as an index.
    void SetSortColumn(int column) override { m_sortColumn = column; }
    bool IsDescending() const override { return m_descending; }
    void SetDescending(bool descending) override { m_descending = descending; }
    void SetColumns(const ReportColumnSetup& setup) override;

private:
    // Owns the column objects. A pointer obtained from GetAt is borrowed and must not be kept
    // across SetColumns, which replaces them.
    std::vector<std::unique_ptr<IGTRColumnInfo>> m_columns;
    int m_sortColumn = -1;
    bool m_descending = false;
};

// Project and resource id lists share their behaviour; the miss value of GetAt differs.
class CGTRIdList {
public:
    int Count() const { return static_cast<int>(m_ids.size()); }
    // The test for negatives has to come before At, whose cast to size_t would turn -1 into a huge
    // index. With two ids, 0 and 1 pass while -1 and 2 fail.
    bool Has(int i) const { return i >= 0 && i < Count(); }
    // Precondition: Has(i) is true, as nothing is checked here. Both GetAt methods below ask Has
    // first.
    std::int32_t At(int i) const { return m_ids[static_cast<size_t>(i)]; }
    void RemoveAt(int i);
    void Add(std::int32_t id);
    void Clear() { m_ids.clear(); }
    int IndexOf(std::int32_t id) const;
    // Refers to the live list, so a loop over it must not call Add, RemoveAt or Clear on the same
    // object; those can invalidate its iterators.
    const std::vector<std::int32_t>& Ids() const { return m_ids; }

private:
    std::vector<std::int32_t> m_ids;
};

class CGTRParamProjects final : public CGTRParam, public IGTRParamProjects {
public:
    explicit CGTRParamProjects(CQNKernel* kernel) : m_kernel(kernel) {}
    int GetNameKey() const override;
    int GetKind() const override { return kGTRParamProjects; }
    std::u16string GetName() const override { return DecodeKey(GetNameKey()); }
    std::u16string GetSummary() const override;
    int GetCount() const override { return m_ids.Count(); }
    // With the ids 7 and 9, index 1 gives 9 and index 2 gives -1. The resource list answers 0 for
    // the same miss, so code shared by both lists cannot test for one common value.
    std::int32_t GetAt(int i) const override { return m_ids.Has(i) ? m_ids.At(i) : -1; }
    void RemoveAt(int i) override { m_ids.RemoveAt(i); }
    void Add(std::int32_t id) override { m_ids.Add(id); }
    void Clear() override { m_ids.Clear(); }
    int IndexOf(std::int32_t id) const override { return m_ids.IndexOf(id); }
    // Independent of SetCombined: neither setter touches the other flag, so combined can be true
    // while division is not allowed. A reader that depends on both must test both.
    void SetDivisionAllowed(bool allowed) override { m_divisionAllowed = allowed; }
    void SetCombined(bool combined) override { m_combined = combined; }
    bool IsDivisionAllowed() const override { return m_divisionAllowed; }
    bool IsCombined() const override { return m_combined; }

private:
    CGTRIdList m_ids;
    bool m_divisionAllowed = false;
    bool m_combined = false;
    CQNKernel* m_kernel; // borrowed
};

class CGTRParamResources final : public CGTRParam, public IGTRParamResources {
public:
    // The list operations use only m_ids, so ids can be added, removed and found even when the
    // source is null.
    explicit CGTRParamResources(const IGTRResourceSource* resources) : m_resources(resources) {}
    int GetNameKey() const override;
    int GetKind() const override { return kGTRParamResources; }
    std::u16string GetName() const override { return DecodeKey(GetNameKey()); }
    std::u16string GetSummary() const override;
    int GetCount() const override { return m_ids.Count(); }
    std::int32_t GetAt(int i) const override { return m_ids.Has(i) ? m_ids.At(i) : 0; }
    void RemoveAt(int i) override { m_ids.RemoveAt(i); }
    // Goes through the same CGTRIdList::Add as the project list, so a repeated id is treated alike
    // in both.
    void Add(std::int32_t id) override { m_ids.Add(id); }
    void Clear() override { m_ids.Clear(); }
    int IndexOf(std::int32_t id) const override { return m_ids.IndexOf(id); }

private:
    CGTRIdList m_ids;
    const IGTRResourceSource* m_resources; // borrowed, may be null
};

class CGTRParamDatePeriod final : public CGTRParam, public IGTRParamDatePeriod {
public:
    int GetNameKey() const override;
    int GetKind() const override { return kGTRParamDatePeriod; }
    std::u16string GetName() const override { return DecodeKey(GetNameKey()); }
    std::u16string GetSummary() const override;
    double GetStart() const override { return m_start; }
    // Each end is stored by itself and not compared with the other. An editor can therefore move
    // the two in either order, and a reader must be ready for a start that lies after the finish.
    void SetStart(double start) override { m_start = start; }
    double GetFinish() const override { return m_finish; }
    void SetFinish(double finish) override { m_finish = finish; }

private:
    double m_start = 0.0;
    double m_finish = 0.0;
};

class CGTRParamTimeInterval final : public CGTRParam, public IGTRParamTimeInterval {
public:
    int GetNameKey() const override;
    int GetKind() const override { return kGTRParamTimeInterval; }
    std::u16string GetName() const override { return DecodeKey(GetNameKey()); }
    std::u16string GetSummary() const override;
    void SetInterval(int interval) override { m_interval = interval; }
    int GetInterval() const override { return m_interval; }

private:
    // A fresh parameter means days. SetInterval also keeps numbers outside 0..5, so code that
    // switches on the value needs a branch for the rest.
    int m_interval = 0;
};

class CGTRParamLevelTasks final : public CGTRParam, public IGTRParamLevelTasks {
public:
    int GetNameKey() const override;
    int GetKind() const override { return kGTRParamLevelTasks; }
    std::u16string GetName() const override { return DecodeKey(GetNameKey()); }
    std::u16string GetSummary() const override;
    void SetLevel(int level) override { m_level = level; }
    int GetLevel() const override { return m_level; }

private:
    // Starts at projects only, the narrowest choice, so a report that should begin with tasks must
    // have the level set first.
    int m_level = 0;
};

} // namespace qn

// IGTProject lives in the global namespace, so qn is closed around this declaration. Declared
// inside qn, the name would introduce a separate type, qn::IGTProject, and the function below
// would return that instead.
class IGTProject;
namespace qn {
// The project that a kernel object id leads to, or null.
IGTProject* GTRFindProject(CQNKernel* kernel, std::int32_t id);
} // namespace qn
