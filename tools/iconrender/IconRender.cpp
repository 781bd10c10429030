/*
 * Draws skin models as pictures with a transparent background. ReadJobs turns the item table into
 * a list of models and icon names, and Renderer::Draw takes one of these at a time. Draw loads the
 * model, has Frame place the camera around its vertices, and renders it once over black and once
 * over white. Matte recovers colour and alpha from the pair, and Downsample shrinks the enlarged
 * result to the asked size. ContactSheet stands apart and lays finished pictures out in a grid.
 */
#include "IconRender.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/GameRegistry.h"
#include "engine/app/PrefabLoader.h"
#include "engine/core/Log.h"
#include "engine/core/MeshFilter.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace fs = std::filesystem;
using engine::Bitmap;
using engine::Quaternion;
using engine::Vector3;

namespace iconrender {

// Collects the records of type 1 and 2 in table order, without repeats. A malformed table throws
// and yields no partial list; the message names the file and, for a bad record, its index counted
// from 0.
std::vector<Job> ReadJobs(const fs::path& table) {
    std::ifstream in(table);
    if (!in) throw std::runtime_error(table.string() + ": cannot be read");
    nlohmann::json j;
    try {
        in >> j;
    } catch (const nlohmann::json::exception& e) {
        // Rethrown with the file's name, which the parser's own message lacks.
        throw std::runtime_error(table.string() + ": " + e.what());
    }
    if (!j.is_array()) throw std::runtime_error(table.string() + ": not an array of records");
    std::vector<Job> jobs;
    std::set<std::string> seen;
    for (size_t i = 0; i < j.size(); ++i) {
        const auto& r = j[i];
        auto where = [&](const char* what) {
            return table.string() + ": record " + std::to_string(i) + ": " + what;
        };
        // A negative or fractional number or a string fails here too, not just an absent field.
        if (!r.is_object() || !r.contains("Type") || !r["Type"].is_number_unsigned())
            throw std::runtime_error(where("no Type"));
        uint32_t type = r["Type"].get<uint32_t>();
        // Skipped before the Model and Icon checks, so records of other types may lack both.
        if (type != 1 && type != 2) continue;
        if (!r.contains("Model") || !r["Model"].is_string() || !r.contains("Icon") || !r["Icon"].is_string())
            throw std::runtime_error(where("a skin needs a Model and an Icon"));
        Job job{r["Model"].get<std::string>(), r["Icon"].get<std::string>(), type};
        // Names become file names under the asset folder: keep them plain.
        for (const std::string* name : {&job.model, &job.icon})
            if (name->empty() || name->find_first_of("/\\") != std::string::npos || *name == "." || *name == "..")
                throw std::runtime_error(where("a Model or Icon that is not a plain name"));
        // The line break keeps the pairs "ab", "c" and "a", "bc" apart. Type is not part of the
        // key: when a pair comes again with the other type, the first record's type stands. The
        // key is built before the job is moved from.
        if (seen.insert(job.model + "\n" + job.icon).second) jobs.push_back(std::move(job));
    }
    return jobs;
}

// Needs two renders of the same view that differ only in background. A pixel reading 100 over
// black and 228 over white in its three channels differs by 384 in sum, so alpha is 1 - 384/765,
// about 0.498. Dividing 100 by that gives colour 201, stored with alpha 127.
Bitmap Matte(const Bitmap& overBlack, const Bitmap& overWhite) {
    if (overBlack.width != overWhite.width || overBlack.height != overWhite.height)
        throw std::invalid_argument("Matte: the two pictures differ in size");
    Bitmap out;
    out.width = overBlack.width;
    out.height = overBlack.height;
    out.rgba.resize(overBlack.rgba.size());
    for (size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
        // Over black a pixel is a*c; over white a*c + (1 - a): the difference is 1 - a.
        float diff = 0;
        for (int c = 0; c < 3; ++c) diff += static_cast<float>(overWhite.rgba[i + c]) - overBlack.rgba[i + c];
        // Averaging three channels evens out rounding, and the clamp catches a pixel that came out
        // darker over white than over black.
        float a = std::clamp(1.0f - diff / (3 * 255.0f), 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c) {
            // At alpha 0 there is no colour to recover; black is stored and the division avoided.
            float v = a > 0 ? overBlack.rgba[i + c] / a : 0.0f;
            out.rgba[i + c] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
        }
        out.rgba[i + 3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
    }
    return out;
}

// Averages blocks of factor by factor pixels. Columns and rows left over at the right and bottom
// are dropped: 101 pixels at factor 2 become 50.
Bitmap Downsample(const Bitmap& image, int factor) {
    if (factor <= 1) return image;
    Bitmap out;
    out.width = image.width / factor;
    out.height = image.height / factor;
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const uint8_t* p = image.Pixel(x * factor + dx, y * factor + dy);
                    float a = p[3] / 255.0f;
                    // Colour is weighted by alpha so clear pixels do not darken the edges. One
                    // opaque pixel of 200 among three clear ones stays 200 with alpha 64; a plain
                    // average would give 50.
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * a;
                    sum[3] += a;
                }
            uint8_t* q = out.rgba.data() + (static_cast<size_t>(y) * out.width + x) * 4;
            for (int c = 0; c < 3; ++c) q[c] = sum[3] > 0 ? static_cast<uint8_t>(sum[c] / sum[3] + 0.5f) : 0;
            q[3] = static_cast<uint8_t>(sum[3] / (factor * factor) * 255.0f + 0.5f);
        }
    return out;
}

// Cells are squares as large as the longest side of any picture, so mixed sizes fit. No pictures
// or no columns gives an empty bitmap. Background components are taken to lie between 0 and 1.
Bitmap ContactSheet(const std::vector<Bitmap>& pictures, int columns, engine::Color background) {
    Bitmap out;
    if (pictures.empty() || columns <= 0) return out;
    int cell = 0;
    for (const Bitmap& p : pictures) cell = std::max({cell, p.width, p.height});
    // Rounds up, so a partly filled last row counts: 7 pictures in 3 columns need 3 rows.
    int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
    out.width = cell * columns;
    out.height = cell * rows;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    const float bg[3] = {background.r * 255, background.g * 255, background.b * 255};
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) out.rgba[i + c] = static_cast<uint8_t>(bg[c]);
        out.rgba[i + 3] = 255;
    }
    for (size_t n = 0; n < pictures.size(); ++n) {
        const Bitmap& p = pictures[n];
        int ox = static_cast<int>(n % columns) * cell + (cell - p.width) / 2;
        int oy = static_cast<int>(n / columns) * cell + (cell - p.height) / 2;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const uint8_t* s = p.Pixel(x, y);
                uint8_t* d = out.rgba.data() + (static_cast<size_t>(oy + y) * out.width + ox + x) * 4;
                float a = s[3] / 255.0f;
                // Blends over what is already there; the sheet's own alpha stays at 255.
                for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(s[c] * a + d[c] * (1 - a) + 0.5f);
            }
    }
    return out;
}

// The rotation is fixed by the angles, so only the position is searched for. The same limit serves
// width and height, which suits a square picture. The margin is the share left free on each side
// and must stay below 0.5.
View Frame(const std::vector<Vector3>& points, float yawDeg, float pitchDeg, float fovDeg, float margin) {
    View v;
    v.fieldOfView = fovDeg;
    v.rotation = Quaternion::Euler(pitchDeg, yawDeg, 0);
    const Vector3 right = v.rotation * Vector3::Right();
    const Vector3 up = v.rotation * Vector3::Up();
    const Vector3 forward = v.rotation * Vector3::Forward();
    if (points.empty()) {
        // With nothing to fit, looks at the origin from 5 units away.
        v.position = -forward * 5.0f;
        return v;
    }
    Vector3 lo = points.front(), hi = points.front();
    for (const Vector3& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    Vector3 target = (lo + hi) * 0.5f;
    // Half the view's extent at depth 1, less the margin: 25 degrees and 0.04 give about 0.222 *
    // 0.92 = 0.204.
    const float t = std::tan(fovDeg * 0.5f * engine::kDeg2Rad) * (1.0f - 2.0f * margin);
    float distance = 1.0f;
    // Fit, then centre what is seen, a few times: centring changes the fit a little.
    for (int pass = 0; pass < 4; ++pass) {
        distance = 0;
        for (const Vector3& p : points) {
            Vector3 rel = p - target;
            float x = Vector3::Dot(rel, right), y = Vector3::Dot(rel, up), z = Vector3::Dot(rel, forward);
            // A point at depth distance + z is inside when its offset is at most t times that
            // depth. Solved for distance, an offset of 1 with t 0.2 and z 0.5 needs 4.5; the most
            // demanding point decides.
            distance = std::max({distance, std::abs(x) / t - z, std::abs(y) / t - z});
        }
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const Vector3& p : points) {
            Vector3 rel = p - target;
            float depth = distance + Vector3::Dot(rel, forward);
            float x = Vector3::Dot(rel, right) / depth, y = Vector3::Dot(rel, up) / depth;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        // The middle of the seen extent is scaled back to the target's depth. A view from -0.1 to
        // 0.2 at distance 10 moves the target by 0.5.
        target += right * ((minX + maxX) * 0.5f * distance) + up * ((minY + maxY) * 0.5f * distance);
    }
    v.position = target - forward * distance;
    return v;
}

// The engine renderer is built on the window, so it is declared after it and destroyed first.
struct Renderer::Impl {
    Options options;
    engine::Window window;
    std::unique_ptr<engine::Renderer> renderer;
    bool ok = false;
};

// A failed window or renderer does not throw: ok stays false and Draw then returns nothing.
Renderer::Renderer(Options options) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.options = std::move(options);
    // Raised to at least 1 before the window is sized. A size of 256 at factor 4 opens 1024
    // pixels, which Draw later shrinks back by the same factor.
    m.options.supersample = std::max(1, m.options.supersample);
    RegisterGameTypes();
    engine::WindowOptions wo;
    wo.width = wo.height = m.options.size * m.options.supersample;
    wo.offscreen = true;
    wo.resizable = false;
    wo.highDpi = false;
    wo.vsync = false;
    wo.title = "iconrender";
    if (!m.window.Open(wo)) return;
    engine::RendererOptions ro;
    ro.assetRoot = m.options.assets;
    m.renderer = std::make_unique<engine::Renderer>(m.window, ro);
    m.ok = m.renderer->ok();
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Renderer::~Renderer() = default;

bool Renderer::ok() const { return impl_->ok; }

// Each job gets fresh scenes, so nothing is carried over from the model before. A model that fails
// is logged and gives no picture, leaving the caller free to go on.
std::optional<Bitmap> Renderer::Draw(const Job& job) {
    Impl& m = *impl_;
    if (!m.ok) return std::nullopt;
    // Holds the loaded prefab apart from the rendered scene, so only its instance is drawn.
    engine::Scene templates("Templates", false);
    engine::Scene scene("Icon", true);
    engine::Scene::SetActive(&scene);
    // Declared after the scene, so it runs first on every way out and the active pointer is
    // cleared before the scene is gone.
    struct Deactivate {
        ~Deactivate() { engine::Scene::SetActive(nullptr); }
    } deactivate;

    engine::GameObject* model = nullptr;
    try {
        engine::PrefabLoader loader(m.options.assets);
        engine::GameObject* tmpl = loader.LoadPrefab(templates, "prefab/Model/" + job.model);
        model = tmpl ? scene.Instantiate(tmpl) : nullptr;
    } catch (const std::exception& e) {
        spdlog::error("{}: {}", job.model, e.what());
        return std::nullopt;
    }
    if (!model) {
        spdlog::error("{}: the model did not load", job.model);
        return std::nullopt;
    }

    // Every drawn vertex, so the frame hugs the silhouette (a ball's box would leave it small).
    std::vector<Vector3> points;
    for (engine::MeshRenderer* r : model->GetComponentsInChildren<engine::MeshRenderer>()) {
        engine::MeshFilter* f = r->meshFilter();
        const engine::Mesh* mesh = f ? f->mesh() : nullptr;
        if (!mesh) continue;
        // Frame works in world space, so each vertex goes through its own part's transform.
        engine::Matrix4x4 toWorld = r->transform()->localToWorldMatrix();
        for (const Vector3& p : mesh->positions) points.push_back(toWorld.MultiplyPoint(p));
    }
    if (points.empty()) {
        spdlog::error("{}: the model has nothing to draw", job.model);
        return std::nullopt;
    }

    // Characters turned a little to show they are boxes; pins from slightly above.
    const bool pin = job.type == 2;
    View view = Frame(points, pin ? -10.0f : -16.0f, pin ? 14.0f : 10.0f, 25.0f, pin ? 0.06f : 0.04f);

    engine::GameObject* cam = scene.CreateGameObject("Icon Camera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->fieldOfView = view.fieldOfView;
    // The distance Frame finds depends on the model's size; parts outside 0.05 to 100 units are
    // clipped.
    camera->nearClipPlane = 0.05f;
    camera->farClipPlane = 100.0f;
    cam->transform()->SetPosition(view.position);
    cam->transform()->SetRotation(view.rotation);
    // The game's light, so a picture looks like the model in play.
    engine::GameObject* sun = scene.CreateGameObject("Icon Light");
    sun->AddComponent<engine::Light>();
    sun->transform()->SetRotation(Quaternion::Euler(50, -30, 0));

    Bitmap over[2];
    const engine::Color backgrounds[2] = {engine::Color(0, 0, 0, 1), engine::Color(1, 1, 1, 1)};
    // Only the background changes between the two renders. Black comes first because Matte expects
    // that order.
    for (int i = 0; i < 2; ++i) {
        camera->backgroundColor = backgrounds[i];
        m.renderer->Render(&scene);
        if (!m.renderer->ReadPixels(over[i])) {
            spdlog::error("{}: the frame could not be read", job.model);
            return std::nullopt;
        }
    }
    m.renderer->Present();
    // Matting comes before shrinking, so alpha is known for each fine pixel when the blocks are
    // averaged.
    return Downsample(Matte(over[0], over[1]), m.options.supersample);
}

}  // namespace iconrender
