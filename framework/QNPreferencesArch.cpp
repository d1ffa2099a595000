/*
 * Reads or writes named values in a property store through a stack of open section keys, with the
 * root at the bottom. Each value goes to the key on top of the stack, so opening and closing
 * sections decides where it lands. The mode fixed at construction picks the direction of the
 * Serialize calls, and a call against the mode fails without reaching the store.
 */
#include "framework/QNPreferencesArch.h"

// The handle is taken first because the store pointer is looked up from it.
CQNPreferencesArch::CQNPreferencesArch(bool load)
    : CQNArch(static_cast<const void*>(nullptr), 0, load), m_handle(GetAppProperty(1)),
      m_store(AppPropertyOf(m_handle))
{
    if (!m_store)
        return;
    const QNPropertyKey root = m_store->OpenRootKey();
    // If the root can't be opened the stack stays empty, and OpenSection and NextValue then fail
    // at once.
    if (root != QNPropertyKey::Null)
        m_sections.emplace_back(root);
}

CQNPreferencesArch::~CQNPreferencesArch()
{
    if (!m_store)
        return;
    // Popping from the back closes a section before the one it was opened under. The handle member
    // is released only after this body, so the store is still there for the closes and the flush.
    while (!m_sections.empty()) {
        m_store->CloseKey(m_sections.back().key);
        m_sections.pop_back();
    }
    if (IsStoring())
        m_store->Flush();
}

bool CQNPreferencesArch::OpenSection(std::u16string_view name)
{
    if (!m_store || m_sections.empty())
        return false;
    // The name is looked up below the current section, not from the root.
    const QNPropertyKey key = IsStoring() ? m_store->CreateKey(Current(), name) : m_store->OpenKey(Current(), name);
    if (key == QNPropertyKey::Null)
        return false;
    m_sections.emplace_back(key);
    return true;
}

bool CQNPreferencesArch::CloseSection()
{
    // The root stays on the stack for the destructor to close, so an extra call here does no harm.
    if (m_sections.size() <= 1)
        return false;
    m_store->CloseKey(m_sections.back().key);
    m_sections.pop_back();
    return true;
}

bool CQNPreferencesArch::WriteBinary(std::u16string_view name, const void* data, size_t size)
{
    return IsStoring() && m_store && m_store->WriteBinary(Current(), name, data, size);
}

bool CQNPreferencesArch::WriteDouble(std::u16string_view name, double value)
{
    return IsStoring() && m_store && m_store->WriteDouble(Current(), name, value);
}

bool CQNPreferencesArch::WriteInt(std::u16string_view name, int32_t value)
{
    return IsStoring() && m_store && m_store->WriteInt(Current(), name, value);
}

bool CQNPreferencesArch::WriteString(std::u16string_view name, std::u16string_view text)
{
    return IsStoring() && m_store && m_store->WriteString(Current(), name, text);
}

size_t CQNPreferencesArch::ReadBinary(std::u16string_view name, void* buffer, size_t size)
{
    return IsLoading() && m_store ? m_store->ReadBinary(Current(), name, buffer, size) : 0;
}

bool CQNPreferencesArch::ReadDouble(std::u16string_view name, double& target)
{
    return IsLoading() && m_store && m_store->ReadDouble(Current(), name, target);
}

bool CQNPreferencesArch::ReadInt(std::u16string_view name, int32_t& target)
{
    return IsLoading() && m_store && m_store->ReadInt(Current(), name, target);
}

bool CQNPreferencesArch::ReadString(std::u16string_view name, std::u16string& target)
{
    return IsLoading() && m_store && m_store->ReadString(Current(), name, target);
}

size_t CQNPreferencesArch::SerializeBinary(std::u16string_view name, void* buffer, size_t size)
{
    // A write counts as all or nothing: the full size or 0. Writing an empty block therefore also
    // answers 0, the same as a failure.
    if (IsStoring())
        return WriteBinary(name, buffer, size) ? size : 0;
    return ReadBinary(name, buffer, size);
}

bool CQNPreferencesArch::SerializeDouble(std::u16string_view name, double& value)
{
    return IsStoring() ? WriteDouble(name, value) : ReadDouble(name, value);
}

bool CQNPreferencesArch::SerializeInt(std::u16string_view name, int32_t& value)
{
    return IsStoring() ? WriteInt(name, value) : ReadInt(name, value);
}

bool CQNPreferencesArch::SerializeString(std::u16string_view name, std::u16string& value)
{
    return IsStoring() ? WriteString(name, value) : ReadString(name, value);
}

bool CQNPreferencesArch::WriteValue(const QNPreferencePair& pair)
{
    return WriteString(pair.first, pair.second);
}

bool CQNPreferencesArch::NextValue(QNPreferencePair& pair)
{
    if (!IsLoading() || !m_store || m_sections.empty())
        return false;
    Section& section = m_sections.back();
    // The names are listed once per opened section. Closing and reopening it makes a new entry,
    // which starts again at the first value.
    if (!section.namesRead) {
        m_store->EnumValueNames(section.key, section.valueNames);
        section.namesRead = true;
    }
    if (section.nextValue >= section.valueNames.size())
        return false;
    // The position moves on before the read, so a value that gives no text is still passed by.
    // With two names the calls use 0 and 1, and the third finds 2 and ends.
    std::u16string name = section.valueNames[section.nextValue++];
    std::u16string text;
    m_store->ReadString(section.key, name, text);
    pair.first = std::move(name);
    pair.second = std::move(text);
    return true;
}
