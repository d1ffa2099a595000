// The text a customised bar's buttons are kept as in the settings: what is written reads back
// alike, and anything damaged is refused whole.
#include "platform/WQNCommandBars.h"

#include <gtest/gtest.h>

TEST(CommandBarsText, ItemsReadBackAsWritten)
{
    // The caption "A, b: c%" deliberately contains a comma and a colon, which also structure the
    // text itself, so the writer has to keep them apart from real separators. A new menu's command
    // list may hold 0, whereas a bare 0 is refused as an item below.
    const std::vector<SQNBarItem> items = {
        {SQNBarItem::Command, 57600, {}, {}},
        {SQNBarItem::Separator, 0, {}, {}},
        {SQNBarItem::BuiltInMenu, 3, {}, {}},
        {SQNBarItem::NewMenu, 0, "A, b: c%", {57601, 0, 57603}},
        {SQNBarItem::NewMenu, 0, "Empty", {}},
    };
    const QString text = CWQNCommandBars::ItemsToText(items);
    EXPECT_EQ(CWQNCommandBars::ItemsFromText(text), items) << text.toStdString();
    // Empty text reads as a bar with no items, which differs from the empty optional that signals
    // refusal.
    EXPECT_EQ(CWQNCommandBars::ItemsFromText(QString()), std::vector<SQNBarItem>{});
}

TEST(CommandBarsText, DamagedTextIsRefused)
{
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"NotANumber", "57600,abc"},
        {"ZeroCommand", "0"},
        {"NegativeMenu", "m-1"},
        {"MenuWithoutColon", "nName"},
        {"MenuWithoutCaption", "n:57600"},
        {"MenuWithABadCommand", "nName:57600.x"},
        {"HugeNumber", "12345678901"},
        {"TooLong", QString(20000, u'1')},
        {"TooManyItems", QString("1,").repeated(600)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(CWQNCommandBars::ItemsFromText(c.text).has_value()) << c.name;
}
