/*
 * Draws a scene's meshes and particles through each of its cameras, lowest depth value first. Init
 * builds the two programs and the particle buffer and must succeed before Draw. Draw picks one
 * light, then clears as each camera asks and calls DrawCamera, which gathers visible items into
 * opaque_ and transparent_, sorts them, and draws opaque, transparent and particles in that order.
 * The last camera, its matrix and the lights are kept for DrawOverUI, a separate later call that
 * draws the particles marked overUI. Both turn depth writes back on before they return, because a
 * later depth clear depends on it.
 */
#include "engine/render/gl/ScenePass.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/gl/Shaders.h"

namespace engine::gl {

namespace {

// Drops alpha. Nothing is clamped, so an intensity above 1 gives components above 1.
Vector3 Rgb(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k}; }

// Inverse transpose of the upper 3×3, up to scale: the cofactor matrix, with
// the sign of the determinant so mirrored objects keep outward normals.
void NormalMatrix(const Matrix4x4& m, float out[9]) {
    // For a scale of (2, 1, 1) the diagonal is 1, 2, 2, which is the inverse scale 0.5, 1, 1 times
    // the determinant 2. Directions come out right but lengths do not, so the result needs
    // normalising. No division is done, so a flattened object with determinant 0 causes no
    // infinities.
    auto a = [&](int r, int c) { return m(r, c); };
    float c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    float c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    float c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    float c10 = a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2);
    float c11 = a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0);
    float c12 = a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1);
    float c20 = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
    float c21 = a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2);
    float c22 = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    float det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    float s = det < 0 ? -1.0f : 1.0f;
    // Column-major: entry (row r, col c) at [c * 3 + r]; N(r, c) = C(r, c).
    const float n[9] = {c00, c10, c20, c01, c11, c21, c02, c12, c22};
    for (int i = 0; i < 9; ++i) out[i] = n[i] * s;
}

struct Plane {
    float a, b, c, d;
};

// A point is inside when -w <= x, y, z <= w in clip space, so each plane is the matrix's w row
// plus or minus its x, y or z row. Normals point inward and are not unit length, which is enough
// because Outside only looks at the sign.
void FrustumPlanes(const Matrix4x4& m, Plane out[6]) {
    auto row = [&](int r) { return Plane{m(r, 0), m(r, 1), m(r, 2), m(r, 3)}; };
    Plane r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto add = [](Plane p, Plane q, float s) { return Plane{p.a + s * q.a, p.b + s * q.b, p.c + s * q.c, p.d + s * q.d}; };
    out[0] = add(r3, r0, 1);
    out[1] = add(r3, r0, -1);
    out[2] = add(r3, r1, 1);
    out[3] = add(r3, r1, -1);
    out[4] = add(r3, r2, 1);
    out[5] = add(r3, r2, -1);
}

bool Outside(const Plane planes[6], const Bounds& b) {
    for (int i = 0; i < 6; ++i) {
        const Plane& p = planes[i];
        // Takes the box corner that lies furthest along the plane's normal; if even that one is
        // behind, the whole box is. For the plane x + 1 >= 0 and a box from x = -3 to -2, the
        // corner gives -2 + 1 = -1, so it is culled. A box near a frustum corner can pass without
        // being visible, which costs a draw but never loses a mesh.
        Vector3 v{p.a >= 0 ? b.max.x : b.min.x, p.b >= 0 ? b.max.y : b.min.y, p.c >= 0 ? b.max.z : b.min.z};
        if (p.a * v.x + p.b * v.y + p.c * v.z + p.d < 0) return true;
    }
    return false;
}

uint8_t ParticleChannel(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

bool InScene(const Component* c, const Scene* scene) { return c->scene() == scene; }

}  // namespace

// Needs the GL context to be current still. Zero names are skipped, so this also works after Init
// has failed or was not called.
ScenePass::~ScenePass() {
    mesh_.Destroy(api_);
    particle_.Destroy(api_);
    if (particleVao_) api_.DeleteVertexArrays(1, &particleVao_);
    if (particleVbo_) api_.DeleteBuffers(1, &particleVbo_);
}

bool ScenePass::Init(std::string& error) {
    if (!mesh_.Build(api_, shaders::kMeshVertex, shaders::kMeshFragment, error)) return false;
    if (!particle_.Build(api_, shaders::kParticleVertex, shaders::kParticleFragment, error)) return false;
    auto u = [&](const char* n) { return mesh_.Uniform(api_, n); };
    // Filled by position: the names must stay in the order of mu_'s fields, or values go to the
    // wrong uniforms. A name the linked program doesn't use gives -1, which GL ignores when it is
    // set. The same goes for pu_.
    mu_ = {u("uViewProj"), u("uModel"), u("uNormalMatrix"), u("uUVTransform"), u("uColor"),
           u("uTexture"), u("uUseTexture"), u("uUnlit"), u("uGloss"), u("uCameraPos"),
           u("uToLight"), u("uLightColor"), u("uSky"), u("uGround")};
    pu_ = {particle_.Uniform(api_, "uViewProj"), particle_.Uniform(api_, "uSparkle"),
           particle_.Uniform(api_, "uToLight")};

    api_.GenVertexArrays(1, &particleVao_);
    api_.GenBuffers(1, &particleVbo_);
    api_.BindVertexArray(particleVao_);
    // The buffer has to be bound before the attribute calls, since each of them records the
    // current array buffer. Locations 0 to 3 carry position, normal, UV and colour, the same as in
    // the mesh buffers.
    api_.BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    const GLsizei stride = sizeof(ParticleVertex);
    api_.EnableVertexAttribArray(0);
    api_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
    api_.EnableVertexAttribArray(1);
    api_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, normal)));
    api_.EnableVertexAttribArray(2);
    api_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
    api_.EnableVertexAttribArray(3);
    api_.VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    api_.BindVertexArray(0);
    return true;
}

void ScenePass::Draw(Scene* scene, int width, int height, const Color& fallbackClear, TextureCache& textures,
                     MeshCache& meshes, RenderStats& stats) {
    // Reset first, so that a frame without cameras leaves DrawOverUI nothing to draw with, not a
    // camera from an earlier frame.
    lastCamera_ = nullptr;
    std::vector<Camera*> cams;
    if (scene)
        Camera::Enabled().ForEach([&](Camera* c) {
            if (InScene(c, scene)) cams.push_back(c);
        });
    // Higher depth draws later, hence on top. The stable sort keeps cameras of equal depth in the
    // order they were listed.
    std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

    // glClear obeys the colour mask, the depth mask and the scissor box, so any of them left over
    // from other drawing would make the clears below partial.
    api_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    api_.DepthMask(GL_TRUE);
    api_.Disable(GL_SCISSOR_TEST);
    if (cams.empty()) {
        api_.ClearColor(fallbackClear.r, fallbackClear.g, fallbackClear.b, 1);
        api_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    Lights lights;
    Light* light = nullptr;
    Light::Enabled().ForEach([&](Light* l) {
        // Only the first enabled light found in this scene is used; others have no effect.
        if (!light && InScene(l, scene)) light = l;
    });
    if (light) {
        // Forward is the way the light shines, so it is negated to point from a surface towards
        // the light.
        lights.toLight = (-light->transform()->forward()).Normalized();
        lights.color = Rgb(light->color, light->intensity);
        lights.sky = Rgb(light->skyColor, light->ambientIntensity);
        lights.ground = Rgb(light->groundColor, light->ambientIntensity);
    } else {
        // Warm sun from above, a little from the front and the right.
        lights.toLight = Vector3{0.35f, 0.85f, -0.4f}.Normalized();
        lights.color = Rgb(Light{}.color, 1.0f);
        lights.sky = Rgb(Light{}.skyColor, Light{}.ambientIntensity);
        lights.ground = Rgb(Light{}.groundColor, Light{}.ambientIntensity);
    }

    // A zero height gives 1 and avoids the division; 1280 by 720 gives about 1.78.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    for (Camera* cam : cams) {
        ++stats.cameras;
        switch (cam->clearFlags) {
            case CameraClearFlags::SolidColor: {
                const Color& c = cam->backgroundColor;
                api_.ClearColor(c.r, c.g, c.b, 1);
                api_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            }
            // Keeps the picture drawn so far but forgets its depth, so this camera's objects cover
            // it whatever their distance. Nothing keeps both, so they can be hidden by what
            // earlier cameras drew.
            case CameraClearFlags::Depth: api_.Clear(GL_DEPTH_BUFFER_BIT); break;
            case CameraClearFlags::Nothing: break;
        }
        DrawCamera(scene, *cam, aspect, lights, textures, meshes, stats);
    }
}

void ScenePass::DrawCamera(Scene* scene, Camera& cam, float aspect, const Lights& lights, TextureCache& textures,
                           MeshCache& meshes, RenderStats& stats) {
    const Matrix4x4 view = cam.worldToCameraMatrix();
    const Matrix4x4 viewProj = cam.projectionMatrix(aspect) * view;
    Plane planes[6];
    FrustumPlanes(viewProj, planes);
    const Vector3 camPos = cam.transform()->position();
    const Vector3 camFwd = cam.transform()->forward();

    opaque_.clear();
    transparent_.clear();
    MeshRenderer::Enabled().ForEach([&](MeshRenderer* r) {
        if (!InScene(r, scene) || r->materials.empty()) return;
        int layer = r->gameObject()->layer();
        // With mask 5 (bits 0 and 2), layer 1 tests 5 & 2 = 0 and is skipped. Layers outside 0 to
        // 31 have no bit and are always drawn; the range check also keeps the shift defined.
        if (layer >= 0 && layer < 32 && !(static_cast<uint32_t>(cam.cullingMask) & (1u << layer))) return;
        MeshFilter* f = r->meshFilter();
        SharedMesh mesh = f ? f->sharedMesh() : nullptr;
        if (!mesh || mesh->indices.empty()) return;
        Item item{};
        item.model = r->transform()->localToWorldMatrix();
        Bounds wb = mesh->bounds().Transformed(item.model);
        // Culled before the cache is asked, so a mesh that has not been in view yet costs no
        // upload.
        if (Outside(planes, wb)) {
            ++stats.meshesCulled;
            return;
        }
        item.gpu = meshes.Get(mesh);
        if (!item.gpu) return;
        NormalMatrix(item.model, item.normal);
        // Distance along the view direction, not straight to the camera, measured at the centre of
        // the world bounds.
        item.depth = Vector3::Dot(wb.center() - camPos, camFwd);
        item.order = r->sortingOrder;
        // One item per material, and each draws the whole mesh: two materials mean two draws of
        // the same triangles. Null slots are skipped.
        for (const MaterialPtr& m : r->materials) {
            if (!m) continue;
            item.material = m.get();
            (m->transparent ? transparent_ : opaque_).push_back(item);
        }
    });
    // Opaque: near to far saves shading; grouped by mesh within equal depth bands is not worth it here.
    std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
    // Blending depends on order: sortingOrder wins, then far to near. Orders 0, 0, 1 with depths
    // 5, 9, 20 draw as 9, 5, 20.
    std::stable_sort(transparent_.begin(), transparent_.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.depth > b.depth;
    });

    // Must come before the uniform calls, which write to the program in use.
    api_.UseProgram(mesh_.id());
    api_.UniformMatrix4fv(mu_.viewProj, 1, GL_FALSE, viewProj.m);
    api_.Uniform3f(mu_.cameraPos, camPos.x, camPos.y, camPos.z);
    api_.Uniform3f(mu_.toLight, lights.toLight.x, lights.toLight.y, lights.toLight.z);
    api_.Uniform3f(mu_.lightColor, lights.color.x, lights.color.y, lights.color.z);
    api_.Uniform3f(mu_.sky, lights.sky.x, lights.sky.y, lights.sky.z);
    api_.Uniform3f(mu_.ground, lights.ground.x, lights.ground.y, lights.ground.z);
    api_.Uniform1i(mu_.texture, 0);
    api_.ActiveTexture(GL_TEXTURE0);
    // Our world looks along +Z, so the view flips handedness: outward faces
    // wind clockwise on screen.
    api_.FrontFace(GL_CW);
    api_.CullFace(GL_BACK);
    // Set again for every camera, since DrawOverUI leaves the depth test off.
    api_.Enable(GL_DEPTH_TEST);
    // Equal depth has to pass, or a second material on the same mesh would be rejected by the
    // depth the first one wrote.
    api_.DepthFunc(GL_LEQUAL);

    api_.Disable(GL_BLEND);
    api_.DepthMask(GL_TRUE);
    for (const Item& it : opaque_) DrawItem(it, textures, stats);

    api_.Enable(GL_BLEND);
    // The source factor is one, so shader output must already be multiplied by its alpha.
    // Half-transparent white arrives as 0.5 and over black gives 0.5 + 0 * 0.5 = 0.5.
    api_.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still tested against opaque depth but write none, so they can't
    // hide each other or the particles that follow.
    api_.DepthMask(GL_FALSE);
    for (const Item& it : transparent_) DrawItem(it, textures, stats);

    DrawParticles(scene, cam, viewProj, lights, stats, false);
    // Overwritten by each camera, so the last one drawn remains. It is a plain pointer: the camera
    // must stay alive until DrawOverUI has run.
    lastCamera_ = &cam;
    lastViewProj_ = viewProj;
    lastLights_ = lights;

    // Without this the next camera's clear would leave the old depth values in place.
    api_.DepthMask(GL_TRUE);
    api_.Disable(GL_BLEND);
    api_.BindVertexArray(0);
}

void ScenePass::DrawItem(const Item& it, TextureCache& textures, RenderStats& stats) {
    const Material& m = *it.material;
    // Set for each item, because the previous item or a particle pass may have left culling the
    // other way.
    if (m.doubleSided)
        api_.Disable(GL_CULL_FACE);
    else
        api_.Enable(GL_CULL_FACE);
    api_.UniformMatrix4fv(mu_.model, 1, GL_FALSE, it.model.m);
    api_.UniformMatrix3fv(mu_.normalMatrix, 1, GL_FALSE, it.normal);
    api_.Uniform4f(mu_.uvTransform, m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
    api_.Uniform4f(mu_.color, m.color.r, m.color.g, m.color.b, m.color.a);
    api_.Uniform1f(mu_.gloss, std::clamp(m.glossiness, 0.0f, 1.0f));
    api_.Uniform1i(mu_.unlit, m.unlit ? 1 : 0);
    const bool textured = !m.texture.empty();
    api_.Uniform1i(mu_.useTexture, textured ? 1 : 0);
    if (textured) api_.BindTexture(GL_TEXTURE_2D, textures.Get(m.texture, true).id);
    api_.BindVertexArray(it.gpu->vao);
    // The null pointer means offset 0 in the index buffer recorded by the vertex array; the
    // indices are the 32-bit ones MeshCache uploaded.
    api_.DrawElements(GL_TRIANGLES, it.gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.meshesDrawn;
    ++stats.drawCalls;
}

void ScenePass::DrawOverUI(Scene* scene, RenderStats& stats) {
    Camera* cam = lastCamera_;
    // Taken once: a second call without a new Draw in between does nothing.
    lastCamera_ = nullptr;
    if (!cam) return;
    // The interface may have written any depth, so these particles ignore it and land on top.
    api_.Disable(GL_DEPTH_TEST);
    api_.DepthMask(GL_FALSE);
    api_.Enable(GL_BLEND);
    api_.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    DrawParticles(scene, *cam, lastViewProj_, lastLights_, stats, true);
    api_.DepthMask(GL_TRUE);
    api_.Disable(GL_BLEND);
    api_.BindVertexArray(0);
}

// Builds all quads on the CPU in world space, then draws them in at most two calls. Blending and
// depth state are the caller's job; overUI selects which systems take part, so each one is drawn
// in just one of the two passes.
void ScenePass::DrawParticles(Scene* scene, Camera& cam, const Matrix4x4& viewProj, const Lights& lights,
                              RenderStats& stats, bool overUI) {
    confetti_.clear();
    sparkles_.clear();
    const Vector3 right = cam.transform()->right();
    const Vector3 up = cam.transform()->up();
    ParticleSystem::Enabled().ForEach([&](ParticleSystem* ps) {
        if (!InScene(ps, scene) || ps->particleCount() == 0 || ps->overUI != overUI) return;
        int layer = ps->gameObject()->layer();
        if (layer >= 0 && layer < 32 && !(static_cast<uint32_t>(cam.cullingMask) & (1u << layer))) return;
        const bool sparkle = ps->style == ParticleStyle::Sparkles;
        auto& out = sparkle ? sparkles_ : confetti_;
        for (const Particle& p : ps->particles()) {
            float a = ps->AlphaOf(p);
            // Skips particles that are all but invisible: 0.003 is less than one step of 8-bit
            // alpha.
            if (a <= 0.003f) continue;
            uint8_t col[4] = {ParticleChannel(p.color.r), ParticleChannel(p.color.g), ParticleChannel(p.color.b), ParticleChannel(a)};
            Vector3 c[4];
            Vector3 n;
            if (sparkle) {
                // Offsets along the camera's own axes keep the quad facing the viewer. Size is
                // half the width here, so 0.1 gives a square 0.2 across.
                Vector3 r = right * p.size, u = up * p.size;
                c[0] = p.position - r - u;
                c[1] = p.position + r - u;
                c[2] = p.position + r + u;
                c[3] = p.position - r + u;
                n = -cam.transform()->forward();
            } else {
                // Paper strips a little longer than wide.
                Vector3 r = p.rotation * Vector3{p.size * 0.5f, 0, 0};
                // Offsets are half extents: size 0.1 gives a strip 0.1 wide and 0.16 long, turned
                // by the particle's own rotation.
                Vector3 u = p.rotation * Vector3{0, p.size * 0.8f, 0};
                c[0] = p.position - r - u;
                c[1] = p.position + r - u;
                c[2] = p.position + r + u;
                c[3] = p.position - r + u;
                n = p.rotation * Vector3::Forward();
            }
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // Two triangles sharing the diagonal from corner 0 to 2, without an index buffer;
            // hence the division by 6 when particles are counted.
            const int order[6] = {0, 1, 2, 0, 2, 3};
            for (int k : order) {
                ParticleVertex v{{c[k].x, c[k].y, c[k].z}, {n.x, n.y, n.z}, {uv[k][0], uv[k][1]},
                                 {col[0], col[1], col[2], col[3]}};
                out.push_back(v);
            }
        }
    });
    if (confetti_.empty() && sparkles_.empty()) return;
    stats.particles += static_cast<int>((confetti_.size() + sparkles_.size()) / 6);

    api_.UseProgram(particle_.id());
    api_.UniformMatrix4fv(pu_.viewProj, 1, GL_FALSE, viewProj.m);
    api_.Uniform3f(pu_.toLight, lights.toLight.x, lights.toLight.y, lights.toLight.z);
    // Strips tumble and have to be seen from both sides.
    api_.Disable(GL_CULL_FACE);
    api_.BindVertexArray(particleVao_);
    // The array buffer binding is not part of the vertex array, so it is bound again for
    // BufferData.
    api_.BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    // Confetti first, sparkles blended over it. The pass number doubles as the uSparkle value, 0
    // or 1.
    for (int pass = 0; pass < 2; ++pass) {
        auto& verts = pass == 0 ? confetti_ : sparkles_;
        if (verts.empty()) continue;
        api_.Uniform1i(pu_.sparkle, pass);
        // Replaces the whole store each time; a draw already issued still uses the data it was
        // given.
        api_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(ParticleVertex)), verts.data(),
                        GL_STREAM_DRAW);
        api_.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
        ++stats.drawCalls;
    }
    api_.UseProgram(mesh_.id());
}

}  // namespace engine::gl
