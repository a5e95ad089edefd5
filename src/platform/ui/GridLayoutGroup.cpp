/*
 * Places children in equal cells and can size an element to hold them. Rebuild and PreferredSize
 * count the same participating children and both take columns and rows from GridSize, so placement
 * and measured size agree. In the Flexible case the column count depends on the element's current
 * width. Fit measures once before resizing, so both lengths come from the width on entry.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

namespace {

bool TakesPart(const SceneObject& child) { return child.activeSelf() && RectTransform::Of(child); }

Vec2 AlignmentFraction(TextAnchor a) {
    int i = static_cast<int>(a);
    // Relies on TextAnchor's order, three per row: MiddleRight is 5, so 5 % 3 = 2 gives x 1 and 5
    // / 3 = 1 gives y 0.5.
    return {(i % 3) * 0.5f, (i / 3) * 0.5f};  // x from the left, y from the top
}

}  // namespace

int GridLayoutGroup::LayoutChildCount() const {
    int n = 0;
    gameObject().ForEachChild([&](SceneObject& c) { n += TakesPart(c) ? 1 : 0; });
    return n;
}

void GridLayoutGroup::GridSize(int n, int* columns, int* rows) const {
    int cols = 1, rws = 1;
    int k = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) {
        cols = k;
        // Rounds up so a partly filled row counts: 7 children in 3 columns give 9 / 3 = 3 rows.
        rws = std::max(1, (n + k - 1) / k);
    } else if (constraint == Constraint::FixedRowCount) {
        rws = k;
        cols = std::max(1, (n + k - 1) / k);
    } else {
        const auto* rt = RectTransform::Of(gameObject());
        float width = rt ? rt->size().x : 0;
        float avail = width - padding.left - padding.right;
        float step = cellSize.x + spacing.x;
        // The last column needs no gap, so one spacing is added back: 320 available with cells of
        // 100 and gaps of 10 gives 330 / 110 = 3. The small addition keeps an exact fit from
        // losing a column to rounding.
        cols = step > 0 ? static_cast<int>(std::floor((avail + spacing.x + 0.001f) / step)) : 1;
        cols = std::max(1, cols);
        if (n > 0) cols = std::min(cols, n);
        rws = std::max(1, (n + cols - 1) / cols);
    }
    *columns = cols;
    *rows = rws;
}

Vec2 GridLayoutGroup::PreferredSize() const {
    int n = LayoutChildCount();
    int cols, rws;
    GridSize(n, &cols, &rws);
    // GridSize returns at least one column and row, so an empty grid is zeroed here and measures
    // as padding alone.
    if (n == 0) cols = rws = 0;
    auto length = [](int count, float cell, float gap) { return count > 0 ? count * cell + (count - 1) * gap : 0; };
    return {padding.left + padding.right + length(cols, cellSize.x, spacing.x),
            padding.top + padding.bottom + length(rws, cellSize.y, spacing.y)};
}

void GridLayoutGroup::Rebuild() {
    auto* self = RectTransform::Of(gameObject());
    if (!self) return;
    int n = LayoutChildCount();
    if (n == 0) return;
    int cols, rws;
    GridSize(n, &cols, &rws);
    Vec2 size = self->size();
    Vec2 need{cols * cellSize.x + (cols - 1) * spacing.x, rws * cellSize.y + (rws - 1) * spacing.y};
    Vec2 f = AlignmentFraction(childAlignment);
    // The space left over is split by the alignment fraction: 40 spare units at 0.5 shift the
    // block by 20. Cells larger than the rectangle make it negative.
    float startX = padding.left + (size.x - padding.left - padding.right - need.x) * f.x;
    float startY = padding.top + (size.y - padding.top - padding.bottom - need.y) * f.y;
    int i = 0;
    gameObject().ForEachChild([&](SceneObject& c) {
        if (!TakesPart(c)) return;
        auto* rt = RectTransform::Of(c);
        // Vertical fills each column downwards first: with 2 rows, index 3 lands in column 1, row
        // 1.
        int col = startAxis == Axis::Horizontal ? i % cols : i / rws;
        int row = startAxis == Axis::Horizontal ? i / cols : i % rws;
        ++i;
        if (rt->anchorMin() != Vec2{0, 1} || rt->anchorMax() != Vec2{0, 1}) rt->SetAnchors({0, 1}, {0, 1});
        if (rt->sizeDelta() != cellSize) rt->SetSizeDelta(cellSize);
        Vec2 pivot = rt->pivot();
        float x = startX + col * (cellSize.x + spacing.x) + pivot.x * cellSize.x;
        float y = startY + row * (cellSize.y + spacing.y) + (1 - pivot.y) * cellSize.y;
        // y was measured down from the top edge, while anchored positions grow upwards.
        Vec2 want{x, -y};
        if (rt->anchoredPosition() != want) rt->SetAnchoredPosition(want);
    });
}

void ContentSizeFitter::Fit() {
    auto* rt = RectTransform::Of(gameObject());
    auto* grid = GetComponent<GridLayoutGroup>();
    if (!rt || !grid) return;
    Vec2 want = grid->PreferredSize();
    if (horizontalFit == FitMode::PreferredSize && std::fabs(rt->size().x - want.x) > 1e-4f) {
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, want.x);
    }
    if (verticalFit == FitMode::PreferredSize && std::fabs(rt->size().y - want.y) > 1e-4f) {
        rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, want.y);
    }
}

}  // namespace engine::ui
