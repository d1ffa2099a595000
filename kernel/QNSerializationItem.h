#pragma once
// One independent part of the native file, framed only by its item id. The workspace document
// registers its items in its CQNSerializationManager; an item reads exactly what it wrote,
// since the next item's id follows its last byte. A reader that meets damage sets a failure on
// the archive (CQNArch::SetFailure, or through ReadCount) and may return at once: the manager
// checks the archive after every item.
//
// Hooks: BeforeSerialize runs on every registered item before the file is read or written
// (also on items the file lacks, and also when the load then fails), AfterSerialize after a
// successful store or load only, in descending id order; after a failure OnSerializeFailed
// runs instead, in the same order.

#include <cstdint>

class CQNArch;
class CQNSerializationManager;

class IQNSerializationItem {
public:
    IQNSerializationItem() = default;
    IQNSerializationItem(const IQNSerializationItem&) = delete;
    IQNSerializationItem& operator=(const IQNSerializationItem&) = delete;

    virtual void Serialize(CQNArch& archive) = 0;
    virtual void BeforeSerialize(CQNArch& /*archive*/) {}
    virtual void AfterSerialize(CQNArch& /*archive*/) {}
    // After a failed store or load, in place of AfterSerialize (descending id order): drop
    // what BeforeSerialize or Serialize prepared for AfterSerialize.
    virtual void OnSerializeFailed(CQNArch& /*archive*/) {}
    // Takes the item out of its manager.
    virtual ~IQNSerializationItem();
    virtual uint32_t GetItemID() const = 0;

    // The manager the item is registered with (observed), or null.
    CQNSerializationManager* GetSerializationManager() const { return m_manager; }

private:
    friend class CQNSerializationManager;
    CQNSerializationManager* m_manager = nullptr;
};
