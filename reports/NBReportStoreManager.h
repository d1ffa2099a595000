#pragma once
// The report store: owns one report tree (a root that lives as long as the store) and
// every report object made for it, and writes the tree through a writer.
//
// The report manager makes one store per workspace and keeps it; each run of a report
// calls Clear, fills the root through GetRoot, and calls Write with the current writer.

#include "kernel/QNResult.h"
#include "reports/NBRRoot.h"

#include <memory>
#include <unordered_map>

class INBFormatManager;

namespace qn {

class INBRObject;
class CNBRObject;
class CNBRText;
class CNBRTable;
class CNBRTableRow;
class CNBRTableCell;

class INBRReportStoreManager {
public:
    virtual ~INBRReportStoreManager() = default;
    virtual INBRRoot* GetRoot() = 0;
    // The writer's Open, the tree walk, the writer's Close; answers what Close answers
    // (a file that could not be created or written is an error).
    virtual Result<void> Write(INBROutput& writer) = 0;
    // Empties the root; the title stays.
    virtual void Clear() = 0;
};

class CNBReportStoreManager final : public INBRReportStoreManager {
public:
    // The format manager is borrowed; every text's value uses it.
    explicit CNBReportStoreManager(INBFormatManager* formatManager);
    ~CNBReportStoreManager() override;
    CNBReportStoreManager(const CNBReportStoreManager&) = delete;
    CNBReportStoreManager& operator=(const CNBReportStoreManager&) = delete;

    INBRRoot* GetRoot() override;
    Result<void> Write(INBROutput& writer) override;
    void Clear() override;

    // New objects outside the tree, held by the store until a composite takes them.
    CNBRText* NewText();
    CNBRTable* NewTable();
    CNBRTableRow* NewRow();
    CNBRTableCell* NewCell();

    // Objects the tree does not hold, owned here (for InsertChild and RemoveChildAt).
    std::unique_ptr<CNBRObject> TakeDetached(CNBRObject* object);
    void KeepDetached(std::unique_ptr<CNBRObject> object);
    size_t GetDetachedCount() const { return m_detached.size(); }

    // Objects made for composites that insert them at once.
    std::unique_ptr<CNBRText> MakeText();
    std::unique_ptr<CNBRTable> MakeTable();
    std::unique_ptr<CNBRTableRow> MakeRow();
    std::unique_ptr<CNBRTableCell> MakeCell();

    INBFormatManager* GetFormatManager() const { return m_formatManager; }

private:
    template <typename T>
    T* Detached(std::unique_ptr<T> object);

    INBFormatManager* m_formatManager;
    std::unique_ptr<CNBRRoot> m_root;
    std::unordered_map<CNBRObject*, std::unique_ptr<CNBRObject>> m_detached;
};

} // namespace qn
