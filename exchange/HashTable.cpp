/*
 * Keeps named items in singly linked chains, one chain per bucket, and finds, files and removes
 * them by name. Every name is cut to one maximum length first; one hash then picks the chain, and
 * a second hash kept in the item has to agree along with the name. Filing an item sets that second
 * hash, walks the chain for a duplicate and appends at the tail, so a chain keeps its order of
 * insertion. Null names and a table without buckets are refused or answered as not found.
 */
#include "exchange/HashTable.h"

#include <cstring>

namespace {

// The constructor, both hashes and the comparisons all cut through here, which keeps them in step:
// two names that share their first 63 bytes are one key.
std::string_view Cut(std::string_view name) { return name.substr(0, CHashItem::kMaxNameLength); }

// Frees a chain item by item, so a long chain costs no stack.
void FreeChain(std::unique_ptr<CHashItem> head, std::unique_ptr<CHashItem> CHashItem::*next)
{
    // The successor is moved out before the item is destroyed, so the item's destructor finds an
    // empty chain and does not recurse.
    while (head) {
        std::unique_ptr<CHashItem> rest = std::move((*head).*next);
        head.reset();
        head = std::move(rest);
    }
}

} // namespace

CHashItem::CHashItem(std::string_view name) : m_name(Cut(name)) {}

CHashItem::~CHashItem() { FreeChain(std::move(m_next), &CHashItem::m_next); }

CHashTable::CHashTable(uint16_t bucketCount) : m_bucketCount(bucketCount), m_buckets(bucketCount) {}

CHashTable::~CHashTable() { CHashTable::DeleteAll(); }

uint16_t CHashTable::BucketHash(std::string_view name)
{
    uint16_t h = 0;
    for (const char c : Cut(name)) {
        // Rotates left by one within 16 bits: 0x8001 becomes 0x0003. The byte is then
        // sign-extended, so one of 0x80 or above changes the upper half as well.
        h = static_cast<uint16_t>((h << 1) | (h >> 15));
        h ^= static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(c)));
    }
    return h;
}

uint32_t CHashTable::FullHash(std::string_view name)
{
    uint32_t h = 0;
    for (const char c : Cut(name))
        h = ((h >> 11) | (h << 3)) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    // The remainder changes a single value: 0xFFFFFFFF becomes 0.
    return h % 0xFFFFFFFFu;
}

unsigned CHashTable::BucketOf(const char* name) const
{
    if (!name || m_bucketCount == 0)
        return 0;
    return BucketHash(name) % m_bucketCount;
}

unsigned CHashTable::HashOf(const char* name) const { return name ? FullHash(name) : 0; }

bool CHashTable::Matches(const CHashItem* item, const char* name) const
{
    // The names first: a different name is the common case and costs no hash.
    return item && name && item->m_name == Cut(name) && item->m_hash == HashOf(name);
}

CHashItem* CHashTable::Find(const char* name)
{
    if (!name || m_bucketCount == 0)
        return nullptr;
    // The name measured once for both hashes: an import looks up every element's name.
    const std::string_view key = Cut(name);
    const uint32_t hash = FullHash(key);
    for (CHashItem* item = m_buckets[BucketHash(key) % m_bucketCount].get(); item; item = item->m_next.get())
        if (item->m_hash == hash && item->m_name == key)
            return item;
    return nullptr;
}

CHashItem* CHashTable::FindChainTail(unsigned bucket, const char* name) const
{
    if (bucket >= m_bucketCount)
        return nullptr;
    CHashItem* item = m_buckets[bucket].get();
    // Null means an empty bucket or a duplicate; InsertItem rules out the empty bucket before it
    // calls, so there it can only mean a duplicate.
    while (item) {
        if (Matches(item, name))
            return nullptr;
        if (!item->m_next)
            return item;
        item = item->m_next.get();
    }
    return nullptr;
}

bool CHashTable::Insert(const char* name)
{
    if (!name)
        return false;
    return InsertItem(std::make_unique<CHashItem>(name));
}

bool CHashTable::InsertItem(std::unique_ptr<CHashItem> item)
{
    if (!item || m_bucketCount == 0)
        return false;
    const char* name = item->m_name.c_str();
    item->m_hash = HashOf(name);
    const unsigned bucket = BucketOf(name);
    if (!m_buckets[bucket]) {
        m_buckets[bucket] = std::move(item);
        return true;
    }
    CHashItem* tail = FindChainTail(bucket, name);
    if (!tail)
        return false; // the name is there already; the item dies here
    tail->m_next = std::move(item);
    return true;
}

bool CHashTable::Remove(const char* name)
{
    if (!name || m_bucketCount == 0)
        return false;
    // Points at the pointer that owns the current item, be it the bucket or a predecessor's
    // m_next, so the first item needs no special case.
    std::unique_ptr<CHashItem>* link = &m_buckets[BucketOf(name)];
    while (*link) {
        if (Matches(link->get(), name)) {
            // Held here while its successor moves into its place; it is deleted on return, with
            // nothing left in its own chain.
            std::unique_ptr<CHashItem> removed = std::move(*link);
            *link = std::move(removed->m_next);
            return true;
        }
        link = &(*link)->m_next;
    }
    return false;
}

void CHashTable::DeleteAll()
{
    for (auto& bucket : m_buckets)
        FreeChain(std::move(bucket), &CHashItem::m_next);
}

bool CHashTable::SelfTest()
{
    const bool inserted = Insert("000");
    const bool removedAbsent = Remove("012");
    const bool removed = Remove("000");
    return inserted && !removedAbsent && removed;
}

size_t CHashTable::GetItemCount() const
{
    size_t count = 0;
    for (const auto& bucket : m_buckets)
        for (const CHashItem* item = bucket.get(); item; item = item->m_next.get())
            ++count;
    return count;
}
