/*
 * Owns the report objects and sends the finished tree to a writer. An object is either in the tree
 * below m_root or in m_detached, keyed by its address, and its unique_ptr moves when it changes
 * sides. The New methods register what the Make methods build, while the Make methods hand
 * ownership straight to the caller. TakeDetached and KeepDetached are the two directions of the
 * exchange.
 */
#include "reports/NBReportStoreManager.h"

#include "kernel/QNAssert.h"
#include "reports/NBROutput.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"

namespace qn {

CNBReportStoreManager::CNBReportStoreManager(INBFormatManager* formatManager)
    : m_formatManager(formatManager), m_root(std::make_unique<CNBRRoot>(*this))
{
}

CNBReportStoreManager::~CNBReportStoreManager()
{
    // Members are destroyed in reverse order of declaration, which would end m_detached before the
    // tree; resetting here makes the tree go first.
    m_root.reset();
    // A detached object may hold children; each goes with its holder.
    auto detached = std::move(m_detached);
    // A moved-from map is valid but unspecified, so it is cleared to be surely empty before the
    // objects are destroyed.
    m_detached.clear();
    detached.clear();
}

INBRRoot* CNBReportStoreManager::GetRoot()
{
    return m_root.get();
}

Result<void> CNBReportStoreManager::Write(INBROutput& writer)
{
    // Close runs even when Open fails, because its result is the one that reports the failure.
    if (writer.Open())
        m_root->Output(writer);
    return writer.Close();
}

void CNBReportStoreManager::Clear()
{
    m_root->Clear();
}

template <typename T>
T* CNBReportStoreManager::Detached(std::unique_ptr<T> object)
{
    // The address is read before the move empties the pointer; it serves as both key and return
    // value.
    T* raw = object.get();
    m_detached.emplace(raw, std::move(object));
    return raw;
}

CNBRText* CNBReportStoreManager::NewText() { return Detached(MakeText()); }
CNBRTable* CNBReportStoreManager::NewTable() { return Detached(MakeTable()); }
CNBRTableRow* CNBReportStoreManager::NewRow() { return Detached(MakeRow()); }
CNBRTableCell* CNBReportStoreManager::NewCell() { return Detached(MakeCell()); }

std::unique_ptr<CNBRText> CNBReportStoreManager::MakeText()
{
    return std::make_unique<CNBRText>(*this, m_formatManager);
}

std::unique_ptr<CNBRTable> CNBReportStoreManager::MakeTable() { return std::make_unique<CNBRTable>(*this); }
std::unique_ptr<CNBRTableRow> CNBReportStoreManager::MakeRow() { return std::make_unique<CNBRTableRow>(*this); }
std::unique_ptr<CNBRTableCell> CNBReportStoreManager::MakeCell() { return std::make_unique<CNBRTableCell>(*this); }

std::unique_ptr<CNBRObject> CNBReportStoreManager::TakeDetached(CNBRObject* object)
{
    // The lookup compares addresses without touching the object, so a pointer not held here just
    // gives null.
    auto it = m_detached.find(object);
    if (it == m_detached.end())
        return nullptr;
    // Ownership must leave the entry before the erase, which would otherwise destroy the object.
    std::unique_ptr<CNBRObject> owned = std::move(it->second);
    m_detached.erase(it);
    return owned;
}

void CNBReportStoreManager::KeepDetached(std::unique_ptr<CNBRObject> object)
{
    if (!QN_ASSERT(object != nullptr))
        return;
    CNBRObject* raw = object.get();
    m_detached.emplace(raw, std::move(object));
}

} // namespace qn
