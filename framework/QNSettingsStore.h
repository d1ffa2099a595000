#pragma once
// Where the preferences store keeps its keys and typed values: a tree of named keys below one
// application root, each key holding named values. The platform installs the real store (a
// settings file per user); the property store (CQNAppProperty) sits on top and adds key
// handles.
//
// A value keeps its type for good: a DWORD written is a DWORD when a later process reads it,
// and text stays text even when it looks like a number. Names are taken literally: a "/" or
// "\" in a value name is part of the name, never a separator.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The three value types. The numbers are the registry's type codes, which the types stand for.
enum class EQNSettingType : uint32_t {
    String = 1, // REG_SZ
    Binary = 3, // REG_BINARY
    Dword = 4,  // REG_DWORD
};

// A DWORD, a text or a block of bytes; the alternative gives the type.
using QNSettingValue = std::variant<uint32_t, std::u16string, std::vector<uint8_t>>;

inline EQNSettingType SettingTypeOf(const QNSettingValue& value)
{
    switch (value.index()) {
    case 0: return EQNSettingType::Dword;
    case 1: return EQNSettingType::String;
    default: return EQNSettingType::Binary;
    }
}

// Key names from the application root down; empty for the root itself. No name is empty.
using QNSettingsPath = std::vector<std::u16string>;

class IQNSettingsStore {
public:
    virtual ~IQNSettingsStore() = default;

    // The root always exists.
    virtual bool HasKey(const QNSettingsPath& key) = 0;
    // Creates the key and whatever is missing above it; true when it exists afterwards (an
    // empty key too: it stays visible to later processes).
    virtual bool CreateKey(const QNSettingsPath& key) = 0;
    // Nothing for a missing key or value.
    virtual std::optional<QNSettingValue> ReadValue(const QNSettingsPath& key, std::u16string_view name) = 0;
    // The key must exist. Replaces a value of the same name whatever its type.
    virtual bool WriteValue(const QNSettingsPath& key, std::u16string_view name, const QNSettingValue& value) = 0;
    // Names in the store's enumeration order; false for a missing key.
    virtual bool ValueNames(const QNSettingsPath& key, std::vector<std::u16string>& names) = 0;
    virtual bool KeyNames(const QNSettingsPath& key, std::vector<std::u16string>& names) = 0;
    // Puts what was written where other processes see it.
    virtual bool Flush() = 0;
};
