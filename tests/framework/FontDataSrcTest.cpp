/*
 * Checks a font source that keeps two separate sets of fonts, ordinary and alternate, each with
 * its own size. Setting a size builds the title, regular, bold and bold italic fonts of that set,
 * while a new face or a reset leaves the set without a size until the next size call. A boolean
 * argument of true picks the alternate set, and the getters for the current font follow the mode
 * instead.
 */
#include "framework/QNFontDataSrc.h"

#include <gtest/gtest.h>

namespace {

class FontSource : public ::testing::Test {
protected:
    FontSource()
    {
        // Only the face is set here, so each test starts with both sets unbuilt.
        m_source.SetFontName(u"Arial");
    }
    CQNFontDataSrc m_source;
};

TEST_F(FontSource, SetsAreEmptyUntilSized)
{
    // A size of -1 marks a set that has not been built, and its font getters then answer null.
    EXPECT_EQ(m_source.GetFontSize(false), -1);
    EXPECT_EQ(m_source.GetFontSize(true), -1);
    EXPECT_EQ(m_source.GetRegularFont(false), nullptr);
    EXPECT_EQ(m_source.GetCurrentTitleFont(), nullptr);
}

TEST_F(FontSource, BuildsFourFontsByRole)
{
    m_source.SetFontSize(8);
    // The title font is 1.2 times the requested size, so 8 gives 9.6; the other three keep 8 and
    // differ in style.
    struct Case {
        const char* role;
        const CTMFont* font;
        double size;
        int style;
    } cases[] = {
        {"title", m_source.GetTitleFont(false), 9.6, TM_FONT_REGULAR},
        {"regular", m_source.GetRegularFont(false), 8, TM_FONT_REGULAR},
        {"bold", m_source.GetBoldFont(false), 8, TM_FONT_BOLD},
        {"bold italic", m_source.GetBoldItalicFont(false), 8, TM_FONT_BOLDITALIC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        ASSERT_NE(c.font, nullptr);
        EXPECT_DOUBLE_EQ(c.font->GetSize(), c.size);
        EXPECT_EQ(c.font->GetStyle(), c.style);
        EXPECT_EQ(c.font->GetUnit(), TM_UNIT_POINT);
        EXPECT_EQ(c.font->GetFace(), u"Arial");
    }
    EXPECT_EQ(m_source.GetBoldFont(true), nullptr) << "the alternate set is separate";
}

TEST_F(FontSource, SameSizeKeepsTheSetAndANewSizeRebuildsIt)
{
    m_source.SetFontSize(8);
    const CTMFont* regular = m_source.GetRegularFont(false);
    m_source.SetFontSize(8);
    // An equal pointer shows that the repeated size did not replace the font.
    EXPECT_EQ(m_source.GetRegularFont(false), regular) << "built once";
    m_source.SetFontSize(9);
    EXPECT_EQ(m_source.GetFontSize(false), 9);
    // Fonts are fetched again after the size change, since a pointer taken before a rebuild need
    // not stay valid.
    EXPECT_DOUBLE_EQ(m_source.GetRegularFont(false)->GetSize(), 9);
    EXPECT_DOUBLE_EQ(m_source.GetTitleFont(false)->GetSize(), 9 * 1.2);
}

TEST_F(FontSource, NewFaceUnsetsBothSizesUntilTheNextSizeCall)
{
    m_source.SetFontSize(8);
    m_source.SetAltFontSize(10);
    m_source.SetFontName(u"Arial");
    EXPECT_EQ(m_source.GetFontSize(false), 8) << "the same face changes nothing";
    m_source.SetFontName(u"DejaVu Sans");
    EXPECT_EQ(m_source.GetFontSize(false), -1);
    EXPECT_EQ(m_source.GetFontSize(true), -1);
    // A new face alone builds nothing. This call does, even though 8 was the size before the
    // change.
    m_source.SetFontSize(8);
    ASSERT_NE(m_source.GetRegularFont(false), nullptr);
    EXPECT_EQ(m_source.GetRegularFont(false)->GetFace(), u"DejaVu Sans");
}

TEST_F(FontSource, CurrentModeSelectsTheSet)
{
    // The two sizes differ so that a getter reading the wrong set would be noticed.
    m_source.SetFontSize(8);
    m_source.SetAltFontSize(12);
    EXPECT_EQ(m_source.GetCurrentFontSize(), 8);
    EXPECT_EQ(m_source.GetCurrentBoldFont(), m_source.GetBoldFont(false));
    m_source.SetAlternateMode(true);
    EXPECT_EQ(m_source.GetCurrentFontSize(), 12);
    EXPECT_EQ(m_source.GetCurrentBoldItalicFont(), m_source.GetBoldItalicFont(true));
    EXPECT_EQ(m_source.GetCurrentRegularFont(), m_source.GetRegularFont(true));
}

TEST_F(FontSource, ResetsDropOneSet)
{
    m_source.SetFontSize(8);
    m_source.SetAltFontSize(12);
    m_source.ResetFonts();
    EXPECT_EQ(m_source.GetFontSize(false), -1);
    EXPECT_EQ(m_source.GetTitleFont(false), nullptr);
    EXPECT_NE(m_source.GetTitleFont(true), nullptr);
    m_source.ResetAltFonts();
    EXPECT_EQ(m_source.GetTitleFont(true), nullptr);
    // The same size as before the reset. It builds again because the reset put the stored size
    // back to -1, so 8 counts as a change.
    m_source.SetFontSize(8);
    EXPECT_NE(m_source.GetTitleFont(false), nullptr) << "a reset size builds again";
}

} // namespace
