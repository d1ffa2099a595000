#pragma once
// The preferences archive: the settings of property store 1 as nested named sections with
// typed named values, read or written by one routine through the Serialize operations.
//
//     CQNPreferencesArch arch(/*load=*/true);
//     if (arch.OpenSection(u"Preferences")) {
//         arch.SerializeInt(u"HoursPerDay", hoursPerDay); // keeps its default when missing
//         arch.CloseSection();
//     }
//
// The archive opens the application root as its bottom section. Writing opens a section by
// creating it; reading opens only one that exists, so a missing section fails and is not
// created. A failed OpenSection leaves the current section as it was: the caller must not
// close a section it failed to open. Reads fail in writing mode, writes do nothing in reading
// mode. Destroying the archive closes every section still open, innermost first, then the
// root; a writing archive then flushes the store so that other processes see the values.
//
// It is an archive (IsStoring gives the mode) but never writes a byte to its file: its file
// is an unused memory buffer.

#include "framework/QNAppProperty.h"
#include "kernel/QNArch.h"

#include <string>
#include <utility>
#include <vector>

// A value's name and its text, for enumerating a section.
using QNPreferencePair = std::pair<std::u16string, std::u16string>;

class CQNPreferencesArch : public CQNArch {
public:
    explicit CQNPreferencesArch(bool load);
    ~CQNPreferencesArch() override;

    // A name may be a path of names joined by "\".
    bool OpenSection(std::u16string_view name);
    // False when only the root is open.
    bool CloseSection();

    // The named reads and writes below sit beside the archive's own unnamed ones.
    using CQNArch::ReadDouble;
    using CQNArch::ReadInt;
    using CQNArch::ReadString;
    using CQNArch::WriteDouble;
    using CQNArch::WriteInt;
    using CQNArch::WriteString;

    bool WriteBinary(std::u16string_view name, const void* data, size_t size);
    bool WriteDouble(std::u16string_view name, double value);
    bool WriteInt(std::u16string_view name, int32_t value);
    bool WriteString(std::u16string_view name, std::u16string_view text);

    // Bytes read; 0 when the value is missing, not binary or larger than the buffer.
    size_t ReadBinary(std::u16string_view name, void* buffer, size_t size);
    bool ReadDouble(std::u16string_view name, double& target);
    bool ReadInt(std::u16string_view name, int32_t& target);
    bool ReadString(std::u16string_view name, std::u16string& target);

    // Write in writing mode, read in reading mode. SerializeBinary answers the bytes moved.
    size_t SerializeBinary(std::u16string_view name, void* buffer, size_t size);
    bool SerializeDouble(std::u16string_view name, double& value);
    bool SerializeInt(std::u16string_view name, int32_t& value);
    bool SerializeString(std::u16string_view name, std::u16string& value);

    bool WriteValue(const QNPreferencePair& pair);
    // Reading mode: the current section's next value as a name and its text (empty for a value
    // that is not text); false, with the pair unchanged, after the last one.
    bool NextValue(QNPreferencePair& pair);

    // Sections open, the root included (0 when the root could not be opened).
    size_t GetSectionDepth() const { return m_sections.size(); }

private:
    struct Section {
        explicit Section(QNPropertyKey k) : key(k) {}
        QNPropertyKey key;
        size_t nextValue = 0;
        // The value names as NextValue first saw them, so that enumerating stays linear.
        std::vector<std::u16string> valueNames;
        bool namesRead = false;
    };

    QNPropertyKey Current() const { return m_sections.empty() ? QNPropertyKey::Null : m_sections.back().key; }

    CQNCountedHandle m_handle; // keeps the shared store alive
    CQNAppProperty* m_store = nullptr;
    std::vector<Section> m_sections;
};
