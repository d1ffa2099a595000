/*
 * Checks the table that ties the framework's clipboard format ids to platform formats. Ids count
 * up from 1 as names are registered, and lookups run in both directions. Most tests make their own
 * manager, so their ids start afresh; the last one uses the shared table of the process.
 */
#include "framework/QNClpBrdFormatManager.h"

#include <gtest/gtest.h>

TEST(ClipboardFormats, IdsFollowRegistrationAndFailuresUseTheirId)
{
    CQNClpBrdFormatManager m;
    EXPECT_EQ(m.RegisterFormat(u"CBF_GT_TASK"), 1u);
    EXPECT_EQ(m.RegisterFormat(u""), 0u) << "an unregistrable name";
    EXPECT_EQ(m.RegisterFormat(u"CBF_GT_PROJECT"), 3u) << "the failed name used up id 2";
    EXPECT_TRUE(m.GetWindowsFormats(2).empty());
}

// The two directions are no mirror images: platform format 8 leads to the image format, but the
// image format does not list 8. An id that was not registered, such as 99, gives an empty list.
TEST(ClipboardFormats, BuiltInNamesMapAsTheTableSays)
{
    CQNClpBrdFormatManager m;
    const auto text = m.RegisterFormat(u"QN_UNICODE_STRING");
    const auto image = m.RegisterFormat(u"QN_IMAGE");
    const auto rtf = m.RegisterFormat(u"QN_RTF_TEXT");
    EXPECT_EQ(m.GetWindowsFormats(text), std::vector<std::uint32_t>{13});
    EXPECT_EQ(m.GetWindowsFormats(image), (std::vector<std::uint32_t>{2, 14}));
    EXPECT_TRUE(m.GetWindowsFormats(rtf).empty());
    EXPECT_EQ(m.FrameworkFormatOf(13), text);
    EXPECT_EQ(m.FrameworkFormatOf(2), image);
    EXPECT_EQ(m.FrameworkFormatOf(14), image);
    EXPECT_EQ(m.FrameworkFormatOf(8), image) << "a bare DIB is an image";
    EXPECT_EQ(m.FrameworkFormatOf(1), 0u);
    EXPECT_TRUE(m.GetWindowsFormats(99).empty());
}

TEST(ClipboardFormats, NamedFormatsShareOnePlatformFormatPerName)
{
    CQNClpBrdFormatManager m;
    const auto task = m.RegisterFormat(u"CBF_GT_TASK");
    const auto again = m.RegisterFormat(u"CBF_GT_TASK");
    const auto resource = m.RegisterFormat(u"CBF_GT_RESOURCE");
    ASSERT_EQ(m.GetWindowsFormats(task).size(), 1u);
    const auto platform = m.GetWindowsFormats(task)[0];
    // Windows numbers formats registered by name from 0xC000 up, clear of the predefined ones.
    EXPECT_GE(platform, 0xC000u);
    EXPECT_EQ(m.GetWindowsFormats(again)[0], platform);
    EXPECT_NE(m.GetWindowsFormats(resource)[0], platform);
    // Two ids share one platform format, but the way back can name just one of them.
    EXPECT_EQ(m.FrameworkFormatOf(platform), again) << "the later registration maps back";
    EXPECT_EQ(m.GetPlatformFormatName(platform), u"CBF_GT_TASK");
    EXPECT_EQ(m.GetPlatformFormatName(13), u"");
}

// The longest name accepted has 255 characters, and a line break is refused at any length.
TEST(ClipboardFormats, NamesThePlatformRefuses)
{
    CQNClpBrdFormatManager m;
    EXPECT_EQ(m.RegisterFormat(std::u16string(256, u'x')), 0u);
    EXPECT_EQ(m.RegisterFormat(u"a\nb"), 0u);
    EXPECT_NE(m.RegisterFormat(std::u16string(255, u'x')), 0u);
}

// Expects text, image and RTF to hold ids 1 to 3 before any other name is registered, and repeated
// calls to return the same object.
TEST(ClipboardFormats, ProcessTableHasTheBuiltInsFirst)
{
    CQNClpBrdFormatManager* m = GetClipboardFormatManager();
    EXPECT_EQ(m->GetTextFormat(), 1u);
    EXPECT_EQ(m->GetImageFormat(), 2u);
    EXPECT_EQ(m->GetRtfFormat(), 3u);
    EXPECT_EQ(GetClipboardFormatManager(), m);
}
