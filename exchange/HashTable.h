#pragma once
// A chained hash table of named items, keyed by narrow (UTF-8) names matched exactly.
//
// Two hashes are taken over the bytes of a name, each byte as a signed char: BucketOf, a
// 16-bit rotate-and-xor, picks the chain; HashOf, a 32-bit shift-and-xor, is kept in the item
// and compared before the name. Names are cut to 63 bytes.
//
// Ownership: the table owns its chains, each item owns the rest of its chain. Chains are
// freed without recursion.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CHashItem {
public:
    static constexpr size_t kMaxNameLength = 63;

    explicit CHashItem(std::string_view name);
    virtual ~CHashItem();
    CHashItem(const CHashItem&) = delete;
    CHashItem& operator=(const CHashItem&) = delete;

    virtual CHashItem* GetNext() const { return m_next.get(); }
    virtual const char* GetName() const { return m_name.c_str(); }
    uint32_t GetHash() const { return m_hash; }

private:
    friend class CHashTable;
    std::string m_name;
    uint32_t m_hash = 0; // set when the item is filed
    std::unique_ptr<CHashItem> m_next;
};

class CHashTable {
public:
    explicit CHashTable(uint16_t bucketCount);
    virtual ~CHashTable();
    CHashTable(const CHashTable&) = delete;
    CHashTable& operator=(const CHashTable&) = delete;

    uint16_t GetBucketCount() const { return m_bucketCount; }

    // The item of that name; null with no buckets or when there is none.
    virtual CHashItem* Find(const char* name);
    // Inserts "000", removes "012" (absent), removes "000": true when the table behaves.
    virtual bool SelfTest();
    // Null when the bucket's chain already holds name, else the chain's last item (null for an
    // empty bucket).
    virtual CHashItem* FindChainTail(unsigned bucket, const char* name) const;
    virtual unsigned BucketOf(const char* name) const;
    virtual unsigned HashOf(const char* name) const;
    virtual bool Matches(const CHashItem* item, const char* name) const;
    // Files a new item for name; false when the name is there already.
    virtual bool Insert(const char* name);
    // Files the item; a refused item (same name present) is deleted and false answered.
    virtual bool InsertItem(std::unique_ptr<CHashItem> item);
    // Unlinks and deletes the item of that name; false when there is none.
    virtual bool Remove(const char* name);
    // Deletes every chain.
    virtual void DeleteAll();

    // Every item, bucket by bucket (for tests and diagnostics).
    size_t GetItemCount() const;

    // The hashes on their own, for names that need no table.
    static uint16_t BucketHash(std::string_view name);
    static uint32_t FullHash(std::string_view name);

private:
    uint16_t m_bucketCount = 0;
    std::vector<std::unique_ptr<CHashItem>> m_buckets;
};
