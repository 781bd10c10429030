// xwindow_capture: what the X server shows of a top-level window, read back
// with XGetImage and written as a PNG. The window tests compare it with the
// game's own screenshot, so a frame that never reaches the window is caught.
//   xwindow_capture --name TITLE --out FILE [--wait SECONDS]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "engine/render/Bitmap.h"

namespace {

// Depth-first search that tests the window itself before its children, so a window nested inside
// another, such as a window manager's frame, is still found. The name must match exactly. Returns
// 0 when nothing in the tree matches, and the first match wins if several windows share the name.
Window FindByName(Display* d, Window w, const std::string& name) {
    char* wmName = nullptr;
    // Xlib allocates the name and the caller owns it, so the comparison is finished and the string
    // freed before either way out of this block.
    if (XFetchName(d, w, &wmName) && wmName) {
        bool match = name == wmName;
        XFree(wmName);
        if (match) return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    // The child list also belongs to the caller. The loop stops at the first hit but still falls
    // through to the XFree below, which a return from inside the loop would skip.
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; ++i) found = FindByName(d, children[i], name);
        if (children) XFree(children);
    }
    return found;
}

// Counts the zero bits below a channel's mask, which is how far a masked pixel must move right to
// start at bit 0: 0xff0000 gives 16, 0xff00 gives 8. The test for zero keeps an empty mask from
// looping forever; it gives 0.
int Shift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    std::string name, out;
    double waitSeconds = 5;
    // Options are read in pairs. An unknown pair is skipped, and a last option without its value
    // is ignored, so a lone trailing --out ends in the usage message.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--name")
            name = argv[i + 1];
        else if (a == "--out")
            out = argv[i + 1];
        else if (a == "--wait")
            waitSeconds = std::atof(argv[i + 1]);
    }
    if (name.empty() || out.empty()) {
        std::fprintf(stderr, "usage: xwindow_capture --name TITLE --out FILE [--wait SECONDS]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "xwindow_capture: cannot open the display\n");
        return 1;
    }
    Window w = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    // The search comes before the clock test, so even --wait 0 looks once. Repeating it every 50
    // ms lets this start before the window exists.
    while (!(w = FindByName(d, DefaultRootWindow(d), name)) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!w) {
        std::fprintf(stderr, "xwindow_capture: no window named \"%s\"\n", name.c_str());
        XCloseDisplay(d);
        return 1;
    }
    XWindowAttributes at{};
    XGetWindowAttributes(d, w, &at);
    XImage* img = XGetImage(d, w, 0, 0, at.width, at.height, AllPlanes, ZPixmap);
    if (!img) {
        std::fprintf(stderr, "xwindow_capture: the window's pixels cannot be read\n");
        XCloseDisplay(d);
        return 1;
    }
    engine::Bitmap bmp;
    bmp.width = at.width;
    bmp.height = at.height;
    // Widened before multiplying, so the byte count is not computed in int.
    bmp.rgba.resize(static_cast<size_t>(at.width) * at.height * 4);
    int rs = Shift(img->red_mask), gs = Shift(img->green_mask), bs = Shift(img->blue_mask);
    for (int y = 0; y < at.height; ++y)
        for (int x = 0; x < at.width; ++x) {
            unsigned long p = XGetPixel(img, x, y);
            uint8_t* o = bmp.rgba.data() + (static_cast<size_t>(y) * at.width + x) * 4;
            // The masks come from the image, so the channel order is not assumed. With masks
            // 0xff0000, 0xff00 and 0xff, the pixel 0x336699 is stored as 0x33, 0x66, 0x99. The
            // cast keeps eight bits per channel.
            o[0] = static_cast<uint8_t>((p & img->red_mask) >> rs);
            o[1] = static_cast<uint8_t>((p & img->green_mask) >> gs);
            o[2] = static_cast<uint8_t>((p & img->blue_mask) >> bs);
            o[3] = 255;
        }
    // Frees the pixel data together with the image, so this has to follow the last use of img and
    // its masks.
    XDestroyImage(img);
    XCloseDisplay(d);
    if (!bmp.SavePng(out)) {
        std::fprintf(stderr, "xwindow_capture: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%s: %dx%d\n", out.c_str(), bmp.width, bmp.height);
    return 0;
}
