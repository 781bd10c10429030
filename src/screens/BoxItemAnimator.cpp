/*
 * Plays a chest's opening and puts the chest back to closed, using tweens on its body, lid and
 * glow. Awake records the authored pose, which then serves both ways: ShowClosed restores it and
 * PlayOpen computes its targets from it. Control enters through SetBool, which starts the opening
 * when "open" turns from false to true, and through OnEnable, which clears the parameters and
 * closes the chest. Both paths kill running tweens before touching the parts.
 */
#include "screens/BoxItemAnimator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/tween/Tween.h"

void BoxItemAnimator::Reflect(engine::TypeBuilder<BoxItemAnimator>& t) {
    t.Field("body", &BoxItemAnimator::body)
        .Field("lid", &BoxItemAnimator::lid)
        .Field("glow", &BoxItemAnimator::glow)
        .Field("openSeconds", &BoxItemAnimator::openSeconds);
}

void BoxItemAnimator::Awake() {
    // The authored pose is the closed chest.
    if (engine::Transform* b = body.Get()) bodyScale_ = b->localScale();
    if (engine::Transform* l = lid.Get()) {
        lidPosition_ = l->localPosition();
        lidRotation_ = l->localRotation();
    }
    // Kept with its authored alpha, because ShowClosed sets the alpha to zero and PlayOpen needs
    // the original value as its fade target.
    if (engine::Image* g = glow.Get()) glowColor_ = g->color();
    // Until this is set, ShowClosed leaves the parts alone, so the members' default values cannot
    // overwrite the authored pose.
    poseKept_ = true;
}

void BoxItemAnimator::OnEnable() {
    params_.clear();
    ShowClosed();
}

void BoxItemAnimator::SetBool(const std::string& name, bool value) {
    // Read before the write so that a repeated true does not restart the opening; a name not in
    // the map reads as false.
    const bool was = GetBool(name);
    params_[name] = value;
    if (name == kOpen && value && !was) PlayOpen();
}

bool BoxItemAnimator::GetBool(const std::string& name) const {
    auto it = params_.find(name);
    return it != params_.end() && it->second;
}

void BoxItemAnimator::KillTweens() {
    if (engine::Transform* b = body.Get()) engine::Tween::KillAll(b);
    if (engine::Transform* l = lid.Get()) engine::Tween::KillAll(l);
    if (engine::Image* g = glow.Get()) engine::Tween::KillAll(g);
}

void BoxItemAnimator::ShowClosed() {
    // Tweens go first, since one still running would move the parts away from the pose set below.
    KillTweens();
    opening_ = false;
    if (!poseKept_) return;
    if (engine::Transform* b = body.Get()) b->SetLocalScale(bodyScale_);
    if (engine::Transform* l = lid.Get()) {
        l->SetLocalPosition(lidPosition_);
        l->SetLocalRotation(lidRotation_);
    }
    if (engine::Image* g = glow.Get()) {
        engine::Color c = glowColor_;
        c.a = 0;
        g->SetColor(c);
        g->transform()->SetLocalScale(engine::Vector3{0.3f, 0.3f, 1});
    }
}

void BoxItemAnimator::PlayOpen() {
    KillTweens();
    opening_ = true;
    const float d = openSeconds;
    // A quick squash of the body, as if something pushed the lid from inside.
    if (engine::Transform* b = body.Get()) {
        // From a body scale of (1, 1, 1) this gives (1.12, 0.86, 1): wider and flatter.
        engine::Vector3 squash{bodyScale_.x * 1.12f, bodyScale_.y * 0.86f, bodyScale_.z};
        // The squash takes 0.3 of the length and the recovery 0.7, so at 0.4 s they last 0.12 s
        // and 0.28 s and end with the lid. The callback holds a Ref because the body may be gone
        // by then.
        engine::Tween::Scale(b, squash, d * 0.3f).SetEase(engine::Ease::OutQuad).OnComplete([r = engine::Ref<engine::Transform>(b), s = bodyScale_, d] {
            if (engine::Transform* t = r.Get()) engine::Tween::Scale(t, s, d * 0.7f).SetEase(engine::Ease::OutBack);
        });
    }
    // The lid swings up and aside, tilting back; kept low so that on the top
    // row it stays clear of the hint line above the chests.
    if (engine::Transform* l = lid.Get()) {
        // Measured from the kept closed position, not the current one, so repeated openings do not
        // drift.
        engine::Vector3 up = lidPosition_;
        up.y += 20;
        up.x += 36;
        engine::Tween::LocalMove(l, up, d).SetEase(engine::Ease::OutBack);
        engine::Tween::LocalRotate(l, engine::Vector3{0, 0, -18}, d).SetEase(engine::Ease::OutQuad);
    }
    // A warm glow swells behind the chest.
    if (engine::Image* g = glow.Get()) {
        engine::Tween::Scale(g->transform(), engine::Vector3{1, 1, 1}, d).SetEase(engine::Ease::OutCubic);
        engine::Tween::Fade(g, glowColor_.a, d * 0.5f).SetEase(engine::Ease::OutQuad);
    }
}
