#pragma once
// The framework's clipboard format ids: small integers handed out in registration order,
// valid for one run only (never stored). Each maps to the platform clipboard formats that
// carry its data and back. Three are built in: Unicode text ("QN_UNICODE_STRING" -> 13),
// images ("QN_IMAGE" -> 2 and 14; 2, 14 and 8 map back) and RTF text ("QN_RTF_TEXT", which
// maps to nothing). Any other name gets a platform format of its own, the same number for
// the same name, from 0xC000 up; the clipboard controller turns it into a MIME type by its
// name (GetPlatformFormatName).
//
// GetClipboardFormatManager() answers the process's table, made on first use with the three
// built-in formats registered first (ids 1, 2, 3).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Platform clipboard formats of the built-in mappings.
enum QNPlatformClipboardFormatEnum : std::uint32_t {
    QN_CF_BITMAP = 2,
    QN_CF_DIB = 8,
    QN_CF_UNICODETEXT = 13,
    QN_CF_ENHMETAFILE = 14,
    QN_CF_FIRST_REGISTERED = 0xC000,
};

class IQNClpBrdFormatManager {
public:
    virtual ~IQNClpBrdFormatManager() = default;
    // The new framework id; 0 when the name cannot be registered (the id is used up anyway).
    virtual std::uint32_t RegisterFormat(const std::u16string& name) = 0;
};

class CQNClpBrdFormatManager : public IQNClpBrdFormatManager {
public:
    CQNClpBrdFormatManager() = default;

    std::uint32_t RegisterFormat(const std::u16string& name) override;

    // The platform formats of a framework id, in order of preference; empty for the RTF id
    // and for ids never registered.
    std::vector<std::uint32_t> GetWindowsFormats(std::uint32_t id) const;
    // 0 when the platform format maps to no framework id.
    std::uint32_t FrameworkFormatOf(std::uint32_t platformFormat) const;
    // The name a platform format from 0xC000 up was registered under; empty otherwise.
    std::u16string GetPlatformFormatName(std::uint32_t platformFormat) const;

    std::uint32_t GetTextFormat() const { return m_textId; }
    std::uint32_t GetImageFormat() const { return m_imageId; }
    std::uint32_t GetRtfFormat() const { return m_rtfId; }

    // Longest name the platform registers.
    static constexpr std::size_t kMaxNameLength = 255;

private:
    std::uint32_t RegisterPlatformFormat(const std::u16string& name);

    std::uint32_t m_nextId = 1;
    std::map<std::uint32_t, std::vector<std::uint32_t>> m_toPlatform;
    std::map<std::uint32_t, std::uint32_t> m_toFramework;
    std::map<std::u16string, std::uint32_t> m_platformByName;
    std::map<std::uint32_t, std::u16string> m_nameByPlatform;
    std::uint32_t m_textId = 0;
    std::uint32_t m_imageId = 0;
    std::uint32_t m_rtfId = 0;
};

// The process's format table.
CQNClpBrdFormatManager* GetClipboardFormatManager();
