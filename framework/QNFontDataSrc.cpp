/*
 * Holds two sets of four fonts built from one face. A size of -1 marks a set as unset, which makes
 * the next size call build it even when the number is the same as before.
 */
#include "framework/QNFontDataSrc.h"

void CQNFontDataSrc::SetFontName(const std::u16string& face)
{
    if (face == m_face)
        return;
    m_face = face;
    // Only the sizes are dropped here, so font pointers already handed out stay valid until the
    // next build or reset.
    m_main.size = -1.0;
    m_alternate.size = -1.0;
}

void CQNFontDataSrc::SetFontSize(double size)
{
    if (m_main.size != -1.0 && m_main.size == size)
        return;
    Build(m_main, size);
}

void CQNFontDataSrc::SetAltFontSize(double size)
{
    if (m_alternate.size != -1.0 && m_alternate.size == size)
        return;
    Build(m_alternate, size);
}

void CQNFontDataSrc::ResetFonts() { Reset(m_main); }

void CQNFontDataSrc::ResetAltFonts() { Reset(m_alternate); }

void CQNFontDataSrc::Build(FontSet& set, double size)
{
    // Frees the old four first. At size 10 the title font below becomes 12 points.
    Reset(set);
    set.size = size;
    set.fonts[kTitle] = std::make_unique<CTMFont>(m_face, size * 1.2, TM_FONT_REGULAR, TM_UNIT_POINT);
    set.fonts[kRegular] = std::make_unique<CTMFont>(m_face, size, TM_FONT_REGULAR, TM_UNIT_POINT);
    set.fonts[kBold] = std::make_unique<CTMFont>(m_face, size, TM_FONT_BOLD, TM_UNIT_POINT);
    set.fonts[kBoldItalic] = std::make_unique<CTMFont>(m_face, size, TM_FONT_BOLDITALIC, TM_UNIT_POINT);
}

void CQNFontDataSrc::Reset(FontSet& set)
{
    for (auto& f : set.fonts)
        f.reset();
    set.size = -1.0;
}
