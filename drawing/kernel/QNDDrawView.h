#pragma once
// The framework-view face of a draw manager. A draw manager is a kernel object of its draw
// kernel; the view it is shown through is this small object, which the draw manager owns and
// which forwards painting, printing, attaching and input to it. The application plugs it into
// a window pane like any other framework view:
//     hostView->AddListener(&drawManager->GetView());
// Zoom and scroll position are the view's; the draw manager reads them through it.

#include "framework/QNView.h"

class CQNDDrawManager;

QN_DECLARE_CLASS_RECORD(CQNDDrawView);

class CQNDDrawView : public CQNView {
public:
    QN_RTTI_CLASS(CQNDDrawView)
    explicit CQNDDrawView(CQNDDrawManager& manager) : m_manager(manager) {}

    CQNDDrawManager& GetDrawManager() const { return m_manager; }

    // Drawing delegate: rect is the update rectangle in view units.
    void Draw(ITMGraphics* graphics, const CQNRect& rect) override;
    // The view's own step, then the document size.
    void OnAttach() override;

    // Printing face (what a view shown without an application printing delegate prints).
    void GetPageCount(std::int32_t& count) override;
    void OnBeginPrinting() override;
    void OnEndPrinting() override;
    void PrintPage(std::int32_t page, ITMGraphics* graphics) override;

    // Mouse and keyboard go to the draw manager's input operations.
    std::int32_t OnMouseEnter(double x, double y, std::int32_t m) override;
    std::int32_t OnMouseLeave(double x, double y, std::int32_t m) override;
    std::int32_t OnMouseMove(double x, double y, std::int32_t m) override;
    std::int32_t OnLButtonDblClk(double x, double y, std::int32_t m) override;
    std::int32_t OnLButtonDown(double x, double y, std::int32_t m) override;
    std::int32_t OnLButtonUp(double x, double y, std::int32_t m) override;
    std::int32_t OnRButtonDown(double x, double y, std::int32_t m) override;
    std::int32_t OnRButtonUp(double x, double y, std::int32_t m) override;
    std::int32_t OnKeyDown(std::int32_t key, std::int32_t m) override;
    std::int32_t OnKeyRelease(std::int32_t key, std::int32_t m) override;
    std::int32_t OnChar(std::int32_t character, std::int32_t m) override;

private:
    CQNDDrawManager& m_manager;
};
