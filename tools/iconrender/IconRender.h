// The shop pictures of the skins, drawn from their models with the game's own
// renderer: each model alone, framed to fill a square, on a transparent
// background. The renderer's frames are opaque, so every picture is drawn
// twice, over black and over white, and the alpha is read from the difference
// (exact for the soft edges the multisampling leaves).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Mesh.h"
#include "engine/render/Bitmap.h"

namespace iconrender {

// One picture to make: the model under "prefab/Model/" and the picture name
// under "Image/Model/", for a shop record of Type 1 (character) or 2 (pin).
struct Job {
    std::string model;
    std::string icon;
    uint32_t type = 0;
};

// The Type 1 and 2 records of a shop table in its JSON form, in table order;
// a model named twice is drawn once. Throws std::runtime_error naming the file.
std::vector<Job> ReadJobs(const std::filesystem::path& table);

// The picture with alpha from the same view over black and over white (same size).
engine::Bitmap Matte(const engine::Bitmap& overBlack, const engine::Bitmap& overWhite);
// Averages factor x factor blocks (alpha-weighted, so edges keep their colour).
engine::Bitmap Downsample(const engine::Bitmap& image, int factor);
// Pictures side by side in rows over a solid colour, for looking at a whole set at once.
engine::Bitmap ContactSheet(const std::vector<engine::Bitmap>& pictures, int columns, engine::Color background);

// A camera that looks at `points` from the given turn and tilt and fits them in
// a square view with `margin` (a fraction of the view) left free at the sides.
struct View {
    engine::Vector3 position;
    engine::Quaternion rotation;
    float fieldOfView = 25.0f;
};
View Frame(const std::vector<engine::Vector3>& points, float yawDeg, float pitchDeg, float fovDeg, float margin);

struct Options {
    std::filesystem::path assets;  // the asset folder: prefab/Model/ and the textures
    int size = 256;                // pixels per side of a picture
    int supersample = 2;           // drawn this many times larger, then averaged down
};

// Draws models; holds an offscreen window and its renderer.
class Renderer {
public:
    explicit Renderer(Options options);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when no GL context could be made (logged).
    bool ok() const;
    // The picture of one model; none (logged) when the model does not load or has nothing to draw.
    std::optional<engine::Bitmap> Draw(const Job& job);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace iconrender
