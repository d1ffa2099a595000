#pragma once
// A view host without a window: it answers a fixed client size, keeps a scroll position and
// a content rectangle, and writes down what its children invalidate (client pixels).

#include "framework/QNView.h"

#include <vector>

namespace qn::test {

class RecordingViewHost : public CQNView {
public:
    RecordingViewHost(double width = 400.0, double height = 300.0) : m_client(0, 0, width, height)
    {
        SetHostController(this);
    }

    IQNDocument* GetDocument() override { return document; }
    IQNViewService* GetViewService() override { return nullptr; }
    ITMGraphics* GetGraphics() override { return graphics; }
    CQNRect GetClientRect() override { return m_client; }
    CQNRect GetContentRect() override { return content; }
    void SetContentRect(const CQNRect& rect) override
    {
        content = rect;
        ++contentSets;
    }
    void ScrollTo(double x, double y) override { scroll = CQNPoint(x, y); }
    CQNPoint GetScrollPosition() override { return scroll; }
    void InvalidateRect(const CQNRect& rect) override { invalidated.push_back(rect); }
    void Invalidate() override { ++wholeInvalidations; }
    void RedrawRect(const CQNRect& rect) override { redrawn.push_back(rect); }
    bool PtInUpdateRegion(const CQNPoint&) override { return pointInUpdateRegion; }
    // The rest of the controller face: the host is its own controller, so none may forward.
    bool IsVisible() override { return true; }
    void Show(bool) override {}
    void SetFocus() override {}
    void SetScrollBars(bool, bool) override {}
    void SetCursorPos(double, double) override {}
    std::int32_t GetCursorType() override { return cursor; }
    void SetCursorType(std::int32_t type) override { cursor = type; }
    void UpdateWindow() override {}
    bool HasGraphics() override { return graphics != nullptr; }
    bool RectInUpdateRegion(const CQNRect&) override { return true; }
    void StartDragDrop(const std::uint32_t*, std::int32_t) override {}
    void HideDragImage() override {}
    void ShowDragImage() override {}

    void Reset()
    {
        invalidated.clear();
        redrawn.clear();
        wholeInvalidations = 0;
    }

    std::vector<CQNRect> invalidated;
    std::vector<CQNRect> redrawn;
    int wholeInvalidations = 0;
    int contentSets = 0;
    CQNRect content;
    CQNPoint scroll;
    ITMGraphics* graphics = nullptr;
    IQNDocument* document = nullptr;
    bool pointInUpdateRegion = true;
    std::int32_t cursor = 1;

private:
    CQNRect m_client;
};

} // namespace qn::test
