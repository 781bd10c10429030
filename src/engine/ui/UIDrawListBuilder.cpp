/*
 * Fills the draw list in one pass: a walker visits the nodes of the root canvases, and its visit
 * points one shared mesh builder at the node before each enabled graphic there adds its quads.
 */
#include "engine/ui/UIDrawListBuilder.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIMeshBuilder.h"
#include "engine/ui/UIWalker.h"

namespace engine {
namespace {

class DrawWalker : public UIWalker {
public:
    explicit DrawWalker(UIMeshBuilder& mb) : mb_(mb) {}
    // Counts graphics asked to populate, including those whose quads were all clipped away.
    size_t drawn = 0;

protected:
    void Visit(const UINode& n) override {
        if (!n.rectTransform) return;
        for (size_t i = 1; i < n.gameObject->componentCount(); ++i) {
            auto* g = UICast<Graphic>(n.gameObject->componentAt(i));
            if (!g || !g->enabled()) continue;
            mb_.Begin(n.world, n.rect, n.clip, n.clipRect);
            g->Populate(mb_);
            ++drawn;
        }
    }

private:
    UIMeshBuilder& mb_;
};

}  // namespace

size_t UIDrawListBuilder::Build(const Scene& scene, UIDrawList& out) {
    out.Clear();
    // Set before any quad is emitted, since untextured quads look for the atlas to share its
    // pages.
    out.glyphs = &FontLibrary::atlas();
    UIMeshBuilder mb(out);
    DrawWalker w(mb);
    for (Canvas* c : Canvas::RootCanvases(scene)) {
        mb.SetCanvasScale(c->scaleFactor());
        w.Walk(*c);
    }
    return w.drawn;
}

}  // namespace engine
