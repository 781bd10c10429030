// ScenePass: the 3D part of a frame. For each camera of the scene, by depth:
// clear, opaque meshes, transparent meshes back to front, then particles.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderStats.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/MeshCache.h"
#include "engine/render/gl/Program.h"
#include "engine/render/gl/TextureCache.h"

namespace engine {
class Scene;
class Camera;
class Material;
}  // namespace engine

namespace engine::gl {

class ScenePass {
public:
    explicit ScenePass(const Api& api) : api_(api) {}
    ~ScenePass();

    bool Init(std::string& error);
    // Draws into the bound target of width × height pixels.
    void Draw(Scene* scene, int width, int height, const Color& fallbackClear, TextureCache& textures,
              MeshCache& meshes, RenderStats& stats);
    // The particle systems marked overUI, through the last camera Draw used;
    // called after the UI is drawn.
    void DrawOverUI(Scene* scene, RenderStats& stats);

private:
    struct Item {
        const GpuMesh* gpu;
        const Material* material;
        Matrix4x4 model;
        float normal[9];
        float depth;
        int order;
    };
    struct Lights {
        Vector3 toLight, color, sky, ground;
    };
    void DrawCamera(Scene* scene, Camera& cam, float aspect, const Lights& lights, TextureCache& textures,
                    MeshCache& meshes, RenderStats& stats);
    void DrawItem(const Item& item, TextureCache& textures, RenderStats& stats);
    void DrawParticles(Scene* scene, Camera& cam, const Matrix4x4& viewProj, const Lights& lights,
                       RenderStats& stats, bool overUI);

    const Api& api_;
    Program mesh_, particle_;
    struct {
        GLint viewProj, model, normalMatrix, uvTransform, color, texture, useTexture, unlit, gloss, cameraPos,
            toLight, lightColor, sky, ground;
    } mu_{};
    struct {
        GLint viewProj, sparkle, toLight;
    } pu_{};
    GLuint particleVao_ = 0, particleVbo_ = 0;
    struct ParticleVertex {
        float position[3];
        float normal[3];
        float uv[2];
        uint8_t color[4];
    };
    std::vector<ParticleVertex> confetti_, sparkles_;
    std::vector<Item> opaque_, transparent_;
    // What the last camera of Draw saw, for DrawOverUI in the same frame.
    Camera* lastCamera_ = nullptr;
    Matrix4x4 lastViewProj_{};
    Lights lastLights_{};
};

}  // namespace engine::gl
