#pragma once
// The interface toolkit (namespace engine::ui), by header:
//   UISystem.h             layout, drawing and touch routing of every canvas (add after InputSystem)
//   Canvas.h               screen-space roots with a reference resolution, sorting layer and order
//   RectTransform.h        anchors, pivot, anchoredPosition, sizeDelta, stretch, world corners
//   RectTransformUtility.h screen <-> element conversions
//   Graphic.h, Image.h, Text.h          drawn elements (sprites, nine-slice, fills, labels)
//   Selectable.h, Button.h, Slider.h    touch controls with press feedback (Button.h has Toggle)
//   ScrollRect.h           vertical scroll list with inertia and clipping
//   GridLayoutGroup.h      grid of cells, ContentSizeFitter
//   CanvasGroup.h          subtree alpha, interactable, blocksRaycasts; RectMask2D
//   PopupAnimator.h        "Open" / "Close" states with clip lengths on real time
//   UITweens.h             fades and colour tweens
//   UIEvent.h              listener lists
// Touch input itself is platform/input/Input.h.

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/PopupAnimator.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvent.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/UITweens.h"
