#pragma once
// The framework view of a grid. The grid owns it; an owner attaches it to a host view
// (host.AddListener(&grid.GetFrameworkView())) and the host's window notifications reach the
// grid through it: drawing, scrolling, mouse and keyboard go to the grid's delegate faces,
// printing through the printing delegate (the grid). The view then re-broadcasts each
// notification to its own listeners, as every framework view does.
//
// While the host prints, the client rectangle is the grid's print rectangle.

#include "framework/QNView.h"

class CQNGridControlCustom;

class CQNGridControlView : public CQNView {
public:
    explicit CQNGridControlView(CQNGridControlCustom& grid);

    CQNGridControlCustom& GetGrid() const { return m_grid; }

    void Draw(ITMGraphics* graphics, const CQNRect& rect) override;
    void OnAttach() override;
    CQNRect GetClientRect() override;

    std::uint8_t GetScrollBars() override;
    double OnHScrollProposed(std::int32_t step, double position) override;
    double OnVScrollProposed(std::int32_t step, double position) override;
    void OnHScrolled(std::int32_t step, double position) override;
    void OnVScrolled(std::int32_t step, double position) override;

    std::int32_t OnMouseEnter(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnMouseLeave(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnMouseMove(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnLButtonDblClk(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnLButtonDown(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnLButtonUp(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnRButtonDown(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnRButtonUp(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnMButtonDown(double x, double y, std::int32_t modifiers) override;
    std::int32_t OnMButtonUp(double x, double y, std::int32_t modifiers) override;

    std::int32_t OnKeyDown(std::int32_t key, std::int32_t modifiers) override;
    std::int32_t OnKeyRelease(std::int32_t key, std::int32_t modifiers) override;
    std::int32_t OnChar(std::int32_t character, std::int32_t modifiers) override;
    void OnArrowLeft(std::int32_t modifiers) override;
    void OnArrowRight(std::int32_t modifiers) override;
    void OnArrowUp(std::int32_t modifiers) override;
    void OnArrowDown(std::int32_t modifiers) override;

private:
    CQNGridControlCustom& m_grid;
};
