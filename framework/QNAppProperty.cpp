/*
 * Gives registry-style access to typed settings on top of a replaceable store. Opening or creating
 * a key files its path, relative to the application root, under a numeric handle; reads, writes
 * and listings turn the handle back into that path and pass it to the store. Typed readers accept
 * only a value of the matching stored type and otherwise leave the caller's target alone. The
 * process-wide tables at the end build one object per store id on first request, so the factory
 * and the application key have to be set before that.
 */
#include "framework/QNAppProperty.h"

#include "kernel/QNNumber.h"
#include "kernel/QNText.h"

#include <cstring>
#include <map>

namespace {

// "A\B\\C" -> {"A", "B", "C"}.
QNSettingsPath SplitKeyPath(std::u16string_view name)
{
    // Empty pieces from leading, trailing or doubled backslashes are skipped. An empty name
    // therefore gives no parts, and OpenKey with it yields a second handle to the parent's own
    // path.
    QNSettingsPath parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = name.size();
        if (end > start)
            parts.emplace_back(name.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Folds a to z only, so accented letters must match exactly. The result does not depend on the
// locale.
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - u'a' + u'A');
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - u'a' + u'A');
        if (x != y)
            return false;
    }
    return true;
}

bool IsAsciiSpace(char c)
{
    // std::isspace would depend on the locale and is undefined for negative char values, which
    // UTF-8 bytes can be.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

CQNAppProperty::CQNAppProperty(int storeId, std::u16string appKey, std::unique_ptr<IQNSettingsStore> store)
    : m_storeId(storeId), m_appKey(std::move(appKey)), m_store(std::move(store))
{
}

CQNAppProperty::~CQNAppProperty()
{
    m_keys.clear();
}

// The pointer leads into m_keys and must not be used after that handle is closed. CurrentUser is
// never an entry, so OpenKey alone accepts it as a parent; elsewhere it fails like a closed
// handle.
const QNSettingsPath* CQNAppProperty::PathOf(QNPropertyKey key) const
{
    const auto it = m_keys.find(static_cast<uint32_t>(key));
    return it == m_keys.end() ? nullptr : &it->second;
}

QNPropertyKey CQNAppProperty::AddKey(QNSettingsPath path)
{
    // Handles are never Null or CurrentUser and never one still open.
    while (m_nextKey == static_cast<uint32_t>(QNPropertyKey::Null) ||
           m_nextKey == static_cast<uint32_t>(QNPropertyKey::CurrentUser) || m_keys.count(m_nextKey))
        ++m_nextKey;
    // Opening one path twice gives two handles, and each is closed separately.
    const uint32_t handle = m_nextKey++;
    m_keys.emplace(handle, std::move(path));
    return static_cast<QNPropertyKey>(handle);
}

QNPropertyKey CQNAppProperty::OpenRootKey()
{
    // The empty path is the application root. It is created if need be, so a first run gets a
    // usable handle.
    if (!m_store || m_appKey.empty() || !m_store->CreateKey({}))
        return QNPropertyKey::Null;
    return AddKey({});
}

QNPropertyKey CQNAppProperty::OpenKey(QNPropertyKey parent, std::u16string_view name)
{
    if (!m_store)
        return QNPropertyKey::Null;
    QNSettingsPath path;
    if (parent == QNPropertyKey::CurrentUser) {
        // Only the application root and what lies below it are reachable from the hive.
        const QNSettingsPath parts = SplitKeyPath(name);
        const std::u16string_view prefix[] = {u"Software", u"Tessmark", m_appKey};
        if (m_appKey.empty() || parts.size() < 3)
            return QNPropertyKey::Null;
        for (size_t i = 0; i < 3; ++i)
            if (!EqualsIgnoringAsciiCase(parts[i], prefix[i]))
                return QNPropertyKey::Null;
        // The three checked parts are dropped, leaving a path relative to the application root:
        // five parts leave two, and exactly three leave the root itself. The remaining parts reach
        // the store as they were written.
        path.assign(parts.begin() + 3, parts.end());
    } else {
        const QNSettingsPath* base = PathOf(parent);
        if (!base)
            return QNPropertyKey::Null;
        path = *base;
        for (auto& part : SplitKeyPath(name))
            path.push_back(std::move(part));
    }
    // Opening never creates: a path the store does not have gives Null, and CreateKey is the call
    // that makes one.
    if (!m_store->HasKey(path))
        return QNPropertyKey::Null;
    return AddKey(std::move(path));
}

QNPropertyKey CQNAppProperty::CreateKey(QNPropertyKey parent, std::u16string_view name)
{
    const QNSettingsPath* base = PathOf(parent);
    if (!m_store || !base)
        return QNPropertyKey::Null;
    QNSettingsPath path = *base;
    for (auto& part : SplitKeyPath(name))
        path.push_back(std::move(part));
    if (!m_store->CreateKey(path))
        return QNPropertyKey::Null;
    return AddKey(std::move(path));
}

bool CQNAppProperty::CloseKey(QNPropertyKey key)
{
    // Only the handle is forgotten; the stored key and its values stay. Closing the same handle
    // again answers false.
    return m_keys.erase(static_cast<uint32_t>(key)) != 0;
}

std::optional<QNSettingValue> CQNAppProperty::Read(QNPropertyKey key, std::u16string_view name)
{
    const QNSettingsPath* path = PathOf(key);
    if (!m_store || !path)
        return std::nullopt;
    return m_store->ReadValue(*path, name);
}

bool CQNAppProperty::Write(QNPropertyKey key, std::u16string_view name, QNSettingValue value)
{
    const QNSettingsPath* path = PathOf(key);
    if (!m_store || !path)
        return false;
    return m_store->WriteValue(*path, name, value);
}

size_t CQNAppProperty::ReadBinary(QNPropertyKey key, std::u16string_view name, void* buffer, size_t size)
{
    const auto value = Read(key, name);
    const auto* bytes = value ? std::get_if<std::vector<uint8_t>>(&*value) : nullptr;
    // Nothing is copied in part: 16 stored bytes with room for 8 give 0 and an untouched buffer. A
    // result of 0 also covers a missing value, another type and an empty value.
    if (!bytes || bytes->size() > size || (!buffer && !bytes->empty()))
        return 0;
    // memcpy must not get a null pointer even for zero bytes, and an empty value may come with a
    // null buffer.
    if (!bytes->empty())
        std::memcpy(buffer, bytes->data(), bytes->size());
    return bytes->size();
}

bool CQNAppProperty::ReadDouble(QNPropertyKey key, std::u16string_view name, double& target)
{
    std::u16string text;
    if (!ReadString(key, name, text))
        return false;
    // The view below points into this string, which has to outlive the parsing.
    std::string narrow = qn::Utf16ToUtf8(text);
    // Hand-edited values may carry blanks around the number.
    std::string_view trimmed = narrow;
    while (!trimmed.empty() && IsAsciiSpace(trimmed.front()))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && IsAsciiSpace(trimmed.back()))
        trimmed.remove_suffix(1);
    const auto parsed = qn::ParseDouble(trimmed);
    if (!parsed)
        return false;
    target = *parsed;
    return true;
}

bool CQNAppProperty::ReadString(QNPropertyKey key, std::u16string_view name, std::u16string& target)
{
    const auto value = Read(key, name);
    const auto* text = value ? std::get_if<std::u16string>(&*value) : nullptr;
    if (!text)
        return false;
    // The text ends at its first null character, so a stored "ab", null, "cd" reads as "ab".
    const size_t end = text->find(u'\0');
    target.assign(*text, 0, end == std::u16string::npos ? text->size() : end);
    return true;
}

bool CQNAppProperty::ReadInt(QNPropertyKey key, std::u16string_view name, int32_t& target)
{
    const auto value = Read(key, name);
    const auto* dword = value ? std::get_if<uint32_t>(&*value) : nullptr;
    if (!dword)
        return false;
    // Undoes the cast in WriteInt: -1 is stored as 4294967295 and comes back as -1.
    target = static_cast<int32_t>(*dword);
    return true;
}

bool CQNAppProperty::WriteBinary(QNPropertyKey key, std::u16string_view name, const void* data, size_t size)
{
    // Null data is accepted with size 0 and stores an empty value.
    if (!data && size != 0)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Write(key, name, std::vector<uint8_t>(bytes, bytes + size));
}

// The number is stored as a text, which is why ReadDouble starts from ReadString and does not read
// a value written by WriteInt.
bool CQNAppProperty::WriteDouble(QNPropertyKey key, std::u16string_view name, double value)
{
    // Six decimals, as the stored form has always been.
    return Write(key, name, qn::Utf8ToUtf16(qn::FormatFixed(value, 6)));
}

bool CQNAppProperty::WriteString(QNPropertyKey key, std::u16string_view name, std::u16string_view text)
{
    return Write(key, name, std::u16string(text));
}

bool CQNAppProperty::WriteInt(QNPropertyKey key, std::u16string_view name, int32_t value)
{
    return Write(key, name, static_cast<uint32_t>(value));
}

bool CQNAppProperty::EnumValueNames(QNPropertyKey key, std::vector<std::u16string>& names)
{
    // Cleared before the handle is checked, so a bad handle leaves an empty list instead of the
    // caller's old names.
    names.clear();
    const QNSettingsPath* path = PathOf(key);
    return m_store && path && m_store->ValueNames(*path, names);
}

bool CQNAppProperty::EnumKeyNames(QNPropertyKey key, std::vector<std::u16string>& names)
{
    names.clear();
    const QNSettingsPath* path = PathOf(key);
    return m_store && path && m_store->KeyNames(*path, names);
}

bool CQNAppProperty::Flush()
{
    return m_store && m_store->Flush();
}

// --- the process-wide tables ---

namespace {

struct AppPropertyTables {
    QNSettingsStoreFactory factory;
    std::map<int, std::u16string> appKeys;
    std::map<int, CQNCountedHandle> stores;
};

AppPropertyTables& Tables()
{
    // Built on first use, so the setters also work when called from another unit's static
    // initialisation.
    static AppPropertyTables tables;
    return tables;
}

} // namespace

void SetSettingsStoreFactory(QNSettingsStoreFactory factory)
{
    Tables().factory = std::move(factory);
}

void SetAppPropertyKey(int storeId, std::u16string_view appKey)
{
    // Read only when GetAppProperty first builds the object for this id. A later change has no
    // effect on that object and counts again after ReleaseAppProperties.
    Tables().appKeys[storeId] = std::u16string(appKey);
}

CQNCountedHandle GetAppProperty(int storeId)
{
    AppPropertyTables& tables = Tables();
    auto it = tables.stores.find(storeId);
    if (it == tables.stores.end()) {
        const auto key = tables.appKeys.find(storeId);
        std::u16string appKey = key == tables.appKeys.end() ? std::u16string() : key->second;
        std::unique_ptr<IQNSettingsStore> store;
        // Without an application key or a factory the object is still made and kept, but has no
        // store: its keys do not open, and reads and writes fail. The factory runs before appKey
        // is moved away below.
        if (!appKey.empty() && tables.factory)
            store = tables.factory(appKey);
        it = tables.stores
                 .emplace(storeId, CQNCountedHandle(new CQNAppProperty(storeId, std::move(appKey), std::move(store))))
                 .first;
    }
    return it->second;
}

CQNAppProperty* AppPropertyOf(const CQNCountedHandle& handle)
{
    // Null for an empty handle or one that holds another class.
    return dynamic_cast<CQNAppProperty*>(handle.Get());
}

void ReleaseAppProperties()
{
    // The factory and application keys stay, so the next GetAppProperty builds a new object from
    // them.
    Tables().stores.clear();
}
