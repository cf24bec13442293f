/// The two services that the interface's fonts use and that other parts of the game own: the painter
/// (the interface renderer, which knows the display and draws textured quads) and the input display
/// (the input converter, which knows the bindings and how each input is shown).
///
/// Both are `GamePort`s (game/base/ports.h): every call is safe at any time and, while no owner is
/// set, answers the default written beside it, so fonts measure and lay out without a renderer and
/// markup expands to nothing without bindings. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "eng/interf/eng_res.h"
#include "game/base/ports.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace gui {

/// A rectangle in display pixels, x to the right and y downwards from the top-left corner. Corners lie
/// on pixel edges (a pixel's centre is half a pixel in), so a rectangle at whole (x, y) of w × h covers
/// exactly the pixels x to x + w - 1 and y to y + h - 1, and glyph texels stay one to one.
struct PixelRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

/// A rectangle of a texture in texture coordinates.
struct TexRect {
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
};

class Painter {
public:
    virtual ~Painter() = default;
    /// The display's size in pixels; default 640 by 480, the virtual screen.
    virtual int GetDisplayWidth() { return 640; }
    virtual int GetDisplayHeight() { return 480; }
    /// The texture of that resource name, null when it is missing; default null.
    virtual v3d_CUtilPtr<v3d_CEngTex> LoadTexture(const v3d_CUtilStr& /*name*/) { return {}; }
    /// Draws the texture's rectangle as a quad, clipped by the interface's clip rectangle (which the
    /// painter keeps in virtual-screen units and converts) and tinted by the ARGB colour; a null texture
    /// draws nothing. Default: nothing.
    virtual void DrawClippedRect(v3d_CEngTex* /*texture*/, const PixelRect& /*rect*/, const TexRect& /*uv*/,
                                 std::uint32_t /*argb*/) {}
};

/// How one input shows in text.
struct InputDisplayItem {
    enum class Kind { None, Icon, GuiText, KeyName };
    Kind kind = Kind::None;
    /// An icon: its texture and rectangle.
    v3d_CUtilPtr<v3d_CEngTex> texture;
    TexRect uv;
    /// A text: an interface text number (1 to 191).
    int guiText = 0;
    /// A key name, UTF-8, in the user's keyboard layout.
    v3d_CUtilStr keyName;
};

class InputDisplay {
public:
    virtual ~InputDisplay() = default;
    /// The index-th input (from 0) bound to the game command; false when there is none, also for a
    /// command the bindings do not know. Default false.
    virtual bool GetBoundInput(std::string_view /*command*/, int /*index*/, v3d_CUtilStr& /*input*/) { return false; }
    /// How the input shows on the device in use; kind None when the device has no entry. Default None.
    virtual InputDisplayItem GetItem(const v3d_CUtilStr& /*input*/) { return {}; }
};

inline Painter& GetPainter() noexcept {
    return base::GamePort<Painter>::Get();
}
inline InputDisplay& GetInputDisplay() noexcept {
    return base::GamePort<InputDisplay>::Get();
}

}  // namespace gui
