/*
 * Hands out framework ids and records, in two maps, which platform formats each id stands for and
 * which id a platform format leads back to. Names other than the built-in ones pass through a name
 * table that gives them a platform number. The shared table registers the built-in names before a
 * caller can see it.
 */
#include "framework/QNClpBrdFormatManager.h"

std::uint32_t CQNClpBrdFormatManager::RegisterFormat(const std::u16string& name)
{
    const std::uint32_t id = m_nextId++;
    if (name == u"QN_UNICODE_STRING") {
        m_toPlatform[id] = {QN_CF_UNICODETEXT};
        m_toFramework[QN_CF_UNICODETEXT] = id;
        m_textId = id;
    } else if (name == u"QN_IMAGE") {
        m_toPlatform[id] = {QN_CF_BITMAP, QN_CF_ENHMETAFILE};
        for (std::uint32_t f : {QN_CF_BITMAP, QN_CF_ENHMETAFILE, QN_CF_DIB})
            m_toFramework[f] = id;
        m_imageId = id;
    } else if (name == u"QN_RTF_TEXT") {
        m_rtfId = id; // no platform format carries it
    } else {
        // A repeated name gets a new id but keeps its platform number, and the way back then leads
        // to the newest id. Registered twice right after the built-in formats, a name gets ids 4
        // and 5, both on 0xC000, and FrameworkFormatOf(0xC000) answers 5.
        const std::uint32_t platform = RegisterPlatformFormat(name);
        if (platform == 0)
            return 0;
        m_toPlatform[id] = {platform};
        m_toFramework[platform] = id;
    }
    return id;
}

std::uint32_t CQNClpBrdFormatManager::RegisterPlatformFormat(const std::u16string& name)
{
    if (name.empty() || name.size() > kMaxNameLength)
        return 0;
    for (char16_t c : name) {
        if (c < 0x20 || c == 0x7F)
            return 0;
    }
    if (auto it = m_platformByName.find(name); it != m_platformByName.end())
        return it->second;
    // The table size serves as the next free offset, which holds only because names are never
    // removed. Numbers end at 0xFFFF, so 16384 names fit.
    const std::uint32_t format = QN_CF_FIRST_REGISTERED + static_cast<std::uint32_t>(m_platformByName.size());
    if (format > 0xFFFF)
        return 0;
    m_platformByName.emplace(name, format);
    m_nameByPlatform.emplace(format, name);
    return format;
}

std::vector<std::uint32_t> CQNClpBrdFormatManager::GetWindowsFormats(std::uint32_t id) const
{
    auto it = m_toPlatform.find(id);
    return it == m_toPlatform.end() ? std::vector<std::uint32_t>{} : it->second;
}

std::uint32_t CQNClpBrdFormatManager::FrameworkFormatOf(std::uint32_t platformFormat) const
{
    auto it = m_toFramework.find(platformFormat);
    return it == m_toFramework.end() ? 0 : it->second;
}

std::u16string CQNClpBrdFormatManager::GetPlatformFormatName(std::uint32_t platformFormat) const
{
    auto it = m_nameByPlatform.find(platformFormat);
    return it == m_nameByPlatform.end() ? std::u16string() : it->second;
}

CQNClpBrdFormatManager* GetClipboardFormatManager()
{
    static CQNClpBrdFormatManager* manager = [] {
        static CQNClpBrdFormatManager instance;
        instance.RegisterFormat(u"QN_UNICODE_STRING");
        instance.RegisterFormat(u"QN_IMAGE");
        instance.RegisterFormat(u"QN_RTF_TEXT");
        return &instance;
    }();
    return manager;
}
