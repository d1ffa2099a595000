/*
 * Keeps settings as a tree of nested maps, where a node holds its values and its child keys.
 * Reads, writes and listings walk down from the root through Find and report failure when a level
 * is missing. CreateKey is the one call that adds levels, so it must come before WriteValue on a
 * new key. SharedSettingsStore forwards to a memory store it does not own, so the data outlives
 * the forwarding object.
 */
#pragma once
// A settings store in memory, for tests of code that reads and writes preferences without
// the platform's settings file. Keys and values are kept sorted by name.

#include "framework/QNSettingsStore.h"

#include <map>

namespace qn::test {

class MemorySettingsStore : public IQNSettingsStore {
public:
    // An empty path stands for the root, so it is found even in a new store.
    bool HasKey(const QNSettingsPath& key) override { return Find(key) != nullptr; }

    bool CreateKey(const QNSettingsPath& key) override
    {
        Node* node = &m_root;
        // operator[] adds a missing level and keeps an existing one: after {A}, creating {A, B}
        // adds only B and leaves A's values as they were.
        for (const auto& name : key)
            node = &node->keys[name];
        return true;
    }

    std::optional<QNSettingValue> ReadValue(const QNSettingsPath& key, std::u16string_view name) override
    {
        const Node* node = Find(key);
        if (!node)
            return std::nullopt;
        const auto it = node->values.find(std::u16string(name));
        // A missing value gives the same empty result as a missing key; HasKey tells the two
        // apart.
        if (it == node->values.end())
            return std::nullopt;
        return it->second;
    }

    bool WriteValue(const QNSettingsPath& key, std::u16string_view name, const QNSettingValue& value) override
    {
        Node* node = Find(key);
        if (!node)
            return false;
        // Replaces a value already stored under this name, whatever it held.
        node->values[std::u16string(name)] = value;
        return true;
    }

    bool ValueNames(const QNSettingsPath& key, std::vector<std::u16string>& names) override
    {
        const Node* node = Find(key);
        if (!node)
            return false;
        // Names are appended; what the caller's vector already holds stays in front.
        for (const auto& entry : node->values)
            names.push_back(entry.first);
        return true;
    }

    bool KeyNames(const QNSettingsPath& key, std::vector<std::u16string>& names) override
    {
        const Node* node = Find(key);
        if (!node)
            return false;
        // Lists direct children only, not the keys below them.
        for (const auto& entry : node->keys)
            names.push_back(entry.first);
        return true;
    }

    bool Flush() override
    {
        // There is nothing to write out; the count lets a test check that a flush was asked for.
        ++m_flushes;
        return true;
    }

    int CountFlushes() const { return m_flushes; }

private:
    struct Node {
        std::map<std::u16string, Node> keys;
        std::map<std::u16string, QNSettingValue> values;
    };

    Node* Find(const QNSettingsPath& key)
    {
        Node* node = &m_root;
        for (const auto& name : key) {
            // Uses find rather than operator[], so that looking up a key never creates it.
            const auto it = node->keys.find(name);
            if (it == node->keys.end())
                return nullptr;
            node = &it->second;
        }
        return node;
    }

    Node m_root;
    int m_flushes = 0;
};

// A store over a lasting memory store: the preferences make a fresh store object for each
// archive, so a reader made later sees what an earlier writer put there.
class SharedSettingsStore : public IQNSettingsStore {
public:
    explicit SharedSettingsStore(MemorySettingsStore& store) : m_store(store) {}
    bool HasKey(const QNSettingsPath& key) override { return m_store.HasKey(key); }
    bool CreateKey(const QNSettingsPath& key) override { return m_store.CreateKey(key); }
    std::optional<QNSettingValue> ReadValue(const QNSettingsPath& key, std::u16string_view name) override
    {
        return m_store.ReadValue(key, name);
    }
    bool WriteValue(const QNSettingsPath& key, std::u16string_view name, const QNSettingValue& value) override
    {
        return m_store.WriteValue(key, name, value);
    }
    bool ValueNames(const QNSettingsPath& key, std::vector<std::u16string>& names) override
    {
        return m_store.ValueNames(key, names);
    }
    bool KeyNames(const QNSettingsPath& key, std::vector<std::u16string>& names) override
    {
        return m_store.KeyNames(key, names);
    }
    bool Flush() override { return m_store.Flush(); }

private:
    // Held by reference, so the memory store must outlive this object.
    MemorySettingsStore& m_store;
};

} // namespace qn::test
