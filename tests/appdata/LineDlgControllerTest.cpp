// The line format pane's controller without Qt, over style containers of its own: which
// attributes each kind of object shows and edits, the marks where a selection differs, the
// completion fields, what a write reaches, and a reset.
#include "appdata/GTBarStyle.h"
#include "appdata/GTLineDlgController.h"
#include "framework/QNStyle.h"
#include "kernel/QNVariant.h"
#include "model/GTDocument.h"
#include "tests/model/DocumentWorkspace.h"
#include "tests/support/TestApplicationSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace line_dlg_controller_test {

// A colour attribute reduced to its id and value. The style below tells it from a kind attribute
// by its C++ type, so it needs no class id.
class ColorAttrib : public IQNStyleAttribColor {
public:
    explicit ColorAttrib(std::int32_t id) : m_id(id) {}
    std::int32_t GetId() const override { return m_id; }
    const ClassID* GetAttribClass() const override { return nullptr; }
    void AssignValue(const IQNStyleAttrib& other) override
    {
        // Only another ColorAttrib is copied. An attribute of a different type leaves the value as
        // it was, and the id is never taken over.
        if (auto* color = dynamic_cast<const ColorAttrib*>(&other))
            m_value = color->m_value;
    }
    void Set(const TM_COLOR& value) override { m_value = value; }
    const TM_COLOR& Get() const override { return m_value; }

private:
    std::int32_t m_id;
    // Zero-initialised, so an attribute that was never set still reads as a defined value.
    TM_COLOR m_value{};
};

// The counterpart for fill kinds, holding a variant. All setters write the same m_value, so the
// last call decides both the value and its type. The tests set integers and read them back with
// ToInt.
class KindAttrib : public IQNStyleAttribVariant {
public:
    explicit KindAttrib(std::int32_t id) : m_id(id) {}
    std::int32_t GetId() const override { return m_id; }
    const ClassID* GetAttribClass() const override { return nullptr; }
    void AssignValue(const IQNStyleAttrib& other) override
    {
        if (auto* kind = dynamic_cast<const KindAttrib*>(&other))
            m_value = kind->m_value;
    }
    void SetValue(const CQNVariant& value) override { m_value = value; }
    void SetFloat(float value) override { m_value.SetFloat(value); }
    void SetInt(std::int32_t value) override { m_value.SetInt(value); }
    void SetChar(char value) override { m_value.SetChar(value); }
    void SetBool(bool value) override { m_value.SetBool(value); }
    void SetUInt(std::uint32_t value) override { m_value.SetUInt(value); }
    void SetDouble(double value) override { m_value.SetDouble(value); }
    void SetString(const std::u16string& value) override { m_value.SetString(value); }
    const CQNVariant& GetValue() const override { return m_value; }

private:
    std::int32_t m_id;
    CQNVariant m_value;
};

// A style chain as the chart's styles keep it: own attributes, else the parent's; a created
// own attribute takes the class its ancestor holds.
class Style : public IQNStyle {
public:
    void SetName(const std::u16string&) override {}
    std::u16string GetName() const override { return {}; }
    IQNStyle* GetParent() const override { return m_parent; }
    // Stores the pointer without owning it, so the parent has to outlive this style. There is no
    // check for a cycle, and a style placed below itself would make GetAttrib recurse without end.
    bool SetParent(IQNStyle* parent) override
    {
        m_parent = parent;
        return true;
    }
    // Makes nothing here. In this class an own attribute comes into being through GetAttrib with
    // create set, or through the Color and Kind helpers.
    IQNStyleAttrib* CreateAttrib(std::int32_t, const ClassID*) override { return nullptr; }
    void RemoveAttrib(std::int32_t id) override { m_attribs.erase(id); }
    void RemoveAll() override { m_attribs.clear(); }
    // Looks in the style's own attributes first and then up the chain of parents. An own attribute
    // is returned whatever the flags say. Otherwise ownOnly hides an inherited one, and create
    // turns it into an own copy.
    IQNStyleAttrib* GetAttrib(std::int32_t id, bool ownOnly = false, bool create = false) override
    {
        if (auto it = m_attribs.find(id); it != m_attribs.end())
            return it->second.get();
        // The parent is asked with the default flags, so a lookup never creates anything in an
        // ancestor. Only the style that was called gets a new attribute.
        IQNStyleAttrib* inherited = m_parent ? m_parent->GetAttrib(id) : nullptr;
        // With create set but nothing to inherit, the answer is null, because no ancestor tells
        // which class to make. This is how the grid's styles refuse a completion attribute that
        // the chart's styles would accept.
        if (!create || !inherited)
            return ownOnly ? nullptr : inherited;
        std::unique_ptr<IQNStyleAttrib> made;
        if (dynamic_cast<ColorAttrib*>(inherited))
            made = std::make_unique<ColorAttrib>(id);
        else
            made = std::make_unique<KindAttrib>(id);
        // The copy starts with the inherited value, so creating an own attribute changes nothing
        // visible until a caller writes to it.
        made->AssignValue(*inherited);
        return (m_attribs[id] = std::move(made)).get();
    }
    void CopyFrom(IQNStyle&) override {}
    void MergeFrom(IQNStyle&) override {}
    CTMPen& MakePen(CTMPen& pen, std::int32_t, std::int32_t, std::int32_t, bool) override { return pen; }
    CTMBrush& MakeBrush(CTMBrush& brush, std::int32_t, std::int32_t, std::int32_t, bool, const CQNRect*) override
    {
        return brush;
    }
    CTMFont& MakeFont(CTMFont& font, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return font; }
    void BroadcastStyleChange() override {}

    // Test helper that sets an own colour directly, whether or not a parent has the attribute. It
    // replaces the old object, so a pointer fetched earlier with GetAttrib for this id is no
    // longer valid.
    void Color(std::int32_t id, std::uint32_t packed)
    {
        auto attrib = std::make_unique<ColorAttrib>(id);
        attrib->Set(UnpackLineColor(packed));
        m_attribs[id] = std::move(attrib);
    }
    void Kind(std::int32_t id, int kind)
    {
        auto attrib = std::make_unique<KindAttrib>(id);
        attrib->SetInt(kind);
        m_attribs[id] = std::move(attrib);
    }
    bool HasOwn(std::int32_t id) const { return m_attribs.contains(id); }

private:
    IQNStyle* m_parent = nullptr;
    std::map<std::int32_t, std::unique_ptr<IQNStyleAttrib>> m_attribs;
};

// A grid row or a bar: the shared style until the first write makes an own one below it.
class Object : public IQNStyleContainer {
public:
    explicit Object(Style& shared) : m_shared(&shared) {}
    // Both branches need one common type, hence the cast. Reading through this method does not
    // create an own style.
    IQNStyle* GetContainerStyle() override { return m_own ? static_cast<IQNStyle*>(m_own.get()) : m_shared; }
    void SetContainerStyle(IQNStyle*) override {}
    IQNStyle* GetContainerOwnStyle() override
    {
        // Created once and linked to the shared style, so attributes not written here still come
        // from there. Merely calling this method creates the style, which is why tests that expect
        // none must not use it.
        if (!m_own) {
            m_own = std::make_unique<Style>();
            m_own->SetParent(m_shared);
        }
        return m_own.get();
    }
    // Looks without creating. Null means that nobody has asked for an own style so far.
    Style* Own() const { return m_own.get(); }

private:
    Style* m_shared;
    std::unique_ptr<Style> m_own;
};

// Adds the bar kind to the object. A plain Object lacks this interface and serves as a grid row in
// the tests.
class Bar : public Object, public IGTBarKind {
public:
    Bar(Style& shared, std::int32_t kind) : Object(shared), m_kind(kind) {}
    std::int32_t GetKind() const override { return m_kind; }

private:
    std::int32_t m_kind;
};

// Reads through the style in effect, so inherited colours count as well. A missing attribute gives
// 0xDEADBEEF, a value no test here uses as a colour, so it cannot pass for a real one.
std::uint32_t ColorOf(IQNStyleContainer& object, std::int32_t id)
{
    auto* attrib = dynamic_cast<IQNStyleAttribColor*>(object.GetContainerStyle()->GetAttrib(id));
    return attrib ? PackLineColor(attrib->Get()) : 0xDEADBEEF;
}

// Same lookup for fill kinds, with -1 for a missing attribute. The tests use only kinds from 0 up.
int KindOf(IQNStyleContainer& object, std::int32_t id)
{
    auto* attrib = dynamic_cast<IQNStyleAttribVariant*>(object.GetContainerStyle()->GetAttrib(id));
    return attrib ? attrib->GetValue().ToInt() : -1;
}

// The chart's shared style holds every bar attribute, the grid's no completion.
class LineDlgController : public ::testing::Test {
public:
    LineDlgController()
    {
        const std::int32_t colors[] = {QND_ATTR_TEXT_COLOR,     QND_ATTR_FILL_COLOR,      QND_ATTR_FILL_BACK_COLOR,
                                       NB_ATTR_SUMMARY_COLOR,   NB_ATTR_SUMMARY_COLOR2,   NB_ATTR_MILESTONE_COLOR,
                                       NB_ATTR_MILESTONE_COLOR2, NB_ATTR_PROGRESS_COLOR, NB_ATTR_PROGRESS_COLOR2};
        const std::int32_t kinds[] = {QND_ATTR_FILL_KIND, NB_ATTR_SUMMARY_FILL_KIND, NB_ATTR_MILESTONE_FILL_KIND,
                                      NB_ATTR_PROGRESS_FILL_KIND};
        // All chart colours start out equal and all chart kinds start as 1. A test that wants to
        // tell two attributes apart has to write different values first.
        for (std::int32_t id : colors)
            chart.Color(id, 0xFF808080u);
        for (std::int32_t id : kinds)
            chart.Kind(id, 1);
        // The grid gets text and fill attributes only. Leaving out the progress ids is what makes
        // its rows objects without a completion format.
        grid.Color(QND_ATTR_TEXT_COLOR, 0xFF000000u);
        grid.Color(QND_ATTR_FILL_COLOR, 0xFFFFFFFFu);
        grid.Color(QND_ATTR_FILL_BACK_COLOR, 0xFF000000u);
        grid.Kind(QND_ATTR_FILL_KIND, 0);
        // Done before any test body runs, because Data() dereferences what GetData returns without
        // checking it.
        controller.ResetData();
    }

    // Selects without a document. Tests that look at the modified mark call SetSelection
    // themselves.
    void Select(const std::vector<IQNStyleContainer*>& objects) { controller.SetSelection(nullptr, objects); }
    CGTLineDlgData& Data() { return *controller.GetData(); }

    // The two shared styles are declared before the bars and rows, which keep pointers to them,
    // and so are destroyed after them.
    Style chart;
    Style grid;
    Bar task{chart, IGTBarKind::kTask};
    Bar task2{chart, IGTBarKind::kTask};
    Bar summary{chart, IGTBarKind::kSummary};
    Bar milestone{chart, IGTBarKind::kMilestone};
    Object row{grid};
    Object row2{grid};
    // Declared last and so destroyed first, while the objects it may still have selected are
    // alive.
    CGTLineDlgController controller;
};

TEST_F(LineDlgController, EachKindOfObjectShowsAndEditsItsOwnFillAttributes)
{
    struct Case {
        const char* name;
        Object* object;
        std::int32_t color, back, kind;
    };
    const Case cases[] = {
        {"task bar", &task, QND_ATTR_FILL_COLOR, QND_ATTR_FILL_BACK_COLOR, QND_ATTR_FILL_KIND},
        {"summary bar", &summary, NB_ATTR_SUMMARY_COLOR, NB_ATTR_SUMMARY_COLOR2, NB_ATTR_SUMMARY_FILL_KIND},
        {"milestone", &milestone, NB_ATTR_MILESTONE_COLOR, NB_ATTR_MILESTONE_COLOR2, NB_ATTR_MILESTONE_FILL_KIND},
        {"grid row", &row, QND_ATTR_FILL_COLOR, QND_ATTR_FILL_BACK_COLOR, QND_ATTR_FILL_KIND},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(controller.GetFillColorAttrib(test.object), test.color);
        EXPECT_EQ(controller.GetFillBackAttrib(test.object), test.back);
        EXPECT_EQ(controller.GetFillKindAttrib(test.object), test.kind);
        // The cast holds because an Object's own style is always made as a Style. Writing to the
        // own style keeps each case apart from the others, although three of them share the
        // chart's style.
        Style& own = *static_cast<Style*>(test.object->GetContainerOwnStyle());
        // The three values differ from each other and from the shared defaults. A field loaded
        // from the wrong attribute, for instance a summary bar read through the plain fill ids,
        // would show 0xFF808080 or kind 1.
        own.Color(test.color, 0xFF1E140Au);
        own.Color(test.back, 0xFF3C3228u);
        own.Kind(test.kind, 17);

        Select({test.object});
        EXPECT_TRUE(Data().IsValid());
        EXPECT_EQ(Data().fillColor.Get(), 0xFF1E140Au);
        EXPECT_EQ(Data().fillBackColor.Get(), 0xFF3C3228u);
        EXPECT_EQ(Data().fillKind.Get(), 17);

        // Setting a field writes to the selected object at once, with no separate apply step, so
        // the attribute can be read back on the next line.
        Data().fillKind.Set(33);
        EXPECT_EQ(KindOf(*test.object, test.kind), 33);
        Data().fillColor.Set(0xFF0000FFu);
        EXPECT_EQ(ColorOf(*test.object, test.color), 0xFF0000FFu);
    }
}

TEST_F(LineDlgController, FieldsWhereTheSelectionDiffersAreMarked)
{
    // The second bar differs in text colour and fill kind only. Its fill colour still comes from
    // the shared style, so that field has to stay unmarked.
    static_cast<Style*>(task2.GetContainerOwnStyle())->Color(QND_ATTR_TEXT_COLOR, 0xFF0000C8u);
    static_cast<Style*>(task2.GetContainerOwnStyle())->Kind(QND_ATTR_FILL_KIND, 5);
    Select({&task, &task2});
    // Colour and kind behave differently when the selection disagrees. The text colour falls back
    // to 0, while the kind keeps the 1 of the first bar. Both are marked, so the mark and not the
    // value tells that they differ.
    EXPECT_EQ(Data().textColor.Get(), 0u) << "differing text colours show black";
    EXPECT_EQ(Data().GetState(CGTLineDlgData::TextColor), ValueStateSelectionDiffers);
    EXPECT_EQ(Data().GetState(CGTLineDlgData::FillKind), ValueStateSelectionDiffers);
    EXPECT_EQ(Data().fillKind.Get(), 1) << "the first object's value stays";
    EXPECT_EQ(Data().GetState(CGTLineDlgData::FillColor), ValueStateUnchanged);
    EXPECT_EQ(Data().fillColor.Get(), 0xFF808080u);

    // A selection that agrees clears the marks.
    Select({&task2});
    EXPECT_EQ(Data().GetState(CGTLineDlgData::TextColor), ValueStateUnchanged);
    EXPECT_EQ(Data().textColor.Get(), 0xFF0000C8u);
}

TEST_F(LineDlgController, TheCompletionFormatComesFromTheFirstObjectThatHasOne)
{
    static_cast<Style*>(task.GetContainerOwnStyle())->Kind(NB_ATTR_PROGRESS_FILL_KIND, 9);
    // The row comes first on purpose. It has no progress attributes, so the fields have to be
    // filled from the bar behind it: the colour 0xFF808080 from the shared style and the kind 9
    // from the bar's own.
    Select({&row, &task});
    EXPECT_TRUE(Data().HasCompletion());
    EXPECT_EQ(Data().completeColor.Get(), 0xFF808080u);
    EXPECT_EQ(Data().completeKind.Get(), 9);

    Select({&row, &row2});
    EXPECT_FALSE(Data().HasCompletion()) << "grid rows have no completion format";
    EXPECT_EQ(Data().completeKind.Get(), 9) << "the fields keep their values";

    // A completion write reaches only the objects that have the attribute: the row gets no
    // own style for it.
    Select({&row, &task});
    Data().completeKind.Set(12);
    EXPECT_EQ(KindOf(task, NB_ATTR_PROGRESS_FILL_KIND), 12);
    // Own() is used because GetContainerOwnStyle would create the very style whose absence is
    // checked. The controller must find out that the attribute is missing before it asks for an
    // own style.
    EXPECT_EQ(row.Own(), nullptr);
}

TEST_F(LineDlgController, AWriteReachesEveryObjectOfTheSelectionAndMarksTheDocument)
{
    qn::test::TestApplicationSettings settings;
    DocumentWorkspace w(settings);
    // Cleared first, so that the flag seen at the end can only come from the write.
    w.doc->SetModified(false);
    controller.SetSelection(w.doc.get(), {&task, &summary, &row});
    // One write, but each object takes it under its own id: the summary bar under the summary fill
    // kind, the task bar and the row under the plain one.
    Data().fillKind.Set(4);
    EXPECT_EQ(KindOf(task, QND_ATTR_FILL_KIND), 4);
    EXPECT_EQ(KindOf(summary, NB_ATTR_SUMMARY_FILL_KIND), 4);
    EXPECT_EQ(KindOf(row, QND_ATTR_FILL_KIND), 4);
    // The second bar has no own style and reads the chart's. Were the write to land in the shared
    // style, this would be 4.
    EXPECT_EQ(KindOf(task2, QND_ATTR_FILL_KIND), 1) << "the shared style is left alone";
    EXPECT_TRUE(w.doc->IsModified());
}

TEST_F(LineDlgController, AResetForgetsTheObjectsAndAnEmptySelectionInvalidates)
{
    Select({&task, &task2});
    controller.InvalidateData();
    EXPECT_TRUE(controller.GetSelection().empty());
    EXPECT_FALSE(Data().IsValid());
    Data().fillKind.Set(20);
    // Also shows that selecting and loading the bar created no own style, since an own style is
    // never taken away again.
    EXPECT_EQ(task.Own(), nullptr) << "nothing is written for a reset pane";

    Select({&task});
    EXPECT_TRUE(Data().IsValid());
    // An empty selection goes through the normal call and still has to end in the invalid state,
    // with the completion flag cleared too.
    Select({});
    EXPECT_FALSE(Data().IsValid());
    EXPECT_FALSE(Data().HasCompletion());
}

} // namespace line_dlg_controller_test
