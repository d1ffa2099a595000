/*
 * Shows the formatting shared by a set of selected objects and writes an edited field back to
 * them. SetSelection stores the borrowed objects and has FillFromSelection turn their styles into
 * field values, difference marks and a completion flag. OnValueChanged goes the other way, turning
 * a field id into an attribute id for each object and writing within a StyleUndoStep. Both
 * directions choose fill attributes through AttribOf's three getters, so a summary bar and a plain
 * bar can share one field while storing it under different attributes.
 */
#include "appdata/GTLineDlgController.h"

#include "appdata/GTBarStyle.h"
#include "appdata/GTTexts.h"
#include "appdata/NBDialog.h"
#include "framework/QNStyle.h"
#include "kernel/QNStateUndoManager.h"
#include "model/GTDocument.h"

#include <optional>
#include <string>

namespace {

// One update of the document's state undo manager, named for the undo list; none without a
// document (the write then joins whatever update is open).
class StyleUndoStep {
public:
    // The name is a member declared before the two pointers, so it is built before BeginUpdate
    // takes its buffer and lives until the step ends.
    explicit StyleUndoStep(CGTDocument* document)
        : m_undo(document ? document->GetStateUndoManager() : nullptr), m_document(document)
    {
        if (m_undo)
            m_undo->BeginUpdate(m_name.c_str());
    }
    ~StyleUndoStep()
    {
        // The update closes before the document is marked modified. Marking depends on the
        // document alone, so it also happens where there is no undo manager.
        if (m_undo)
            m_undo->EndUpdate();
        if (m_document)
            m_document->SetModified(true);
    }
    // A copy would run the destructor twice and so end one update two times.
    StyleUndoStep(const StyleUndoStep&) = delete;
    StyleUndoStep& operator=(const StyleUndoStep&) = delete;

private:
    std::u16string m_name = GTText::UndoTransSltylesName.Text();
    CQNStateUndoManager* m_undo;
    CGTDocument* m_document;
};

// Empty when there is no style, no such attribute, or an attribute that is not a colour. Callers
// keep that apart from a real colour.
std::optional<std::uint32_t> ReadColor(IQNStyle* style, std::int32_t id)
{
    auto* color = style ? dynamic_cast<IQNStyleAttribColor*>(style->GetAttrib(id)) : nullptr;
    if (!color)
        return std::nullopt;
    return PackLineColor(color->Get());
}

std::optional<int> ReadKind(IQNStyle* style, std::int32_t id)
{
    auto* variant = style ? dynamic_cast<IQNStyleAttribVariant*>(style->GetAttrib(id)) : nullptr;
    if (!variant)
        return std::nullopt;
    return variant->GetValue().ToInt();
}

// The completion colour alone decides. The second colour and the fill kind are not looked at.
bool HasCompletion(IQNStyle* style)
{
    return style && style->GetAttrib(NB_ATTR_PROGRESS_COLOR);
}

// The cast of a null object gives null, so -1 covers both a missing object and one that has no bar
// kind.
std::int32_t BarKind(IQNStyleContainer* object)
{
    auto* bar = dynamic_cast<const IGTBarKind*>(object);
    return bar ? bar->GetKind() : -1;
}

// A value that an object's style chain lacks keeps the field as a fresh pane shows it.
template <class T, int Id>
void FillOr(CValueStateT<T, Id>& state, const std::optional<T>& value, const T& fallback)
{
    state.Fill(value ? *value : fallback);
}

// Two empty values count as equal, an empty and a present one as different. The mark is only ever
// set here, so a later object that matches the first does not take it away.
template <class T, int Id>
void MarkIfDiffers(CValueStateT<T, Id>& state, const std::optional<T>& first, const std::optional<T>& other)
{
    if (first != other)
        state.SetState(ValueStateSelectionDiffers);
}

} // namespace

std::unique_ptr<CNBDlgData> CGTLineDlgController::CreateData()
{
    auto data = std::make_unique<CGTLineDlgData>();
    data->SetListener(this);
    return data;
}

void CGTLineDlgController::InvalidateData()
{
    // A reset follows undo and deactivation, after which the objects may be gone.
    m_selection.clear();
    m_document = nullptr;
    IGTLineDlgController::InvalidateData();
}

std::int32_t CGTLineDlgController::GetFillColorAttrib(IQNStyleContainer* object) const
{
    switch (BarKind(object)) {
    case IGTBarKind::kSummary: return NB_ATTR_SUMMARY_COLOR;
    case IGTBarKind::kMilestone: return NB_ATTR_MILESTONE_COLOR;
    default: return QND_ATTR_FILL_COLOR;
    }
}

std::int32_t CGTLineDlgController::GetFillBackAttrib(IQNStyleContainer* object) const
{
    switch (BarKind(object)) {
    case IGTBarKind::kSummary: return NB_ATTR_SUMMARY_COLOR2;
    case IGTBarKind::kMilestone: return NB_ATTR_MILESTONE_COLOR2;
    default: return QND_ATTR_FILL_BACK_COLOR;
    }
}

std::int32_t CGTLineDlgController::GetFillKindAttrib(IQNStyleContainer* object) const
{
    switch (BarKind(object)) {
    case IGTBarKind::kSummary: return NB_ATTR_SUMMARY_FILL_KIND;
    case IGTBarKind::kMilestone: return NB_ATTR_MILESTONE_FILL_KIND;
    default: return QND_ATTR_FILL_KIND;
    }
}

// Only the fill fields depend on the object. Text and completion use one attribute each for all
// objects.
std::int32_t CGTLineDlgController::AttribOf(IQNStyleContainer* object, int field) const
{
    switch (field) {
    case CGTLineDlgData::TextColor: return QND_ATTR_TEXT_COLOR;
    case CGTLineDlgData::FillColor: return GetFillColorAttrib(object);
    case CGTLineDlgData::FillBackColor: return GetFillBackAttrib(object);
    case CGTLineDlgData::FillKind: return GetFillKindAttrib(object);
    case CGTLineDlgData::CompleteColor: return NB_ATTR_PROGRESS_COLOR;
    case CGTLineDlgData::CompleteBackColor: return NB_ATTR_PROGRESS_COLOR2;
    case CGTLineDlgData::CompleteKind: return NB_ATTR_PROGRESS_FILL_KIND;
    default: return 0;
    }
}

void CGTLineDlgController::SetSelection(CGTDocument* document, const std::vector<IQNStyleContainer*>& objects)
{
    SetActive(false);
    m_document = document;
    m_selection = objects;
    if (CGTLineDlgData* data = GetData()) {
        // Validity follows the number of entries, even if some are null. The completion flag set
        // next is provisional: FillFromSelection replaces it, while an empty selection leaves it
        // false.
        data->SetValid(!objects.empty());
        data->SetCompletion(!objects.empty());
        if (!objects.empty())
            FillFromSelection(*data);
    }
    // The dialog is updated only after the data is complete, including for an empty selection, so
    // that it sees the new validity.
    if (CNBDialog* dialog = GetDialog())
        dialog->UpdateFromController();
    SetActive(true);
}

// Needs a non-empty selection, since front() on an empty vector is undefined. SetSelection checks
// this before the call.
void CGTLineDlgController::FillFromSelection(CGTLineDlgData& data)
{
    IQNStyleContainer* first = m_selection.front();
    IQNStyle* style = first ? first->GetContainerStyle() : nullptr;
    const std::optional<std::uint32_t> text = ReadColor(style, QND_ATTR_TEXT_COLOR);
    const std::optional<std::uint32_t> fill = ReadColor(style, GetFillColorAttrib(first));
    const std::optional<std::uint32_t> back = ReadColor(style, GetFillBackAttrib(first));
    const std::optional<int> kind = ReadKind(style, GetFillKindAttrib(first));
    // The fallbacks are the colours the data's constructor sets. The optionals themselves are kept
    // for the comparisons below, so an object lacking a fill colour still differs from one whose
    // colour is exactly the fallback 0xFFFFFFFF.
    FillOr(data.textColor, text, 0xFF000000u);
    FillOr(data.fillColor, fill, 0xFFFFFFFFu);
    FillOr(data.fillBackColor, back, 0xFF000000u);
    FillOr(data.fillKind, kind, 0);

    // The completion source need not be the first object. With a summary bar lacking a completion
    // colour followed by two task bars that have one, the fill fields come from the bar at index 0
    // and the completion fields from index 1.
    IQNStyle* completion = nullptr;
    for (IQNStyleContainer* object : m_selection)
        if (IQNStyle* candidate = object ? object->GetContainerStyle() : nullptr; HasCompletion(candidate)) {
            completion = candidate;
            break;
        }
    data.SetCompletion(completion != nullptr);
    const std::optional<std::uint32_t> done = ReadColor(completion, NB_ATTR_PROGRESS_COLOR);
    const std::optional<std::uint32_t> doneBack = ReadColor(completion, NB_ATTR_PROGRESS_COLOR2);
    const std::optional<int> doneKind = ReadKind(completion, NB_ATTR_PROGRESS_FILL_KIND);
    // With no completion source these three fields keep their previous values, and the completion
    // flag is off.
    if (completion) {
        FillOr(data.completeColor, done, 0xFFFFFFFFu);
        FillOr(data.completeBackColor, doneBack, 0xFF000000u);
        FillOr(data.completeKind, doneKind, 0);
    }

    bool textDiffers = false;
    for (std::size_t i = 1; i < m_selection.size(); ++i) {
        IQNStyleContainer* object = m_selection[i];
        IQNStyle* other = object ? object->GetContainerStyle() : nullptr;
        // An object without a style marks no difference.
        if (!other)
            continue;
        textDiffers |= ReadColor(other, QND_ATTR_TEXT_COLOR) != text;
        // Each object is read through its own attribute. A summary bar's NB_ATTR_SUMMARY_COLOR is
        // thus compared by value with a plain bar's QND_ATTR_FILL_COLOR, and equal colours leave
        // the field unmarked.
        MarkIfDiffers(data.fillColor, fill, ReadColor(other, GetFillColorAttrib(object)));
        MarkIfDiffers(data.fillBackColor, back, ReadColor(other, GetFillBackAttrib(object)));
        MarkIfDiffers(data.fillKind, kind, ReadKind(other, GetFillKindAttrib(object)));
        // Objects without a completion format are passed over instead of counting as different.
        // The completion source may meet itself here, which is harmless because its values are
        // equal.
        if (HasCompletion(other)) {
            MarkIfDiffers(data.completeColor, done, ReadColor(other, NB_ATTR_PROGRESS_COLOR));
            MarkIfDiffers(data.completeBackColor, doneBack, ReadColor(other, NB_ATTR_PROGRESS_COLOR2));
            MarkIfDiffers(data.completeKind, doneKind, ReadKind(other, NB_ATTR_PROGRESS_FILL_KIND));
        }
    }
    // Differing text colours show black.
    if (textDiffers) {
        data.textColor.Fill(0);
        data.textColor.SetState(ValueStateSelectionDiffers);
    }
}

void CGTLineDlgController::OnValueChanged(CBaseValueState*, int id)
{
    CGTLineDlgData* data = GetData();
    if (!data || !data->IsValid())
        return;
    // Colours and fill kinds travel in the same 32-bit value, and this flag picks the attribute
    // type to write. A new kind field must be listed here, or it would be treated as a colour.
    const bool isColor = id != CGTLineDlgData::FillKind && id != CGTLineDlgData::CompleteKind;
    std::uint32_t value = 0;
    switch (id) {
    case CGTLineDlgData::TextColor: value = data->textColor.Get(); break;
    case CGTLineDlgData::FillColor: value = data->fillColor.Get(); break;
    case CGTLineDlgData::FillBackColor: value = data->fillBackColor.Get(); break;
    case CGTLineDlgData::FillKind: value = std::uint32_t(data->fillKind.Get()); break;
    case CGTLineDlgData::CompleteColor: value = data->completeColor.Get(); break;
    case CGTLineDlgData::CompleteBackColor: value = data->completeBackColor.Get(); break;
    case CGTLineDlgData::CompleteKind: value = std::uint32_t(data->completeKind.Get()); break;
    default: return;
    }
    // Opened after the switch, so an unknown id returns without leaving an update behind. It spans
    // the whole loop and closes when the function ends.
    StyleUndoStep step(m_document);
    for (IQNStyleContainer* object : m_selection) {
        // Zero stands for a null object and is skipped below. Storing 0xFF0000FF, opaque red, in
        // FillColor sets NB_ATTR_SUMMARY_COLOR on a summary bar and QND_ATTR_FILL_COLOR on a plain
        // one.
        const std::int32_t attribId = object ? AttribOf(object, id) : 0;
        // An object whose chain lacks the attribute is left alone: no own style is made for it.
        IQNStyle* applied = attribId ? object->GetContainerStyle() : nullptr;
        if (!applied || !applied->GetAttrib(attribId))
            continue;
        // The check above used the style that applies, but the write goes to the object's own
        // style. If that yields no attribute, or one of the other type, both casts give null and
        // the object stays unchanged.
        IQNStyle* own = object->GetContainerOwnStyle();
        IQNStyleAttrib* attrib = own ? own->GetAttrib(attribId, true, true) : nullptr;
        if (isColor) {
            if (auto* color = dynamic_cast<IQNStyleAttribColor*>(attrib))
                color->Set(UnpackLineColor(value));
        } else if (auto* variant = dynamic_cast<IQNStyleAttribVariant*>(attrib)) {
            variant->SetInt(std::int32_t(value));
        }
    }
}
