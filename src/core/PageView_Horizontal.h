// PageView_Horizontal: page snapping for a horizontal scroll view. The content
// gets one page per active child; a drag snaps to the nearest page (never more
// than one page per drag); SetPageTo animates to a page.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class RectTransform;
class ScrollRect;
}  // namespace engine

class PageView_Horizontal : public engine::Component, public engine::IBeginDragHandler, public engine::IEndDragHandler {
    CUPDROP_COMPONENT(PageView_Horizontal)
public:
    static void Reflect(engine::TypeBuilder<PageView_Horizontal>& t);

    engine::Ref<engine::ScrollRect> rect;
    float targetPos = 0;
    bool isDrag = false;
    std::vector<float> posList;
    int currentPageIndex = 0;
    std::function<void(int)> OnPageChanged;
    std::function<void(int)> OnMoveEnd;
    engine::Ref<engine::RectTransform> content;
    bool stopMove = true;
    float smooting = 4;
    float sensitivity = 0;
    float startTime = 0;
    float startDragPos = 0;
    int startIdx = 0;

    void InitStart(engine::RectTransform* _content, bool needReset = false);
    int GetCurPageIndex() const { return currentPageIndex; }
    int GetMaxIdx() const { return static_cast<int>(posList.size()) - 1; }
    void SetPageTo(int index, bool nodelay = false);
    void SetPageIndex(int index);
    bool IsMoving() const { return isDrag || !stopMove; }

    void Update() override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
};
