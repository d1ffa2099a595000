#pragma once
// Where a workspace window sits in the main window's area, kept per window kind in "Settings"
// as the user last left it. A window saves its placement each time the user moves, sizes,
// maximises or restores it while it is the active one; what the program or the area does on
// its own (the first placement, the area restoring a maximised window behind a newer one, a
// window minimised or hidden, the program closing) is never saved. ActivateFrame puts the
// window back on the saved placement of its kind.
//
// The record is the shape of a window-placement record: eleven little-endian 32-bit integers
// (length 44, flags, show command 1 normal or 3 maximised, the minimised and maximised
// positions, then the normal rectangle left, top, right, bottom in the area's coordinates).

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <optional>
#include <string>

class QMdiSubWindow;

struct SGTFramePlacement {
    bool maximised = false;
    QRect normal; // the window's rectangle when not maximised

    bool operator==(const SGTFramePlacement&) const = default;

    QByteArray ToRecord() const;
    // Anything but a whole record with a sound rectangle answers nothing.
    static std::optional<SGTFramePlacement> FromRecord(const QByteArray& record);
};

// Watches one window and saves its placement under the value name; the window owns it.
class CGTFramePlacement : public QObject {
public:
    CGTFramePlacement(QMdiSubWindow& frame, std::u16string valueName);

    // Puts the window on the saved placement (inside the area's visible part, clear of a
    // window opened exactly there); a window the area keeps maximised stays so.
    void Apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static std::optional<SGTFramePlacement> Read(std::u16string_view valueName);
    void Place(const std::optional<SGTFramePlacement>& placement);
    void KeepClearOfOtherFrames(const QRect& visible);
    // After the events of one change: saves what the user now sees, if it is theirs and new.
    void Settle();

    QMdiSubWindow& m_frame;
    std::u16string m_valueName;
    QRect m_normal;                         // the last rectangle the window had when not maximised
    std::optional<SGTFramePlacement> m_kept; // what this window was put on or last saved
    bool m_placing = false;
    QTimer m_settle;
};
