#pragma once
// The docked line format pane (dialog 6, pane "Format"): the text colour, the fill and the
// completion fill of what is selected in the active view. Every pick is stored at once: a
// colour chosen in a picker (through QColorDialog, run by the dialog runner) or a pattern
// chosen in a list saves the pane, and the controller writes the changed field to every
// selected object as one undo step. Nothing waits for a focus change, so a new selection
// never finds a pick unsaved.
//
// Controls, top to bottom (object names "c<id>"): separator 1049, text colour 1401; separator
// 1050, fill foreground 1404, fill background 1405, fill pattern 1406; separator 1051,
// completion foreground 1407, background 1408, pattern 1409. The ten stretch to 15 pixels
// inside the pane's width.

#include "appdata/NBDialog.h"

#include <QColor>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class CGTLineDlgController;
class CGTLineDlgData;
class QFrame;
class QPainter;

// A colour button: shows its colour and, when clicked, offers QColorDialog; a colour the user
// accepts becomes the button's and is reported.
class CGTColorPicker : public QPushButton {
public:
    CGTColorPicker(const QString& name, QWidget* parent);

    QColor GetColor() const { return m_color; }
    void SetColor(const QColor& color);
    // Called after the user accepted a colour.
    void SetChosenHandler(std::function<void()> handler) { m_chosen = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Choose();

    QColor m_color = Qt::black;
    std::function<void()> m_chosen;
};

// A drop-down list of the 43 fill kinds, each item drawn as its swatch in the colours of its
// section's two pickers (button face for a disabled picker).
class CGTPatternList : public QComboBox {
public:
    static constexpr int kKinds = 43;
    static constexpr int kItemHeight = 18;

    CGTPatternList(CGTColorPicker& foreground, CGTColorPicker& background, QWidget* parent);

    // One item: a label column ("%d:", 20 pixels at 96 dpi) and the swatch, framed in blue when
    // highlighted in the open list, else in the window colour.
    void PaintItem(QPainter& painter, const QRect& rect, int kind, bool highlighted) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor SwatchColor(const CGTColorPicker& picker) const;

    CGTColorPicker& m_foreground;
    CGTColorPicker& m_background;
};

class CGTDlgLineFormat : public QWidget, public CNBDialog {
public:
    explicit CGTDlgLineFormat(QWidget* parent = nullptr);
    ~CGTDlgLineFormat() override;

    // CNBDialog
    bool SaveData() override;
    void EnableControls(bool on) override;
    void FillControls(CNBDlgData* data) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CGTLineDlgController* Controller() const;
    CGTLineDlgData* Data() const;
    // Saves the pane after a pick in the control of the field (-1: none in particular).
    void Store(int pickedField);
    void Layout(int width);

    std::array<QPointer<CGTColorPicker>, 5> m_pickers; // fields 0, 1, 2, 4, 5
    QPointer<CGTPatternList> m_fillKind;
    QPointer<CGTPatternList> m_completeKind;
    std::array<QPointer<QFrame>, 3> m_separators;
    bool m_storing = false;
};
