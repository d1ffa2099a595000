// The modal dialog view base through its window, the test script's own guarantee (no modal
// dialog or box runs unscripted), and the registration of the program's dialogs.
#include "appdata/GTApplicationData.h"
#include "appdata/GTDialogControllers.h"
#include "appdata/NBDialogController.h"
#include "appdata/NBDialogData.h"
#include "appdata/NBDialogFactory.h"
#include "dialogs/common/GTDialog.h"
#include "dialogs/common/GTDialogRegistration.h"
#include "tests/dialogs/DialogScript.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

using Log = std::vector<std::string>;

struct NameData : CNBDlgData {
    CValueStateT<std::u16string, 0> name{this};
};

class NameController : public CNBDialogController {
public:
    Log log;
    std::unique_ptr<CNBDlgData> CreateData() override { return std::make_unique<NameData>(); }
    void Apply() override { log.push_back("apply " + QString::fromStdU16String(Data().name.Get()).toStdString()); }
    NameData& Data() { return *static_cast<NameData*>(GetDlgData()); }
};

// One name that must not be empty.
class NameDialog : public CGTDialog {
public:
    using CGTDialog::CGTDialog;
    Log log;
    QLineEdit* Edit() const { return m_edit; }

    bool SaveData() override
    {
        auto* data = GetController() ? dynamic_cast<NameData*>(GetController()->GetDlgData()) : nullptr;
        if (!data)
            return false;
        data->name.Set(m_edit->text().toStdU16String());
        return true;
    }
    void EnableControls(bool) override {}
    void FillControls(CNBDlgData* data) override
    {
        log.push_back(m_edit ? "fill" : "fill without window");
        if (auto* names = dynamic_cast<NameData*>(data); names && m_edit)
            m_edit->setText(QString::fromStdU16String(names->name.Get()));
    }

protected:
    void OnInitDialog(CGTDialogWindow& window, QBoxLayout& content) override
    {
        m_edit = new QLineEdit(&window);
        content.addWidget(m_edit);
    }
    bool CheckControls() override
    {
        if (!m_edit->text().isEmpty())
            return true;
        ShowMessageBox(u"Enter a name.", u"Sample", 0x300);
        return false;
    }

private:
    QPointer<QLineEdit> m_edit;
};

TEST(DialogView, EachResultKindAnswersByHowTheDialogEnded)
{
    enum Ending { Ok, CancelButton, Escape };
    struct Case {
        const char* name;
        EGTModalResultKind kind;
        Ending ending;
        int answer;
        Log fills;
    };
    const Log filled{"fill"};
    const Log filledTwice{"fill without window", "fill"};
    const Case cases[] = {
        {"platform result, OK", EGTModalResultKind::PlatformResult, Ok, GTIdOk, filled},
        {"platform result, Cancel", EGTModalResultKind::PlatformResult, CancelButton, GTIdCancel, filled},
        {"platform result, Escape", EGTModalResultKind::PlatformResult, Escape, GTIdCancel, filled},
        {"accepted flag, OK", EGTModalResultKind::AcceptedFlag, Ok, 1, filled},
        {"accepted flag, Cancel", EGTModalResultKind::AcceptedFlag, CancelButton, 0, filled},
        {"accepted flag, Escape", EGTModalResultKind::AcceptedFlag, Escape, 0, filled},
        {"fill first, OK", EGTModalResultKind::FillThenPlatformResult, Ok, GTIdOk, filledTwice},
        {"fill first, Cancel", EGTModalResultKind::FillThenPlatformResult, CancelButton, GTIdCancel, filledTwice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogScript script;
        NameController controller;
        NameDialog view(QStringLiteral("Name"), c.kind);
        controller.ResetData();
        controller.AttachDialog(&view);
        controller.Data().name.Fill(u"Old");
        script.Then([&](QDialog& d) {
            EXPECT_EQ(view.Edit()->text(), QStringLiteral("Old"));
            view.Edit()->setText(QStringLiteral("New"));
            switch (c.ending) {
            case Ok: Click(d, QStringLiteral("OK")); break;
            case CancelButton: Click(d, QStringLiteral("Cancel")); break;
            case Escape: PressKey(*view.Edit(), Qt::Key_Escape); break;
            }
        });
        EXPECT_EQ(controller.ShowModal(), c.answer);
        EXPECT_EQ(view.log, c.fills);
        EXPECT_EQ(controller.log, c.ending == Ok ? Log{"apply New"} : Log{});
        EXPECT_EQ(controller.Data().GetState(0), c.ending == Ok ? ValueStateModified : ValueStateUnchanged);
        EXPECT_EQ(view.GetWindow(), nullptr);
    }
}

TEST(DialogView, RefusedValueKeepsTheDialogOpenWithNothingSaved)
{
    DialogScript script;
    NameController controller;
    NameDialog view(QStringLiteral("Name"), EGTModalResultKind::PlatformResult);
    controller.ResetData();
    controller.AttachDialog(&view);
    script.AnswerBox(QMessageBox::Ok);
    script.Then([&](QDialog& d) {
        PressKey(*view.Edit(), Qt::Key_Return); // Enter is OK
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(controller.log.empty());
        EXPECT_EQ(controller.Data().GetState(0), ValueStateUnchanged);
        view.Edit()->setText(QStringLiteral("Named"));
        PressKey(*view.Edit(), Qt::Key_Return);
    });
    EXPECT_EQ(controller.ShowModal(), GTIdOk);
    EXPECT_EQ(script.Boxes(), std::vector<QString>{QStringLiteral("Enter a name.")});
    EXPECT_EQ(controller.log, Log{"apply Named"});
}

TEST(DialogScriptGuard, UnscriptedModalDialogOrBoxFailsAtOnce)
{
    NameController controller;
    NameDialog view(QStringLiteral("Stray"), EGTModalResultKind::AcceptedFlag);
    controller.ResetData();
    controller.AttachDialog(&view);
    int answer = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            DialogScript script;
            answer = controller.ShowModal();
        },
        "unexpected modal dialog \"Stray\"");
    EXPECT_EQ(answer, 0); // cancelled, never accepted
    EXPECT_TRUE(controller.log.empty());

    int boxAnswer = -1;
    EXPECT_NONFATAL_FAILURE(
        {
            DialogScript script;
            boxAnswer = ShowMessageBox(u"Stray box", u"Sample", 0x002);
        },
        "unexpected message box \"Stray box\"");
    EXPECT_EQ(boxAnswer, QN_ANSWER_OTHER);
}

TEST(DialogScriptGuard, NestedDialogTakesTheNextStepOverItsOpener)
{
    DialogScript script;
    NameController outer;
    NameController inner;
    NameDialog outerView(QStringLiteral("Outer"), EGTModalResultKind::PlatformResult);
    NameDialog innerView(QStringLiteral("Inner"), EGTModalResultKind::AcceptedFlag);
    for (auto [controller, view] : {std::pair{&outer, &outerView}, std::pair{&inner, &innerView}}) {
        controller->ResetData();
        controller->AttachDialog(view);
    }
    int innerAnswer = -1;
    script.Then([&](QDialog& d) {
        innerAnswer = inner.ShowModal();
        d.findChild<QLineEdit*>()->setText(QStringLiteral("Outer name"));
        Click(d, QStringLiteral("OK"));
    });
    script.Then([&](QDialog& d) {
        EXPECT_EQ(d.parentWidget(), outerView.GetWindow());
        d.findChild<QLineEdit*>()->setText(QStringLiteral("Inner name"));
        Click(d, QStringLiteral("OK"));
    });
    EXPECT_EQ(outer.ShowModal(), GTIdOk);
    EXPECT_EQ(innerAnswer, 1);
    EXPECT_EQ(inner.log, Log{"apply Inner name"});
    EXPECT_EQ(outer.log, Log{"apply Outer name"});
}

// A pane's view as its docking pane holds it.
class RecordingPane : public CNBDialog {
public:
    Log log;
    bool SaveData() override { return true; }
    void EnableControls(bool on) override { log.push_back(on ? "enable" : "disable"); }
    void FillControls(CNBDlgData*) override { log.push_back("fill"); }
};

// Registration: each maker's controller goes into the factory with its view, in the list's
// order; an id without a maker stays empty.
TEST(DialogRegistration, MakersRegisterInTheirOrderAndTheViewsGoWithTheirOwner)
{
    CNBDialogFactory factory;
    Log order;
    auto maker = [&order](int id, bool withView) {
        GTDialogMaker m;
        m.id = id;
        m.makeController = [&order, id] {
            order.push_back(std::to_string(id));
            return std::make_unique<NameController>();
        };
        if (withView)
            m.makeView = [] { return std::make_unique<NameDialog>(QStringLiteral("Name"), EGTModalResultKind::PlatformResult); };
        return m;
    };
    auto views = std::make_unique<CGTDialogViews>();
    RegisterDialogs(factory, *views,
                    {maker(GTDlgPageSetup, true), maker(GTDlgTaskPane, false), maker(GTDlgSettings, true),
                     maker(GTDlgGridColumnsCustomize, true), maker(GTDlgResourceAssignment, false)});
    EXPECT_EQ(order, (Log{"18", "3", "15", "0", "13"}));

    for (int id = 0; id < kGTDialogIdCount; ++id) {
        SCOPED_TRACE(id);
        const bool made = id == GTDlgPageSetup || id == GTDlgTaskPane || id == GTDlgSettings ||
                          id == GTDlgGridColumnsCustomize || id == GTDlgResourceAssignment;
        CNBDialogController* controller = factory.GetController(id);
        ASSERT_EQ(controller != nullptr, made);
        if (!made)
            continue;
        EXPECT_NE(dynamic_cast<NameController*>(controller), nullptr);
        ASSERT_NE(controller->GetDlgData(), nullptr);
        const bool hasView = id != GTDlgTaskPane && id != GTDlgResourceAssignment;
        EXPECT_EQ(controller->GetDialog() != nullptr, hasView);
        if (hasView) {
            EXPECT_EQ(controller->GetDialog()->GetController(), controller);
        }
    }

    // The views go before the factory deletes the controllers, and unbind as they go.
    views.reset();
    EXPECT_EQ(factory.GetController(GTDlgSettings)->GetDialog(), nullptr);
    EXPECT_EQ(factory.GetController(GTDlgSettings)->ShowModal(), 0);
}

// The program's list holds every dialog id once, and each pane's view is made for the
// controller it is handed.
TEST(DialogRegistration, TheProgramHasEveryDialogOnceAndPanesAttachToTheirController)
{
    CGTApplicationData application(false);
    SetApplicationData(&application);
    std::vector<int> ids;
    for (const GTDialogMaker& maker : GetProgramDialogMakers(application))
        ids.push_back(maker.id);
    std::sort(ids.begin(), ids.end());
    std::vector<int> all(kGTDialogIdCount);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(ids, all);

    for (int id : {GTDlgTaskPane, GTDlgNotePane, GTDlgProjectPane, GTDlgResourcePane, GTDlgResourceAssignment,
                   GTDlgLineFormat}) {
        SCOPED_TRACE(id);
        CGTDialogViews views;
        CNBDialogFactory factory;
        CNBDialogController* controller = factory.Register(id, MakeProgramDialog(id, application, views));
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->GetDialog(), nullptr);
        const std::unique_ptr<QWidget> pane(MakeDialogPane(id, controller));
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(dynamic_cast<CNBDialog*>(pane.get()), controller->GetDialog());
    }
    EXPECT_EQ(MakeDialogPane(GTDlgSettings, nullptr), nullptr);
    SetApplicationData(nullptr);
}

} // namespace
