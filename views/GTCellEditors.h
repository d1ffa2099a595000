#pragma once
// Makers of the in-place cell editors of the view grids: one maker per kind of value, generic
// over the row class, so that the task grid, the project list and the resource sheet make
// their editors the same way. A maker builds the editor with the grid as host and parent of
// its edit window, then sets what its kind needs (format manager, range, precision).
//
//     auto name = MakeTaskNameEditor(&grid, &CGTTaskData::GetName, &CGTTaskData::SetName);
//     grid.GetColumn(1)->SetInplaceEdit(name.get());   // the caller keeps the editor
//
// Ownership: the caller owns every editor it makes and must delete it before the grid goes;
// the column only observes it. The format manager is observed and must outlive the editor.

#include "appdata/GTProjectData.h"
#include "appdata/GTResourceData.h"
#include "appdata/GTTaskData.h"
#include "controls/edit/NBInplaceEditForCost.h"
#include "controls/edit/NBInplaceEditForDuration.h"
#include "controls/edit/NBInplaceEditForName.h"
#include "controls/edit/NBInplaceEditForNumber.h"
#include "controls/edit/NBInplaceEditForTime.h"
#include "controls/edit/NBInplaceEditForType.h"
#include "format/NBNumberEdit.h"

#include <cstdint>
#include <map>
#include <memory>

class CQNGridControl;
class CQNGridControlCustom;
class INBFormatManager;

// Any kind: the editor on the grid with the row class's getter and setter.
template <template <class> class TEditor, class TRow>
std::unique_ptr<TEditor<TRow>> MakeCellEditor(CQNSubstrateInplaceEdit* grid, typename TEditor<TRow>::Getter getter,
                                              typename TEditor<TRow>::Setter setter)
{
    return std::make_unique<TEditor<TRow>>(grid, getter, setter);
}

template <class TRow>
std::unique_ptr<CNBInplaceEditForName<TRow>> MakeNameEditor(CQNSubstrateInplaceEdit* grid,
                                                             typename CNBInplaceEditForName<TRow>::Getter getter,
                                                             typename CNBInplaceEditForName<TRow>::Setter setter)
{
    return MakeCellEditor<CNBInplaceEditForName, TRow>(grid, getter, setter);
}

template <class TRow>
std::unique_ptr<CNBInplaceEditForTime<TRow>> MakeTimeEditor(CQNSubstrateInplaceEdit* grid,
                                                             typename CNBInplaceEditForTime<TRow>::Getter getter,
                                                             typename CNBInplaceEditForTime<TRow>::Setter setter)
{
    return MakeCellEditor<CNBInplaceEditForTime, TRow>(grid, getter, setter);
}

// Formats through the format manager (may be null: the value part's own text).
template <class TRow>
std::unique_ptr<CNBInplaceEditForDuration<TRow>>
MakeDurationEditor(CQNSubstrateInplaceEdit* grid, typename CNBInplaceEditForDuration<TRow>::Getter getter,
                   typename CNBInplaceEditForDuration<TRow>::Setter setter, INBFormatManager* formats)
{
    auto editor = MakeCellEditor<CNBInplaceEditForDuration, TRow>(grid, getter, setter);
    editor->SetFormatManager(formats);
    return editor;
}

// What a number editor keeps its value in and shows it as.
struct SGTNumberEditorSettings {
    double minimum = 0.0;
    double maximum = CNBNumberEdit::kDefaultMaximum;
    double precision = 0.0; // significant digits kept by a spin step; 0 none
    int kind = NBNumberPlain;
};

template <class TRow>
std::unique_ptr<CNBInplaceEditForNumber<TRow>>
MakeNumberEditor(CQNSubstrateInplaceEdit* grid, typename CNBInplaceEditForNumber<TRow>::Getter getter,
                 typename CNBInplaceEditForNumber<TRow>::Setter setter, INBFormatManager* formats,
                 const SGTNumberEditorSettings& settings)
{
    auto editor = MakeCellEditor<CNBInplaceEditForNumber, TRow>(grid, getter, setter);
    editor->m_minimum = settings.minimum;
    editor->m_maximum = settings.maximum;
    editor->m_precision = settings.precision;
    editor->SetFormatManager(formats, settings.kind);
    return editor;
}

// A list editor (type, cost) with the format manager its list is built from (may be null).
template <template <class> class TEditor, class TRow>
std::unique_ptr<TEditor<TRow>> MakeListEditor(CQNSubstrateInplaceEdit* grid, typename TEditor<TRow>::Getter getter,
                                              typename TEditor<TRow>::Setter setter, INBFormatManager* formats)
{
    auto editor = MakeCellEditor<TEditor, TRow>(grid, getter, setter);
    editor->SetFormatManager(formats);
    return editor;
}

// The task grid's instances.
inline constexpr auto MakeTaskNameEditor = &MakeNameEditor<CGTTaskData>;
inline constexpr auto MakeTaskDurationEditor = &MakeDurationEditor<CGTTaskData>;
inline constexpr auto MakeTaskNumberEditor = &MakeNumberEditor<CGTTaskData>;
inline constexpr auto MakeTaskTimeEditor = &MakeTimeEditor<CGTTaskData>;

// The project list's and the resource sheet's instances.
inline constexpr auto MakeProjectNameEditor = &MakeNameEditor<CGTProjectData>;
inline constexpr auto MakeProjectTimeEditor = &MakeTimeEditor<CGTProjectData>;
inline constexpr auto MakeResourceNameEditor = &MakeNameEditor<CGTResourceData>;
inline constexpr auto MakeResourceTypeEditor = &MakeListEditor<CNBInplaceEditForType, CGTResourceData>;
inline constexpr auto MakeResourceCostEditor = &MakeListEditor<CNBInplaceEditForCost, CGTResourceData>;

// Task-grid columns with an editor; every other column is read-only.
enum EGTTaskGridColumn : int {
    GTTaskColumnNum = 0,
    GTTaskColumnName = 1,
    GTTaskColumnStart = 2,
    GTTaskColumnFinish = 3,
    GTTaskColumnDuration = 4,
    GTTaskColumnComplete = 5,
    GTTaskColumnDeadline = 6,
    GTTaskColumnCost = 7,
    GTTaskColumnBaseCost = 8,
    GTTaskColumnEarlyStart = 9,
    GTTaskColumnCount = 16,
};

using GTCellEditorMap = std::map<std::int32_t, std::unique_ptr<CNBInplaceEditBase>>;

// Cancels an open edit and takes the editors off the grid's columns still holding them, before
// the map deletes them. A deleted or missing grid is left alone.
void DetachCellEditors(CQNGridControl* grid, const GTCellEditorMap& editors);
