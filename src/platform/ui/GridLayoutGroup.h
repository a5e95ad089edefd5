#pragma once
// GridLayoutGroup: places the active children that have a RectTransform in a grid of equal
// cells, row by row from the top-left (or column by column with startAxis Vertical). Each child
// is anchored at the top-left, sized to cellSize and positioned for its pivot. The number of
// columns fits the width (Flexible), or is fixed (FixedColumnCount), or follows from a fixed
// number of rows (FixedRowCount). childAlignment places the block of cells when it is smaller
// than the rectangle. Runs in the UISystem's layout pass every frame; Rebuild() runs it now.
//
// ContentSizeFitter: sizes its element to the layout group on the same object (a scroll list's
// content grows with its cells).

#include "platform/Math.h"
#include "platform/scene/Component.h"

namespace engine::ui {

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Where a block sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class GridLayoutGroup : public ComponentT<GridLayoutGroup> {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    enum class Axis { Horizontal, Vertical };

    GridLayoutGroup() = default;
    GridLayoutGroup(const GridLayoutGroup&) = default;

    Padding padding;
    Vec2 cellSize{100, 100};
    Vec2 spacing{0, 0};
    Axis startAxis = Axis::Horizontal;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    // Columns and rows the grid uses for n children at the current width.
    void GridSize(int n, int* columns, int* rows) const;
    // The size the cells need, padding included.
    Vec2 PreferredSize() const;
    // Lays the children out now.
    void Rebuild();

private:
    int LayoutChildCount() const;
};

class ContentSizeFitter : public ComponentT<ContentSizeFitter> {
public:
    enum class FitMode { Unconstrained, PreferredSize };

    ContentSizeFitter() = default;
    ContentSizeFitter(const ContentSizeFitter&) = default;

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::PreferredSize;

    // Resizes the element now.
    void Fit();
};

}  // namespace engine::ui
