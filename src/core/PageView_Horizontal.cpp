/*
 * Divides the scroll range into page positions and eases the view to one of them. InitStart must
 * run first: while posList is empty, dragging and SetPageTo start no move. Both OnEndDrag and
 * SetPageTo set targetPos and clear stopMove, and Update then moves the view until it arrives and
 * reports through OnMoveEnd.
 */
#include "core/PageView_Horizontal.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

using engine::RectTransform;
using engine::ScrollRect;

void PageView_Horizontal::Reflect(engine::TypeBuilder<PageView_Horizontal>& t) {
    t.Field("smooting", &PageView_Horizontal::smooting).Field("sensitivity", &PageView_Horizontal::sensitivity);
}

void PageView_Horizontal::InitStart(RectTransform* _content, bool needReset) {
    // Without needReset a second call does nothing once rect is set, so pages added or switched
    // off later count only after a reset.
    if (rect && !needReset) return;
    content = _content;
    rect = gameObject()->GetComponent<ScrollRect>();
    if (!content) return;

    int count = 0;
    for (size_t i = 0; i < content->childCount(); ++i)
        if (content->GetChild(i)->gameObject()->activeSelf()) ++count;

    auto* own = dynamic_cast<RectTransform*>(transform());
    engine::Vector2 ownSize = own ? own->size() : engine::Vector2{};
    content->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, ownSize.x * count);
    content->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, ownSize.y);

    posList.clear();
    // One page has nowhere to scroll: it sits at 0 instead of dividing by zero.
    for (int i = 0; i < count; ++i) posList.push_back(count > 1 ? static_cast<float>(i) / (count - 1) : 0.0f);
}

void PageView_Horizontal::Update() {
    if (posList.empty() || isDrag || stopMove) return;
    ScrollRect* sr = rect.Get();
    if (!sr) return;
    startTime += engine::Time::deltaTime();
    // With smooting at 4 the move takes 0.25 seconds. Each step covers the share t of what is
    // left, not of the whole way.
    float t = std::min(startTime * smooting, 1.0f);
    float cur = sr->horizontalNormalizedPosition();
    sr->SetHorizontalNormalizedPosition(cur + (targetPos - cur) * t);
    if (t >= 1.0f) {
        sr->SetHorizontalNormalizedPosition(targetPos);
        // Set before the callback, so OnMoveEnd can start another move with SetPageTo.
        stopMove = true;
        if (OnMoveEnd) OnMoveEnd(currentPageIndex);
    }
}

void PageView_Horizontal::SetPageIndex(int index) {
    if (index == currentPageIndex) return;
    currentPageIndex = index;
    if (OnPageChanged) OnPageChanged(index);
}

void PageView_Horizontal::SetPageTo(int index, bool nodelay) {
    if (index < 0 || index >= static_cast<int>(posList.size())) return;
    SetPageIndex(index);
    targetPos = posList[index];
    stopMove = false;
    // Starting at 1 lets t reach 1 in the next Update, as long as smooting is at least 1.
    startTime = nodelay ? 1.0f : 0.0f;
}

void PageView_Horizontal::OnBeginDrag(engine::PointerEventData&) {
    isDrag = true;
    if (ScrollRect* sr = rect.Get()) startDragPos = sr->horizontalNormalizedPosition();
    startIdx = currentPageIndex;
}

void PageView_Horizontal::OnEndDrag(engine::PointerEventData&) {
    if (posList.empty()) return;
    ScrollRect* sr = rect.Get();
    float cur = sr ? sr->horizontalNormalizedPosition() : 0.0f;
    // Looks ahead by the drag distance: from 0.5 to 0.6 with sensitivity 2 gives 0.8, which of
    // three pages picks the last.
    float p = std::clamp(cur + (cur - startDragPos) * sensitivity, 0.0f, 1.0f);

    int index = 0;
    float best = std::fabs(posList[0] - p);
    for (int i = 1; i < static_cast<int>(posList.size()); ++i) {
        float d = std::fabs(posList[i] - p);
        if (d < best) {  // strictly nearer: a tie keeps the lower page
            best = d;
            index = i;
        }
    }
    index = std::clamp(index, startIdx - 1, startIdx + 1);
    // startIdx can lie past the end after a rebuild with fewer pages: 5 with three pages gives 4
    // above and 2 here.
    index = std::clamp(index, 0, static_cast<int>(posList.size()) - 1);

    SetPageIndex(index);
    targetPos = posList[index];
    isDrag = false;
    startTime = 0;
    stopMove = false;
}
