#pragma once
// The preferences' property store: opens keys below the application root and reads and
// writes typed values in them.
//
// Stores are numbered; the application names store 1's application key ("Vantrel Project 3")
// with SetAppPropertyKey before anything reads preferences, and GetAppProperty hands out the
// one shared store of an id, made on first use from the installed settings-store factory
// (the platform installs it at start-up). The process-wide table keeps a handle of its own,
// so a store lives until ReleaseAppProperties or process exit.
//
// Keys are handles that the store hands out and tracks: every operation on a handle that it
// did not open (or already closed) does nothing and fails. Closing the store closes every
// key still open. A key's name may be a path of names joined by "\"; empty names in it are
// skipped.
//
// Value forms: integers are DWORDs (ReadInt accepts nothing else), doubles are text of six
// decimals written locale-free ("2.500000"), strings are text, binary values are bytes.
// A read that fails leaves the target as it was.

#include "framework/QNSettingsStore.h"
#include "kernel/QNCountedHandle.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A key handle. CurrentUser stands for the user's settings hive: only OpenKey takes it, with
// a path that leads to the application root ("Software\Tessmark\<application key>...").
enum class QNPropertyKey : uint32_t {
    Null = 0,
    CurrentUser = 0xFFFFFFFFu,
};

class IQNAppProperty {
public:
    // Closes every key the store opened.
    virtual ~IQNAppProperty() = default;
    // Creates (or opens) the application root; Null on failure.
    virtual QNPropertyKey OpenRootKey() = 0;
    // Opens an existing key below parent (CurrentUser or a key of this store); Null when it
    // does not exist.
    virtual QNPropertyKey OpenKey(QNPropertyKey parent, std::u16string_view name) = 0;
    // Creates (or opens) a key below parent, a key of this store.
    virtual QNPropertyKey CreateKey(QNPropertyKey parent, std::u16string_view name) = 0;
    virtual bool CloseKey(QNPropertyKey key) = 0;
    // Bytes read: 0 unless the value is binary and fits the buffer.
    virtual size_t ReadBinary(QNPropertyKey key, std::u16string_view name, void* buffer, size_t size) = 0;
    // The value must be text holding a finite number.
    virtual bool ReadDouble(QNPropertyKey key, std::u16string_view name, double& target) = 0;
    // The value must be text; it ends at its first zero unit.
    virtual bool ReadString(QNPropertyKey key, std::u16string_view name, std::u16string& target) = 0;
    // The value must be a DWORD.
    virtual bool ReadInt(QNPropertyKey key, std::u16string_view name, int32_t& target) = 0;
    virtual bool WriteBinary(QNPropertyKey key, std::u16string_view name, const void* data, size_t size) = 0;
    virtual bool WriteDouble(QNPropertyKey key, std::u16string_view name, double value) = 0;
    virtual bool WriteString(QNPropertyKey key, std::u16string_view name, std::u16string_view text) = 0;
    virtual bool WriteInt(QNPropertyKey key, std::u16string_view name, int32_t value) = 0;
    // Clear the list and append the names of the key's values (subkeys), in the store's
    // order; false for a key that is not open.
    virtual bool EnumValueNames(QNPropertyKey key, std::vector<std::u16string>& names) = 0;
    virtual bool EnumKeyNames(QNPropertyKey key, std::vector<std::u16string>& names) = 0;
};

class CQNAppProperty : public IQNAppProperty, public CQNCountedObject {
public:
    // A null store gives a property store on which everything fails (no platform store).
    CQNAppProperty(int storeId, std::u16string appKey, std::unique_ptr<IQNSettingsStore> store);
    ~CQNAppProperty() override;
    CQNAppProperty(const CQNAppProperty&) = delete;
    CQNAppProperty& operator=(const CQNAppProperty&) = delete;

    QNPropertyKey OpenRootKey() override;
    QNPropertyKey OpenKey(QNPropertyKey parent, std::u16string_view name) override;
    QNPropertyKey CreateKey(QNPropertyKey parent, std::u16string_view name) override;
    bool CloseKey(QNPropertyKey key) override;
    size_t ReadBinary(QNPropertyKey key, std::u16string_view name, void* buffer, size_t size) override;
    bool ReadDouble(QNPropertyKey key, std::u16string_view name, double& target) override;
    bool ReadString(QNPropertyKey key, std::u16string_view name, std::u16string& target) override;
    bool ReadInt(QNPropertyKey key, std::u16string_view name, int32_t& target) override;
    bool WriteBinary(QNPropertyKey key, std::u16string_view name, const void* data, size_t size) override;
    bool WriteDouble(QNPropertyKey key, std::u16string_view name, double value) override;
    bool WriteString(QNPropertyKey key, std::u16string_view name, std::u16string_view text) override;
    bool WriteInt(QNPropertyKey key, std::u16string_view name, int32_t value) override;
    bool EnumValueNames(QNPropertyKey key, std::vector<std::u16string>& names) override;
    bool EnumKeyNames(QNPropertyKey key, std::vector<std::u16string>& names) override;

    int GetStoreId() const { return m_storeId; }
    const std::u16string& GetAppKey() const { return m_appKey; }
    // Hands what was written to the platform store (a writing preferences archive calls it
    // when it closes).
    bool Flush();
    size_t CountOpenKeys() const { return m_keys.size(); }

private:
    const QNSettingsPath* PathOf(QNPropertyKey key) const;
    QNPropertyKey AddKey(QNSettingsPath path);
    std::optional<QNSettingValue> Read(QNPropertyKey key, std::u16string_view name);
    bool Write(QNPropertyKey key, std::u16string_view name, QNSettingValue value);

    int m_storeId;
    std::u16string m_appKey;
    std::unique_ptr<IQNSettingsStore> m_store;
    std::unordered_map<uint32_t, QNSettingsPath> m_keys;
    uint32_t m_nextKey = 1;
};

// Makes the platform store for an application key (maker "Tessmark").
using QNSettingsStoreFactory = std::function<std::unique_ptr<IQNSettingsStore>(const std::u16string& appKey)>;

// Installs the factory that GetAppProperty uses for stores made from now on.
void SetSettingsStoreFactory(QNSettingsStoreFactory factory);
void SetAppPropertyKey(int storeId, std::u16string_view appKey);
// The shared store of an id (a CQNAppProperty), made on first use. Without an application
// key or a factory the store exists but every operation on it fails.
CQNCountedHandle GetAppProperty(int storeId);
// The CQNAppProperty of a handle from GetAppProperty; null for an empty handle.
CQNAppProperty* AppPropertyOf(const CQNCountedHandle& handle);
// Drops the table's handles (handles held elsewhere keep their store alive); the next
// GetAppProperty makes a new store. For an orderly shut-down and for tests.
void ReleaseAppProperties();
