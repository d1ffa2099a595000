#pragma once
// The container of the native file: a header and every registered item framed by its id.
//
//   offset 0  signature      signed 32-bit (0x37898563 unless set)
//   offset 4  format version unsigned 32-bit (4 unless set)
//   offset 8  item count     unsigned 32-bit
//   offset 12 items          per item: item id (unsigned 32-bit), then the item's own data
//
// Items are written in ascending id order and read in the file's order. Loading refuses, with
// the reason kept on the archive and before reading any item, a signature that is not
// accepted and a version newer than GetVersion; while reading items it refuses an unknown or
// repeated item id and stops at the first failure an item leaves on the archive. A failed
// load runs no AfterSerialize; what items read before the failure stays read, and the caller
// throws the half-loaded document away.
//
// The manager does not own its items; an item unregisters itself when destroyed, and the
// manager's destructor makes every item still registered forget it.

#include "kernel/QNSerializationItem.h"

#include <cstdint>
#include <map>
#include <set>

class IQNSerializationManager {
public:
    virtual ~IQNSerializationManager() = default;
    virtual void SetVersion(uint32_t version) = 0;
    virtual uint32_t GetVersion() const = 0;
    virtual void SetSignature(int32_t signature) = 0;
    virtual void AddAcceptedSignature(int32_t signature) = 0;
    virtual int32_t GetSignature() const = 0;
    virtual bool IsAcceptedSignature(int32_t signature) const = 0;
};

class CQNSerializationManager : public IQNSerializationManager {
public:
    static constexpr int32_t kDefaultSignature = 0x37898563;
    static constexpr uint32_t kDefaultVersion = 4;

    CQNSerializationManager() = default;
    ~CQNSerializationManager() override;
    CQNSerializationManager(const CQNSerializationManager&) = delete;
    CQNSerializationManager& operator=(const CQNSerializationManager&) = delete;

    void SetVersion(uint32_t version) override { m_version = version; }
    uint32_t GetVersion() const override { return m_version; }
    void SetSignature(int32_t signature) override { m_signature = signature; }
    void AddAcceptedSignature(int32_t signature) override { m_accepted.insert(signature); }
    int32_t GetSignature() const override { return m_signature; }
    bool IsAcceptedSignature(int32_t signature) const override;

    // Registers the item (ids are unique within a manager: a second item with the same id is
    // refused with a soft assertion). An item registered elsewhere moves here.
    bool AddItem(IQNSerializationItem& item);
    void RemoveItem(IQNSerializationItem& item);
    IQNSerializationItem* FindItem(uint32_t id) const;

    // Stores or loads the whole container; false on failure (the reason is on the archive).
    bool Serialize(CQNArch& archive);

    // The version read by the last load (-1 before any); readers of older layouts ask it.
    int64_t GetFileVersion() const { return m_fileVersion; }

private:
    bool Store(CQNArch& archive);
    bool Load(CQNArch& archive);

    std::map<uint32_t, IQNSerializationItem*> m_items; // by id, so ascending
    std::set<int32_t> m_accepted;
    int32_t m_signature = kDefaultSignature;
    uint32_t m_version = kDefaultVersion;
    int64_t m_fileVersion = -1;
};
