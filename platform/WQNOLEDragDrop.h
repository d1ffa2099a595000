#pragma once
// Drag and drop between framework views and other programs, in the framework's clipboard
// format ids, over Qt's drag events, QMimeData and QDrag (platform/QNClipboardMime.h gives
// the MIME type of each format).
//
// As a drop target (CWQNOLEDropTarget, one per host window, registered by the window) the
// window asks and informs a drag-and-drop delegate (the host view's, which broadcasts to its
// child views). As a drag source (StartViewDrag) it asks its child views for the dragged data
// through drag-and-drop notifications kinds 8 (text), 9 (image) and 10 (bytes) and runs
// QDrag offering the copy action only.
//
// QMimeData stands in for the data object and its format enumerator, QDrag for the drop
// source: Escape cancels a drag and releasing the left button drops, as QDrag does. The drag
// image is the dragged picture on white, centred on the cursor, drawn by QDrag; hiding and
// showing it while a drag runs are not offered (HideDragImage and ShowDragImage do nothing).
// Enhanced metafiles have no source here and are never read.

#include "framework/QNView.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QDropEvent;
class QEvent;
class QMimeData;

// The effect a drop gets from the keys held and the actions the source allows: with Ctrl,
// copy if allowed; else with Shift, move if allowed; failing that (or without either key),
// move if allowed, else copy if allowed, else none.
Qt::DropAction ChooseDropEffect(Qt::KeyboardModifiers keys, Qt::DropActions allowed);

// Hands the data of one framework format to the delegate (with no view): text to DropText,
// an image (the DIB layout first, else any image Qt reads) to DropImage, the program's own
// formats to DropData. RTF and formats that are not in the data hand over nothing; the answer
// says whether something was handed over.
bool ReadDropData(const QMimeData& data, std::uint32_t format, const CQNPoint& point, IQNDragNDropDelegate& delegate);

class CWQNOLEDropTarget {
public:
    // The delegate is asked for at every event: the view may replace its delegate at any time.
    using DelegateSource = std::function<IQNDragNDropDelegate*()>;

    CWQNOLEDropTarget(QWidget* window, DelegateSource delegate);

    // Drag enter, move, leave and drop events of the window; false for any other event.
    bool HandleEvent(QEvent* event);

    // Whether the data being dragged offers at least one framework format.
    bool IsAccepting() const { return m_accept; }

private:
    void OnDragEnter(QDropEvent* event);
    void OnDragMove(QDropEvent* event);
    void OnDrop(QDropEvent* event);

    QWidget* m_window; // not owned: the window owns its target
    DelegateSource m_delegate;
    bool m_accept = false;
};

// Nothing when the holder has a target already; else makes one for the window, lets the
// window accept drops and keeps the target in the holder.
void RegisterViewDropTarget(QWidget* window, std::unique_ptr<CWQNOLEDropTarget>& holder,
                            CWQNOLEDropTarget::DelegateSource delegate);
// Nothing when the holder is empty; else the window stops accepting drops and the target goes.
void RevokeViewDropTarget(QWidget* window, std::unique_ptr<CWQNOLEDropTarget>& holder);

// The data of a drag that host's child views give for the formats, in order; null when the
// drag is abandoned (a format other than RTF without a platform format) or nothing was given.
// image receives a copy of the dragged picture when there is one.
std::unique_ptr<QMimeData> BuildDragData(CQNView& host, const std::uint32_t* formats, std::int32_t count,
                                         TMBMContext* image = nullptr);
// Builds the data and runs the drag from the source widget, offering the copy action only.
// The effect is reported to no one.
void StartViewDrag(CQNView& host, QWidget* source, const std::uint32_t* formats, std::int32_t count);
