/*
 * Runs drags through the host window in both directions. For incoming drags, the fixture sends
 * Qt's enter, move and drop events to the viewport, and a recording child view logs what it is
 * asked and given. For outgoing drags, the same child supplies text, image or raw bytes, from
 * which the MIME data is built. Format ids come from the shared clipboard format table, so the
 * private task format has to be registered before it can be recognised in a drag.
 */
#include "platform/WQNOLEDragDrop.h"

#include "framework/QNClpBrdFormatManager.h"
#include "platform/QNClipboardMime.h"
#include "platform/QNDib.h"
#include "platform/WQNView.h"
#include "platform/WQNViewWin.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace drag_drop_test {

std::uint32_t TaskFormat()
{
    // The static keeps one id for the whole run, so each test compares against the same number.
    static const std::uint32_t id = GetClipboardFormatManager()->RegisterFormat(u"CBF_GT_TASK");
    return id;
}

const CQNClpBrdFormatManager& Table()
{
    return *GetClipboardFormatManager();
}

// A child view that answers drags as told and writes down what the drop side hands it.
class DragChild : public CQNView {
public:
    std::vector<std::string> log;
    bool accept = true;
    // Zero means that no format is chosen, and the drop then takes no effect.
    std::uint32_t choose = 0;
    std::u16string dragText;
    bool giveText = false;
    TMBMContext dragImage;
    std::vector<uint8_t> dragData;
    std::u16string droppedText;
    std::vector<uint32_t> droppedPixels;
    std::vector<uint8_t> droppedData;
    std::uint32_t droppedFormat = 0;
    CQNPoint droppedAt;

    std::uint32_t ChooseDropFormat(const std::uint32_t*, std::int32_t count, CQNView*) override
    {
        // The log records the number of formats, not their ids, so the expected entries do not
        // depend on how ids are assigned.
        log.push_back("choose " + std::to_string(count));
        return choose;
    }
    bool AcceptDrag(const std::uint32_t*, std::int32_t count, const CQNPoint& p, CQNView*) override
    {
        log.push_back("accept " + std::to_string(count) + " at " + Point(p));
        return accept;
    }
    bool DragOver(const CQNPoint& p, CQNView*) override
    {
        log.push_back("over " + Point(p));
        return accept;
    }
    void DragLeave(CQNView*) override { log.push_back("leave"); }
    void DropText(const std::u16string& text, const CQNPoint& p, CQNView*) override
    {
        log.push_back("text");
        droppedText = text;
        droppedAt = p;
    }
    void DropImage(TMBMContext* image, const CQNPoint& p, CQNView*) override
    {
        log.push_back("image");
        // The pixels are copied out during the call, so the test does not rely on the image
        // afterwards. A null image is recorded as no pixels.
        droppedPixels = image ? image->GetBits() : std::vector<uint32_t>{};
        droppedAt = p;
    }
    void DropData(const void* data, std::uint32_t size, std::uint32_t format, const CQNPoint& p, CQNView*) override
    {
        log.push_back("data");
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied by length, so a zero inside the data does not end it.
        droppedData.assign(bytes, bytes + size);
        droppedFormat = format;
        droppedAt = p;
    }
    bool GetDragText(std::u16string& text, CQNView*) override
    {
        text = dragText;
        return giveText;
    }
    // The returned pointer refers to the child's own member, which stays the owner. An invalid
    // image is reported as null, meaning that there is nothing to drag.
    const TMBMContext* GetDragImage(CQNView*) override { return dragImage.IsValid() ? &dragImage : nullptr; }
    const void* GetDragData(std::uint32_t& size, CQNView*) override
    {
        // The size is set even when there is no data, in which case it is 0 and the returned
        // pointer is null.
        size = static_cast<std::uint32_t>(dragData.size());
        return dragData.empty() ? nullptr : dragData.data();
    }

private:
    // Coordinates are cut to whole numbers so that log entries read plainly, such as "10,20".
    static std::string Point(const CQNPoint& p) { return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }
};

// A host window with one child view listening, as the frames' panes have.
class DragDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registers the task format before any test inspects the formats of a drag.
        TaskFormat();
        window.resize(300, 200);
        window.show();
        QApplication::processEvents();
        window.GetView()->AddListener(&child);
    }

    // Sends enter, move and drop as Qt would; answers the drop's effect.
    Qt::DropAction Drop(const QMimeData& data, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier,
                    Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction)
    {
        QDragEnterEvent enter(at, allowed, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(window.viewport(), &enter);
        // Acceptance and action are stored apart because a refused drag is still accepted as an
        // event while its action is IgnoreAction.
        enterAccepted = enter.isAccepted();
        enterAction = enter.dropAction();
        QDragMoveEvent move(at, allowed, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(window.viewport(), &move);
        moveAction = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        QDropEvent drop(at, allowed, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(window.viewport(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    CWQNViewWin window;
    DragChild child;
    bool enterAccepted = false;
    Qt::DropAction enterAction = Qt::IgnoreAction;
    Qt::DropAction moveAction = Qt::IgnoreAction;
};

TEST(DropEffect, KeysChooseAmongTheAllowedActions)
{
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    // Ctrl wins over Shift, and without keys the result is a move. If the preferred action is not
    // allowed, the other one is taken: Shift with only copying allowed gives a copy. Linking is
    // never picked in its place.
    const struct {
        const char* name;
        Qt::KeyboardModifiers keys;
        Qt::DropActions allowed;
        Qt::DropAction effect;
    } cases[] = {
        {"CtrlCopies", Qt::ControlModifier, both, Qt::CopyAction},
        {"ShiftMoves", Qt::ShiftModifier, both, Qt::MoveAction},
        {"NoKeyMoves", Qt::NoModifier, both, Qt::MoveAction},
        {"CtrlAndShiftCopy", Qt::ControlModifier | Qt::ShiftModifier, both, Qt::CopyAction},
        {"ShiftWithOnlyCopyCopies", Qt::ShiftModifier, Qt::CopyAction, Qt::CopyAction},
        {"CtrlWithOnlyMoveMoves", Qt::ControlModifier, Qt::MoveAction, Qt::MoveAction},
        {"NothingAllowed", Qt::ControlModifier, Qt::IgnoreAction, Qt::IgnoreAction},
        {"OnlyLinkAllowed", Qt::NoModifier, Qt::LinkAction, Qt::IgnoreAction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseDropEffect(c.keys, c.allowed), c.effect);
    }
}

TEST_F(DragDrop, HostWindowAcceptsDrops)
{
    EXPECT_TRUE(window.viewport()->acceptDrops());
}

TEST_F(DragDrop, TextDropReachesTheChildAtItsPoint)
{
    QMimeData data;
    data.setText("abc");
    child.choose = Table().GetTextFormat();
    const Qt::DropAction effect = Drop(data, QPoint(10, 20));
    // The child is asked to accept on entering, hears the move, and has to choose a format only at
    // the drop, just before the text arrives.
    EXPECT_EQ(child.log, (std::vector<std::string>{"accept 1 at 10,20", "over 10,20", "choose 1", "text"}));
    EXPECT_EQ(child.droppedText, u"abc");
    EXPECT_EQ(child.droppedAt.x, 10);
    EXPECT_EQ(child.droppedAt.y, 20);
    EXPECT_EQ(enterAction, Qt::MoveAction);
    EXPECT_EQ(moveAction, Qt::MoveAction);
    EXPECT_EQ(effect, Qt::MoveAction);
    // The drop itself is no leave.
    EXPECT_EQ(std::count(child.log.begin(), child.log.end(), "leave"), 0);
}

TEST_F(DragDrop, UnknownFormatsAreNeverOffered)
{
    QMimeData data;
    data.setData("application/x-other", "x");
    // RTF has an id in the format table, yet arriving as text/rtf it is not offered to the child.
    // With no other known format present, the enter event is refused.
    data.setData("text/rtf", "{\\rtf1}");
    child.choose = Table().GetTextFormat();
    const Qt::DropAction effect = Drop(data, QPoint(5, 5), Qt::ControlModifier);
    // The child is not consulted at all, even though it stands ready to choose text.
    EXPECT_TRUE(child.log.empty());
    EXPECT_FALSE(enterAccepted);
    EXPECT_EQ(moveAction, Qt::IgnoreAction);
    EXPECT_EQ(effect, Qt::IgnoreAction);
}

TEST_F(DragDrop, RefusedDragStillHearsMovesButTakesNoEffect)
{
    QMimeData data;
    data.setText("abc");
    // The child answers false to both the enter and the move, so the action has to be IgnoreAction
    // in each case.
    child.accept = false;
    Drop(data, QPoint(1, 2));
    EXPECT_TRUE(enterAccepted); // or Qt would send no moves
    EXPECT_EQ(enterAction, Qt::IgnoreAction);
    EXPECT_EQ(moveAction, Qt::IgnoreAction);

    // A target of its own: a leave sent by hand to the window does not reach it outside a
    // running drag.
    CWQNOLEDropTarget target(nullptr, [this] { return &child; });
    // The target's callback supplies the child directly, and the null first argument shows that no
    // window is needed for this event.
    QDragLeaveEvent leave;
    EXPECT_TRUE(target.HandleEvent(&leave));
    EXPECT_EQ(child.log.back(), "leave");
}

TEST_F(DragDrop, DropsHandOverImagesAndOwnFormats)
{
    TMBMContext picture;
    ASSERT_TRUE(picture.CreateFromBuffer(2, 1, TM_PF_ARGB32, {0xFF112233u, 0x80FF0000u}));
    const std::vector<uint8_t> dib = EncodeDib(picture);
    // The length is given explicitly because the third byte is zero and would otherwise end the
    // string.
    const QByteArray record("\x01\x02\x00\x03", 4);

    QMimeData data;
    data.setData(kQNMimeDib, QByteArray(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size())));
    data.setData(MimeTypeOfFormatName(u"CBF_GT_TASK"), record);

    // The data offers an image and a task together. The child's choice alone decides whether
    // DropImage or DropData is called, so the same data is dropped twice with different choices.
    child.choose = Table().GetImageFormat();
    EXPECT_EQ(Drop(data, QPoint(3, 4), Qt::ControlModifier), Qt::CopyAction);
    EXPECT_EQ(child.droppedPixels, picture.GetBits());
    EXPECT_EQ(child.log[0], "accept 2 at 3,4"); // image and task

    child.choose = TaskFormat();
    EXPECT_EQ(Drop(data, QPoint(7, 8)), Qt::MoveAction);
    // Bytes of a registered private format arrive unchanged, including the embedded zero, along
    // with their format id.
    EXPECT_EQ(child.droppedData, std::vector<uint8_t>(record.begin(), record.end()));
    EXPECT_EQ(child.droppedFormat, TaskFormat());
}

TEST_F(DragDrop, ChosenFormatDecidesWhatIsHandedOver)
{
    QMimeData data;
    data.setText("abc");
    const struct {
        const char* name;
        std::uint32_t choose;
        Qt::DropAction effect;
    } cases[] = {
        {"NoFormatChosen", 0, Qt::IgnoreAction},
        // A format the data lacks, or RTF: nothing handed over, the drop still takes its effect.
        {"FormatNotInTheData", TaskFormat(), Qt::MoveAction},
        {"Rtf", Table().GetRtfFormat(), Qt::MoveAction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        child.log.clear();
        child.choose = c.choose;
        EXPECT_EQ(Drop(data, QPoint(1, 1)), c.effect);
        // The choice being the last entry proves that no text, image or data call followed it.
        EXPECT_EQ(child.log.back(), "choose 1");
    }
}

TEST_F(DragDrop, DragDataComesFromTheChildren)
{
    child.giveText = true;
    child.dragText = u"abc";
    ASSERT_TRUE(child.dragImage.CreateFromBuffer(2, 1, TM_PF_ARGB32, {0xFF000000u, 0xFFFFFFFFu}));
    child.dragData = {9, 8, 7};
    const std::uint32_t text = Table().GetTextFormat(), image = Table().GetImageFormat();
    const std::uint32_t rtf = Table().GetRtfFormat(), task = TaskFormat();

    const std::uint32_t textAndImage[] = {text, image};
    TMBMContext dragged;
    // The count limits how many ids are read from the array. The optional last argument receives a
    // copy of the dragged image's pixels.
    std::unique_ptr<QMimeData> data = BuildDragData(*window.GetView(), textAndImage, 2, &dragged);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), "abc");
    // A 40-byte header and two pixels of four bytes make 48.
    EXPECT_EQ(data->data(kQNMimeDib).size(), 48);
    EXPECT_TRUE(data->hasImage());
    EXPECT_EQ(dragged.GetBits(), child.dragImage.GetBits());
    // The image is stored both as a DIB and in Qt's own form, yet it is reported as a single
    // format.
    EXPECT_EQ(GetOfferedFormats(*data), (std::vector<std::uint32_t>{text, image}));

    const std::uint32_t rtfTextTask[] = {rtf, text, task};
    data = BuildDragData(*window.GetView(), rtfTextTask, 3);
    ASSERT_TRUE(data);
    // RTF is left out without spoiling the rest, and the remaining formats keep the requested
    // order. An unregistered id such as 9999 is treated more strictly below.
    EXPECT_EQ(GetOfferedFormats(*data), (std::vector<std::uint32_t>{text, task}));
    EXPECT_EQ(data->data(MimeTypeOfFormatName(u"CBF_GT_TASK")), QByteArray("\x09\x08\x07", 3));

    // An id no program can receive abandons the whole drag; so does a drag with no data.
    const std::uint32_t withUnknown[] = {text, 9999};
    EXPECT_FALSE(BuildDragData(*window.GetView(), withUnknown, 2));
    child.giveText = false;
    // A count of 1 leaves the image out of the request, so with no text to give the drag has
    // nothing to carry, although the child still has an image.
    EXPECT_FALSE(BuildDragData(*window.GetView(), textAndImage, 1));
    EXPECT_FALSE(BuildDragData(*window.GetView(), nullptr, 1));
}

} // namespace drag_drop_test

namespace drag_drop_test {

TEST_F(DragDrop, StartingADragAsksTheChildrenForTheirData)
{
    // Offscreen, Qt's drag ends at once: this checks the path up to it.
    child.giveText = true;
    child.dragText = u"abc";
    std::vector<int> kinds;
    struct Spy : CQNListener {
        std::vector<int>* kinds;
        // Only drag notifications are recorded, so other traffic from the view cannot upset the
        // expected list.
        bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
        {
            if (dynamic_cast<CQNNotificationDragNDrop*>(n))
                kinds->push_back(n->GetKind());
            return false;
        }
    } spy;
    spy.kinds = &kinds;
    window.GetView()->AddListener(&spy);
    const std::uint32_t formats[] = {Table().GetRtfFormat(), Table().GetTextFormat(), TaskFormat()};
    window.GetView()->StartDragDrop(formats, 3);
    // Three formats are requested but two notifications are expected, and their order is checked
    // as well.
    EXPECT_EQ(kinds, (std::vector<int>{8, 10}));
    // The spy is a local object while the window belongs to the fixture, so it has to be
    // unregistered before it goes out of scope.
    window.GetView()->RemoveListener(&spy);
}

} // namespace drag_drop_test
