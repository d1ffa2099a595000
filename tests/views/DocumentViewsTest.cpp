#include "views/GTDocumentViews.h"

#include "appdata/GTTimeScaleManager.h"
#include "tests/model/DocumentWorkspace.h"

#include <gtest/gtest.h>

namespace {

TEST(DocumentViews, TimeScaleItemIsPartOfTheDocumentsFile)
{
    qn::test::TestApplicationSettings settings;
    CGTDocumentViews views;
    DocumentWorkspace w(settings, &views);
    ASSERT_NE(views.GetTimeScaleManager(), nullptr);
    EXPECT_EQ(w.doc->GetSerializationManager()->FindItem(90), views.GetTimeScaleManager());

    w.AddChain({u"Design", u"Build"});
    const std::vector<std::uint8_t> bytes = w.Save();
    ASSERT_FALSE(bytes.empty());

    // A current file holds no time scales in item 90, and reads back whole.
    CGTDocumentViews readViews;
    DocumentWorkspace read(settings, &readViews);
    ASSERT_TRUE(read.Load(bytes));
    EXPECT_EQ(read.Picture(), w.Picture());
    for (auto it = read.projects().GetProjects(); !it.IsEnd(); it.Next())
        EXPECT_EQ(readViews.GetTimeScaleManager()->GetTimeScale(it.GetCurrent()->GetID()), nullptr);
    EXPECT_EQ(read.Save(), bytes);
}

TEST(DocumentViews, ItemsLeaveTheFileWithTheViews)
{
    qn::test::TestApplicationSettings settings;
    auto views = std::make_unique<CGTDocumentViews>();
    DocumentWorkspace w(settings, views.get());
    w.doc->SetViews(nullptr);
    views.reset();
    EXPECT_EQ(w.doc->GetSerializationManager()->FindItem(90), nullptr);
    EXPECT_FALSE(w.Save().empty());
}

} // namespace
