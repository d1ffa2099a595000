// Value states, the controller's slots and how a view shows its controller's data, without
// widgets: a recording view stands in for the dialog window.
#include "appdata/NBDialog.h"
#include "appdata/NBDialogController.h"
#include "appdata/NBDialogData.h"
#include "appdata/NBDialogFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct RecordingListener : CValueStateListener {
    std::vector<int> ids;
    // Checks that the id passed along is the state's own, then keeps it, so ids gives both the
    // number and the order of the reports.
    void OnValueChanged(CBaseValueState* state, int id) override
    {
        EXPECT_EQ(state->GetId(), id);
        ids.push_back(id);
    }
};

// Each state is given this, which registers it with the data object under the id in its template
// arguments; the object then answers for it by number.
struct SampleData : CNBDlgData {
    CValueStateT<int, 0> count{this};
    CValueStateT<std::u16string, 1> name{this};
    CValueStateT<double, 2> hours{this};
};

TEST(ValueState, SetReportsOnlyRealChangesAndTracksTheFilledValue)
{
    SampleData data;
    RecordingListener listener;
    data.SetListener(&listener);
    listener.SetActive(true);
    data.count.Fill(5);

    // calls is the running total of reports since the start, not the count for one step.
    struct Step {
        const char* what;
        int value;
        bool active;
        int code;
        size_t calls;
    };
    // With 5 filled in, setting 7 gives code 1 and the first report, and setting 5 again gives
    // code 0 and the second. While the listener is inactive, 9 still changes the code to 1 but the
    // total stays at 2. So a report follows a change of value, and the code follows the comparison
    // with the filled value.
    const Step steps[] = {
        {"the current value again touches nothing", 5, true, 0, 0},
        {"another value is modified and told once", 7, true, 1, 1},
        {"the same other value again is not told", 7, true, 1, 1},
        {"back to the filled value is unchanged and told", 5, true, 0, 2},
        {"an inactive listener hears nothing", 9, false, 1, 2},
        {"the filled value while inactive", 5, false, 0, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        listener.SetActive(step.active);
        data.count.Set(step.value);
        EXPECT_EQ(data.count.Get(), step.value);
        EXPECT_EQ(data.count.GetState(), step.code);
        EXPECT_EQ(data.GetState(0), step.code);
        EXPECT_EQ(listener.ids.size(), step.calls);
    }
    // Set leaves the filled value alone; without that, going back to 5 could not count as
    // unchanged.
    EXPECT_EQ(data.count.GetFilled(), 5);
}

TEST(ValueState, FillResetsTheCodeAndIsNeverReported)
{
    SampleData data;
    RecordingListener listener;
    data.SetListener(&listener);
    listener.SetActive(true);
    data.name.Fill(u"Design");
    data.name.Set(u"Build");
    ASSERT_EQ(data.GetState(1), ValueStateModified);
    // The value is Build already, but filling it in makes it the new reference, so the code drops
    // from modified to unchanged.
    data.name.Fill(u"Build");
    EXPECT_EQ(data.GetState(1), ValueStateUnchanged);
    EXPECT_EQ(data.name.Get(), u"Build");
    // The single entry comes from Set; the two Fill calls left no trace although the listener was
    // active.
    EXPECT_EQ(listener.ids, std::vector<int>{1});
}

TEST(ValueState, ManagerAnswersByIdAndIgnoresUnknownIds)
{
    SampleData data;
    EXPECT_EQ(data.GetState(99), ValueStateUnknownId);
    EXPECT_EQ(data.GetState(-1), ValueStateUnknownId);
    data.SetState(2, ValueStateSelectionDiffers);
    EXPECT_EQ(data.hours.GetState(), ValueStateSelectionDiffers);
    data.SetState(99, ValueStateModified); // no such state: nothing happens
    EXPECT_EQ(data.GetState(0), ValueStateUnchanged);
    EXPECT_EQ(data.GetState(1), ValueStateUnchanged);
    EXPECT_EQ(data.GetState(2), ValueStateSelectionDiffers);
    // A data object starts out invalid until SetValid(true) is called on it.
    EXPECT_FALSE(data.IsValid());
}

// A data object that holds another one: the states declared after the inner object still
// belong to the outer one, which a "last manager built" link would get wrong.
struct OuterData : CNBDlgData {
    SampleData inner;
    CValueStateT<int, 7> level{this};
};

// Id 7 exists in the outer object alone and id 0 in the inner one alone, so a state registered
// with the wrong object shows up as an unknown id and as a report to the wrong listener.
TEST(ValueState, EachStateRegistersWithItsOwnDataObject)
{
    OuterData outer;
    RecordingListener outerListener;
    RecordingListener innerListener;
    outer.SetListener(&outerListener);
    outer.inner.SetListener(&innerListener);
    outerListener.SetActive(true);
    innerListener.SetActive(true);

    outer.level.Set(3);
    outer.inner.count.Set(4);
    EXPECT_EQ(outer.GetState(7), ValueStateModified);
    EXPECT_EQ(outer.inner.GetState(7), ValueStateUnknownId);
    EXPECT_EQ(outer.inner.GetState(0), ValueStateModified);
    EXPECT_EQ(outer.GetState(0), ValueStateUnknownId);
    EXPECT_EQ(outerListener.ids, std::vector<int>{7});
    EXPECT_EQ(innerListener.ids, std::vector<int>{0});

    // A data object made after another one died registers its states with itself only.
    auto first = std::make_unique<SampleData>();
    first.reset();
    SampleData second;
    second.count.Set(1);
    EXPECT_EQ(second.GetState(0), ValueStateModified);

    // A state without data is nobody's and reports to no one.
    CValueStateT<int, 4> loose{nullptr};
    loose.Set(2);
    EXPECT_EQ(loose.GetState(), ValueStateModified);
    EXPECT_EQ(loose.GetManager(), nullptr);
    EXPECT_EQ(second.GetState(4), ValueStateUnknownId);
}

// --- controller and view ---

int g_liveData = 0;

// Counts the objects alive, so tests can tell whether a controller replaced, kept or deleted its
// data.
struct CountedData : CNBDlgData {
    CountedData() { ++g_liveData; }
    ~CountedData() override { --g_liveData; }
    CValueStateT<int, 0> value{this};
};

// Plays both roles, controller and listener to its own data, so each object made by CreateData
// reports back to it.
class SampleController : public CNBDialogController, public CValueStateListener {
public:
    // Has to be set to false before Register, which asks for the data at once.
    bool makesData = true;
    int applied = 0;
    std::unique_ptr<CNBDlgData> CreateData() override
    {
        if (!makesData)
            return nullptr;
        auto data = std::make_unique<CountedData>();
        data->SetListener(this);
        return data;
    }
    void Apply() override { ++applied; }
    // Fills the data the way every controller does: quiet while writing.
    void Fill(int value)
    {
        SetActive(false);
        // Needs a data object made by CreateData: the cast assumes CountedData, and the pointer is
        // used without a null check.
        static_cast<CountedData*>(GetDlgData())->value.Fill(value);
        // Valid is what lets a view enable and fill its controls; a data object left without it is
        // shown as disabled.
        GetDlgData()->SetValid(true);
        SetActive(true);
    }
};

class RecordingView : public CNBDialog {
public:
    std::vector<std::string> log;
    CNBDlgData* filledWith = nullptr;
    int modalResult = 0;
    bool SaveData() override { return GetController() && GetController()->GetDlgData(); }
    int DoModal() override
    {
        log.push_back("modal");
        return modalResult;
    }
    void EnableControls(bool on) override { log.push_back(on ? "enable" : "disable"); }
    // Logs -1 for null data, and the number of data objects alive at this moment, which reveals an
    // object made just for the fill.
    void FillControls(CNBDlgData* data) override
    {
        filledWith = data;
        log.push_back("fill " + std::to_string(data ? static_cast<CountedData*>(data)->value.Get() : -1) +
                      " live " + std::to_string(g_liveData));
    }
};

using Log = std::vector<std::string>;

TEST(DialogController, SlotsWorkWithAndWithoutAView)
{
    SampleController controller;
    EXPECT_EQ(controller.GetDlgData(), nullptr);
    EXPECT_EQ(controller.ShowModal(), 0);
    controller.RefreshDialog(); // no view: nothing to do

    CNBDlgData* data = controller.ResetData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(controller.GetDlgData(), data);
    EXPECT_EQ(data->GetListener(), &controller);

    RecordingView view;
    EXPECT_EQ(controller.AttachDialog(&view), &view);
    EXPECT_EQ(view.GetController(), &controller);
    EXPECT_EQ(controller.GetDialog(), &view);
    view.modalResult = 2;
    EXPECT_EQ(controller.ShowModal(), 2);
    controller.Fill(8);
    controller.RefreshDialog();
    // RefreshDialog enables the controls before it fills them; the modal entry comes from the
    // ShowModal call made once the view was attached.
    EXPECT_EQ(view.log, (Log{"modal", "enable", "fill 8 live 1"}));
}

TEST(DialogController, ViewShowsValidDataAndDisablesOtherwise)
{
    RecordingView unbound;
    // Without a controller the view reports failure and leaves its controls alone.
    EXPECT_FALSE(unbound.UpdateFromController());
    EXPECT_TRUE(unbound.log.empty());

    SampleController controller;
    RecordingView view;
    controller.AttachDialog(&view);
    controller.ResetData();
    // The fresh data is not valid yet: the update succeeds, but disables the controls and skips
    // the fill.
    EXPECT_TRUE(view.UpdateFromController());
    EXPECT_EQ(view.log, (Log{"disable"}));

    controller.Fill(3);
    view.log.clear();
    EXPECT_TRUE(view.UpdateFromController());
    EXPECT_EQ(view.log, (Log{"enable", "fill 3 live 1"}));
    EXPECT_EQ(view.filledWith, controller.GetDlgData());
}

TEST(DialogController, ViewWithoutDataShowsAFreshObjectThenDisables)
{
    SampleController controller;
    RecordingView view;
    controller.AttachDialog(&view);
    ASSERT_EQ(controller.GetDlgData(), nullptr);
    EXPECT_FALSE(view.UpdateFromController());
    // The controls got the values of a data object that existed only for the fill.
    EXPECT_EQ(view.log, (Log{"fill 0 live 1", "disable"}));
    // The temporary object is gone again and was not handed to the controller.
    EXPECT_EQ(g_liveData, 0);
    EXPECT_EQ(controller.GetDlgData(), nullptr);
}

TEST(DialogController, ResetAllDisablesEveryShownPane)
{
    CNBDialogFactory factory;
    RecordingView taskPane;
    RecordingView notePane;
    auto* task = static_cast<SampleController*>(factory.Register(3, std::make_unique<SampleController>()));
    auto* note = static_cast<SampleController*>(factory.Register(4, std::make_unique<SampleController>()));
    auto* hidden = static_cast<SampleController*>(factory.Register(5, std::make_unique<SampleController>()));
    // This one has no data and gets the lowest id, so it comes first in ResetAll's id order and
    // must not keep the others from being reset.
    auto withoutData = std::make_unique<SampleController>();
    withoutData->makesData = false;
    factory.Register(2, std::move(withoutData));
    task->AttachDialog(&taskPane);
    note->AttachDialog(&notePane);
    task->Fill(1);
    note->Fill(2);
    hidden->Fill(3);

    factory.ResetAll();
    for (SampleController* c : {task, note, hidden})
        EXPECT_FALSE(c->GetDlgData()->IsValid());
    EXPECT_EQ(taskPane.log, (Log{"disable"}));
    EXPECT_EQ(notePane.log, (Log{"disable"}));
    EXPECT_TRUE(taskPane.UpdateFromController());

    // A refresh shows what each controller holds now.
    note->Fill(6);
    taskPane.log.clear();
    notePane.log.clear();
    factory.RefreshAll();
    EXPECT_EQ(taskPane.log, (Log{"disable"}));
    // Three objects are alive: one each for task, note and hidden, and none for the controller
    // without data. The task controller was not filled again after the reset, so its pane is still
    // disabled.
    EXPECT_EQ(notePane.log, (Log{"enable", "fill 6 live 3"}));
}

TEST(DialogController, WhicheverHalfGoesFirstUnbindsTheOther)
{
    CNBDialogFactory factory;
    auto* pane = factory.Register(3, std::make_unique<SampleController>());
    {
        RecordingView view;
        pane->AttachDialog(&view);
    }
    // The pane view died with its docking pane: the factory must not reach it.
    EXPECT_EQ(pane->GetDialog(), nullptr);
    // Both calls walk over a controller whose view is gone, so the link must have been cleared
    // when the view was destroyed.
    factory.ResetAll();
    factory.RefreshAll();
    EXPECT_EQ(pane->ShowModal(), 0);

    RecordingView view;
    factory.Register(3, std::make_unique<SampleController>())->AttachDialog(&view);
    factory.Register(3, std::make_unique<SampleController>()); // replaces the bound one
    // The replaced controller cleared the link as it went, so the view falls back to being
    // unbound.
    EXPECT_EQ(view.GetController(), nullptr);
    EXPECT_FALSE(view.UpdateFromController());

    // Binding another view lets go of the first.
    RecordingView first;
    RecordingView second;
    SampleController controller;
    controller.AttachDialog(&first);
    controller.AttachDialog(&second);
    EXPECT_EQ(first.GetController(), nullptr);
    EXPECT_EQ(second.GetController(), &controller);
}

TEST(DialogController, DestroyingTheControllerDeletesItsData)
{
    {
        SampleController controller;
        controller.ResetData();
        controller.ResetData(); // the first data object goes with the second reset
        EXPECT_EQ(g_liveData, 1);
    }
    EXPECT_EQ(g_liveData, 0);
}

} // namespace
