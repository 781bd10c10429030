/*
 * Emits and moves short-lived particles on the CPU. OnEnable puts the system in a shared set and
 * may call Play, which seeds the generator and throws the first burst; Update then feeds game time
 * to Simulate, which emits, moves, ages and removes particles in that order. Positions and
 * velocities are in world space, so moving the object later affects only new particles. AlphaOf
 * derives opacity from age on request and changes nothing.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// Never destroyed: components may leave it while statics are being torn down.
EnabledSet<ParticleSystem>& ParticleSet() {
    static auto* s = new EnabledSet<ParticleSystem>();
    return *s;
}

const Color kPastels[] = {
    Color::FromHex(0xFF8FAB), Color::FromHex(0xFFD166), Color::FromHex(0x7FD6FF), Color::FromHex(0x9BE7A0),
    Color::FromHex(0xC3A6FF), Color::FromHex(0xFFB38A), Color::FromHex(0xFFFFFF),
};
}  // namespace

void FieldTraits<ParticleStyle>::FromJson(ParticleStyle& v, const Json& j, LoadContext& ctx) {
    // Any other value leaves v as it was and is reported through ctx.
    if (j == "confetti")
        v = ParticleStyle::Confetti;
    else if (j == "sparkles")
        v = ParticleStyle::Sparkles;
    else
        ctx.Fail("expected a particle style: \"confetti\" or \"sparkles\"");
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    using P = ParticleSystem;
    t.Field("style", &P::style)
        .Field("playOnAwake", &P::playOnAwake)
        .Field("loop", &P::loop)
        .Field("duration", &P::duration)
        .Field("burstCount", &P::burstCount)
        .Field("rate", &P::rate)
        .Field("lifetime", &P::lifetime)
        .Field("speed", &P::speed)
        .Field("spreadAngle", &P::spreadAngle)
        .Field("gravity", &P::gravity)
        .Field("drag", &P::drag)
        .Field("size", &P::size)
        .Field("spin", &P::spin)
        .Field("emitterRadius", &P::emitterRadius)
        .Field("colors", &P::colors)
        .Field("maxParticles", &P::maxParticles)
        .Field("seed", &P::seed)
        .Field("fadeOut", &P::fadeOut)
        .Field("overUI", &P::overUI);
}

// A private generator: effects must not draw from the game's random source,
// or turning confetti on would change which level comes next.
float ParticleSystem::Rand01() {
    // The state moves on by a fixed odd step and a mixed copy becomes the output. The top 24 bits
    // are kept because a float holds them exactly, so the result is at least 0 and stays below 1
    // (at most 16777215 / 16777216).
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Play() {
    // Without a seed the object's index supplies one: index 3 gives 3 * 1048576 + 20973 = 3166701.
    // Adding plays_ makes each replay differ, while the same seed and play number start from the
    // same state.
    uint64_t base = seed != 0 ? seed : (static_cast<uint64_t>(Id().index) << 20) + 0x51ED;
    rng_ = base * 0x100000001B3ull + plays_++;
    playing_ = emitting_ = true;
    cycleTime_ = 0;
    // Particles still in flight from an earlier play are kept, and they count towards maxParticles
    // in the burst below.
    rateCarry_ = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = emitting_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    Transform* t = transform();
    Vector3 origin = t ? t->position() : Vector3{};
    Quaternion rot = t ? t->rotation() : Quaternion{};
    const float cosSpread = std::cos(std::clamp(spreadAngle, 0.0f, 180.0f) * kDeg2Rad);
    // The cap is tested for each particle and the excess is dropped, not postponed: with 580
    // alive, a cap of 600 and a burst of 80, only 20 appear.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Particle p;
        // A direction in the cone around local up, uniform over its cap.
        float cz = 1 - Rand01() * (1 - cosSpread);
        // cz is the cosine of the angle from up; a spread of 30 degrees keeps it between about
        // 0.866 and 1. The max stops rounding from passing a negative number to sqrt.
        float sz = std::sqrt(std::max(0.0f, 1 - cz * cz));
        float phi = Rand01() * 2 * kPi;
        Vector3 dir = rot * Vector3{sz * std::cos(phi), cz, sz * std::sin(phi)};
        Vector3 jitter{Rand01() * 2 - 1, Rand01() * 2 - 1, Rand01() * 2 - 1};
        p.position = origin + jitter * emitterRadius;
        p.velocity = dir * RandRange(speed);
        p.rotation = Quaternion::Euler(Rand01() * 360, Rand01() * 360, Rand01() * 360);
        p.spinAxis = Vector3{Rand01() * 2 - 1, Rand01() * 2 - 1, Rand01() * 2 - 1}.Normalized();
        if (p.spinAxis.SqrLength() == 0) p.spinAxis = Vector3::Up();
        p.spinSpeed = (Rand01() * 2 - 1) * spin;
        p.size = RandRange(size);
        size_t nColors = colors.empty() ? std::size(kPastels) : colors.size();
        // Truncation turns the random fraction into an index: 0.5 with 7 colours gives 3. The min
        // keeps it inside the list.
        size_t pick = std::min(static_cast<size_t>(Rand01() * static_cast<float>(nColors)), nColors - 1);
        p.color = colors.empty() ? kPastels[pick] : colors[pick];
        // AlphaOf divides by the lifetime, so it must stay above zero even if the range is set to
        // 0.
        p.lifetime = std::max(RandRange(lifetime), 0.01f);
        p.phase = Rand01() * 2 * kPi;
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    if (emitting_) {
        cycleTime_ += dt;
        if (rate > 0) {
            // Whole particles are emitted and the fraction is carried over, so low rates work at
            // high frame rates. At 20 per second and steps of 0.016 s the carry grows by 0.32; the
            // fourth step reaches 1.28, emits one and keeps 0.28.
            rateCarry_ += rate * dt;
            int n = static_cast<int>(rateCarry_);
            rateCarry_ -= static_cast<float>(n);
            Emit(n);
        }
        if (cycleTime_ >= duration) {
            if (loop) {
                // Keeps the overshoot so cycles do not drift: 1.02 s into a 1 s cycle becomes
                // 0.02. A step spanning several cycles still gives one burst, and the lower limit
                // avoids fmod by zero.
                cycleTime_ = std::fmod(cycleTime_, std::max(duration, 1e-3f));
                Emit(burstCount);
            } else {
                emitting_ = false;
            }
        }
    }
    // Exponential decay makes the damping independent of how time is split into steps: two half
    // steps multiply to the same factor as one whole step. Negative drag counts as none.
    const float damp = std::exp(-std::max(drag, 0.0f) * dt);
    const bool confetti = style == ParticleStyle::Confetti;
    for (Particle& p : particles_) {
        // Particles emitted earlier in this call are also moved and aged by the full dt.
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.velocity *= damp;
        if (confetti) {
            // Paper flutters sideways as it falls.
            float w = std::sin(p.age * 5.0f + p.phase) * 1.5f * dt;
            p.velocity.x += w;
            p.velocity.z += std::cos(p.age * 4.0f + p.phase) * 1.5f * dt;
        }
        p.position += p.velocity * dt;
        // The turn is applied on the left, so spinAxis is a world axis. Normalizing stops rounding
        // errors from building up over many steps.
        p.rotation = (Quaternion::AngleAxis(p.spinSpeed * dt, p.spinAxis) * p.rotation).Normalized();
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    // A looping system keeps emitting_ set, so it goes on playing until Stop, even while no
    // particle is alive.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

float ParticleSystem::AlphaOf(const Particle& p) const {
    float life = p.age / p.lifetime;
    float a = 1.0f;
    float f = std::clamp(fadeOut, 0.0f, 1.0f);
    // With fadeOut 0.35 the fade begins at 65% of the life; at 82.5% the opacity is 0.175 / 0.35 =
    // 0.5. Testing f first avoids dividing by zero.
    if (f > 0 && life > 1 - f) a = std::max(0.0f, (1 - life) / f);
    // A quick fade in keeps new particles from popping.
    a *= std::min(1.0f, p.age / 0.06f);
    // The factor swings between 0.3 and 1, and the random phase keeps sparkles from twinkling in
    // step.
    if (style == ParticleStyle::Sparkles) a *= 0.65f + 0.35f * std::sin(p.age * 14.0f + p.phase);
    return std::clamp(a, 0.0f, 1.0f) * p.color.a;
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::OnEnable() {
    ParticleSet().Add(this);
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    ParticleSet().Remove(this);
    Stop(true);
}

const EnabledSet<ParticleSystem>& ParticleSystem::Enabled() { return ParticleSet(); }

}  // namespace engine
