// The dialog factory and the null controllers that answer for the dialogs in tests of the shell.
#include "appdata/GTDialogControllers.h"
#include "appdata/NBDialogData.h"
#include "appdata/NBDialogFactory.h"
#include "framework/QNMessageBox.h"
#include "tests/support/NullDialogControllers.h"
#include "tests/support/ScopedHook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A global because RecordBox is a plain function with no state of its own; SetUp empties it, or
// one test would count the boxes of another.
std::vector<std::u16string> g_shown;

// Answers at once, so a modal controller returns without waiting for a user; the text is the one
// argument kept.
int RecordBox(const std::u16string& text, const std::u16string&, std::uint32_t)
{
    g_shown.push_back(text);
    return QN_ANSWER_OK;
}

class DialogFactory : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_shown.clear();
        // Fills every slot from 0 to kGTDialogIdCount - 1, so an id just outside that range has no
        // controller.
        for (int id = 0; id < kGTDialogIdCount; ++id)
            m_factory.Register(id, qn::test::MakeNullDialogController(id));
    }

    CNBDialogFactory m_factory;
    qn::test::ScopedHook<QNMessageBoxPresenter> m_presenter{&SetMessageBoxPresenter, &RecordBox};
};

// Records what the factory asks of it, and its own deletion, into a shared log.
class LoggingController : public CNBDialogController {
public:
    // Holds the log by reference: the destructor writes to it, so the vector must outlive the
    // factory that owns the controller.
    LoggingController(int id, std::vector<std::string>& log) : m_id(id), m_log(log) {}
    ~LoggingController() override { m_log.push_back("delete " + std::to_string(m_id)); }
    std::unique_ptr<CNBDlgData> CreateData() override
    {
        m_log.push_back("data " + std::to_string(m_id));
        return std::make_unique<CNBDlgData>();
    }
    void InvalidateData() override { m_log.push_back("reset " + std::to_string(m_id)); }

private:
    int m_id;
    std::vector<std::string>& m_log;
};

TEST_F(DialogFactory, NullControllersAnswerEveryIdWithItsInterface)
{
    struct Case {
        int id;
        bool modal;
        bool (*hasInterface)(CNBDialogController*);
    };
    // The null pointer passed in serves to deduce T and is not read; the result is a captureless
    // lambda, which converts to the function pointer in Case and tests a controller with a
    // dynamic_cast to T.
    auto is = []<class T>(T*) { return [](CNBDialogController* c) { return dynamic_cast<T*>(c) != nullptr; }; };
    const Case cases[] = {
        {GTDlgGridColumnsCustomize, true, is((IGTGridColumnsCustomizeDlgController*)nullptr)},
        {GTDlgTaskInfo, true, is((IGTTaskInfoDlgController*)nullptr)},
        {GTDlgResourcePane, false, is((IGTResourcePaneDlgController*)nullptr)},
        {GTDlgTaskPane, false, is((IGTTaskInfoDlgController*)nullptr)},
        {GTDlgNotePane, false, is((IGTNoteDlgController*)nullptr)},
        {GTDlgProjectPane, false, is((IGTProjectDlgController*)nullptr)},
        {GTDlgLineFormat, false, is((IGTLineDlgController*)nullptr)},
        {GTDlgEditCalendar, true, is((IGTEditCalendarDlgController*)nullptr)},
        {GTDlgTimeScale, true, is((IGTTimeScaleDlgController*)nullptr)},
        {GTDlgSelectProject, true, is((IGTSelectProjectDlgController*)nullptr)},
        {GTDlgReportList, true, is((IGTReportListDlgController*)nullptr)},
        {GTDlgReportWizard, true, is((CNBDialogController*)nullptr)},
        {GTDlgWorkspaceProp, true, is((IGTWorkspasePropDlgController*)nullptr)},
        {GTDlgResourceAssignment, false, is((IGTResourceAssignmentDlgController*)nullptr)},
        {GTDlgFilter, true, is((IGTFilterDlgController*)nullptr)},
        {GTDlgSettings, true, is((IGTSettingsDlgController*)nullptr)},
        {GTDlgExportOutline, true, is((IGTExportOutlineDlgController*)nullptr)},
        {GTDlgExportMSProjectXML, true, is((IGTExportMSProjectXMLDlgController*)nullptr)},
        {GTDlgPageSetup, true, is((IGTPageSetupDlgController*)nullptr)},
    };
    // Stops the test when an id is added without a row here.
    ASSERT_EQ(std::size(cases), size_t(kGTDialogIdCount));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CNBDialogController* controller = m_factory.GetController(c.id);
        ASSERT_NE(controller, nullptr);
        EXPECT_TRUE(c.hasInterface(controller));
        // Cleared for each id, so the count and g_shown[0] below belong to this controller.
        g_shown.clear();
        // A null controller never reports a confirmed dialog, so no caller acts on an empty answer.
        EXPECT_EQ(controller->ShowModal(), 0);
        // A modal dialog shows one box and a pane shows none. This is an ASSERT because the next
        // check reads g_shown[0].
        ASSERT_EQ(g_shown.size(), c.modal ? 1u : 0u);
        if (c.modal) {
            EXPECT_NE(g_shown[0].find(u"not available yet"), std::u16string::npos);
        }
    }
    EXPECT_EQ(m_factory.GetController(kGTDialogIdCount), nullptr);
    EXPECT_EQ(m_factory.GetController(-1), nullptr);
    EXPECT_EQ(qn::test::MakeNullDialogController(kGTDialogIdCount), nullptr);
}

TEST_F(DialogFactory, NullControllersCancelTheQuestionsTheyAreAsked)
{
    auto* settings = m_factory.Get<IGTSettingsDlgController>(GTDlgSettings);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->ShowPage(0), 0);
    auto* select = m_factory.Get<IGTSelectProjectDlgController>(GTDlgSelectProject);
    ASSERT_NE(select, nullptr);
    // Even with data set, the dialog must end as not accepted and without a project.
    select->SetData({}, true);
    EXPECT_EQ(select->ShowModal(), 0);
    EXPECT_FALSE(select->IsAccepted());
    EXPECT_EQ(select->GetProject(), nullptr);
    auto* task = m_factory.Get<IGTTaskInfoDlgController>(GTDlgTaskInfo);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetEventListener(), nullptr);
    EXPECT_EQ(task->ShowPage(2), 0);
}

TEST(DialogFactoryOwnership, RegisterReplacesResetAllAndDestructionGoInIdOrder)
{
    std::vector<std::string> log;
    {
        CNBDialogFactory factory;
        // Registered out of order, so the id order expected from ResetAll and the destructor
        // cannot be mistaken for the order of registration. Registering already asks a controller
        // for its data.
        for (int id : {13, 3, 15, 0})
            factory.Register(id, std::make_unique<LoggingController>(id, log));
        EXPECT_EQ(log, (std::vector<std::string>{"data 13", "data 3", "data 15", "data 0"}));
        log.clear();
        // The new controller sits in slot 3 but logs as 30, which tells it from the old one. The
        // log shows the old one deleted before the new one's data is made.
        factory.Register(3, std::make_unique<LoggingController>(30, log));
        EXPECT_EQ(log, (std::vector<std::string>{"delete 3", "data 30"}));
        log.clear();
        factory.ResetAll();
        EXPECT_EQ(log, (std::vector<std::string>{"reset 0", "reset 30", "reset 13", "reset 15"}));
        log.clear();
        // Registering null empties the slot and deletes the controller in it, which is why 15 is
        // missing from the final log.
        EXPECT_EQ(factory.Register(15, nullptr), nullptr);
        EXPECT_EQ(factory.GetController(15), nullptr);
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"delete 0", "delete 30", "delete 13"}));
}

} // namespace
