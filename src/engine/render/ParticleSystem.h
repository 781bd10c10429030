// ParticleSystem: short bursts for celebrations. Simulated on the CPU on the
// game clock (in Update), so it runs the same headless; the renderer only
// reads the particles.
//   confetti  coloured paper quads thrown up along the object's up axis,
//             falling under gravity with air drag, tumbling, fading out;
//   sparkles  small glowing stars that drift and twinkle.
// A system with playOnAwake plays each time its object is switched on;
// switching it off clears it. With overUI it is drawn after the UI, without
// depth, through the camera that drew the scene: a celebration stays in view
// over the screen that opens under it.
//   {"type": "ParticleSystem", "style": "confetti", "burstCount": 120}
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/EnabledSet.h"

namespace engine {

enum class ParticleStyle { Confetti = 0, Sparkles = 1 };

template <>
struct FieldTraits<ParticleStyle> {
    static Json ToJson(const ParticleStyle& v) { return v == ParticleStyle::Sparkles ? "sparkles" : "confetti"; }
    static void FromJson(ParticleStyle& v, const Json& j, LoadContext& ctx);
    static void Copy(ParticleStyle& dst, const ParticleStyle& src, const CopyContext&) { dst = src; }
};

struct Particle {
    Vector3 position;
    Vector3 velocity;
    Quaternion rotation;
    Vector3 spinAxis{0, 1, 0};
    float spinSpeed = 0;  // degrees per second
    float size = 0.1f;
    Color color;
    float age = 0;
    float lifetime = 1;
    float phase = 0;  // flutter and twinkle offset
};

class ParticleSystem : public Component {
    CUPDROP_COMPONENT(ParticleSystem)
public:
    static void Reflect(TypeBuilder<ParticleSystem>& t);

    ParticleStyle style = ParticleStyle::Confetti;
    bool playOnAwake = true;
    bool loop = false;
    float duration = 1.0f;        // one emission cycle, seconds
    int32_t burstCount = 80;      // thrown at the start of each cycle
    float rate = 0.0f;            // more per second during a cycle
    Vector2 lifetime{2.0f, 3.0f};  // min, max seconds
    Vector2 speed{3.0f, 6.0f};     // min, max world units per second
    float spreadAngle = 30.0f;    // half-angle of the cone around up, degrees
    float gravity = 5.0f;         // downwards, units per second squared
    float drag = 1.2f;            // velocity lost per second, as a fraction
    Vector2 size{0.08f, 0.14f};    // min, max world units
    float spin = 540.0f;          // max tumbling speed, degrees per second
    float emitterRadius = 0.1f;
    std::vector<Color> colors;    // empty: bright pastels
    int32_t maxParticles = 600;
    uint32_t seed = 0;            // 0: taken from the object
    float fadeOut = 0.35f;        // last part of a life (fraction) spent fading
    bool overUI = false;

    void Play();
    // Stops emitting; particles in flight finish unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    // From Play until stopped, or until a single cycle has emitted and its
    // particles have gone.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Opacity of a particle now (fade out; sparkles twinkle).
    float AlphaOf(const Particle& p) const;

    // Advances by dt seconds; Update calls it with the frame's game time.
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static const EnabledSet<ParticleSystem>& Enabled();

private:
    void Emit(int count);
    float Rand01();
    float RandRange(Vector2 range) { return range.x + (range.y - range.x) * Rand01(); }

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0;
    float rateCarry_ = 0;
    uint64_t rng_ = 0;
    uint32_t plays_ = 0;
};

}  // namespace engine
