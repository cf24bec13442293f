/*
 * Draws a resizable border with a background, and a tutorial box that fits such a frame to its
 * text and fades it. A frame recomputes the geometry of its pieces from its current size at each
 * paint, so `SetSize` needs no follow-up call, while `SetStyle` only exchanges textures and
 * measures. The tutorial box works the same way: `ShowText` and `HideText` set a target alpha, and
 * `Paint` lays out the label, sizes the frame and moves the alpha towards the target.
 */
#include "game/gui/frame.h"

#include <algorithm>

#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_ports.h"

namespace gui {

namespace {

// One entry per piece, in the order of `Frame::Piece`; it must match the positions in
// `Frame::Paint`.
constexpr int kPieceAlign[Frame::kPieceCount] = {0x44, 0x41, 0x41, 0x09, 0x09, 0x09, 0x0c, 0x0c};

// The first eight follow the order of `Frame::Piece`; the last, at index `kPieceCount`, is the
// background.
constexpr const char* kSecondSetNames[Frame::kPieceCount + 1] = {
    "art/gui/textures/final_gui/gui_frame01_nw.png",     "art/gui/textures/final_gui/gui_frame01_n.png",
    "art/gui/textures/final_gui/gui_frame01_ne.png",     "art/gui/textures/final_gui/gui_frame01_e.png",
    "art/gui/textures/final_gui/gui_frame01_se.png",     "art/gui/textures/final_gui/gui_frame01_s.png",
    "art/gui/textures/final_gui/gui_frame01_sw.png",     "art/gui/textures/final_gui/gui_frame01_w.png",
    "art/gui/textures/final_gui/gui_backgrnd_box02.png",
};

struct SecondSetTextures {
    std::array<v3d_CUtilPtr<v3d_CEngTex>, Frame::kPieceCount + 1> textures;
};

std::array<v3d_CUtilPtr<v3d_CEngTex>, Frame::kPieceCount + 1>& SecondSet() {
    return base::GameValue<SecondSetTextures>().textures;
}

struct TutorViewHolder {
    v3d_CUtilPtr<TutorView> view;
};

// Size and position start at zero, since `Frame::Paint` sets both before it draws the piece.
v3d_CUtilPtr<Tex> MakePiece(Widget* frame) {
    v3d_CUtilPtr<Tex> piece = new Tex({0.0f, 0.0f}, nullptr, {0.0f, 0.0f});
    piece->SetParent(frame);
    return piece;
}

}  // namespace

v3d_CUtilPtr<TutorView>& CurrentTutorView() noexcept {
    return base::GameValue<TutorViewHolder>().view;
}

void ReleaseFrameSecondSet() noexcept {
    // Looks the set up instead of going through `SecondSet()`; when the lookup answers null there
    // is nothing to drop.
    if (SecondSetTextures* set = base::FindGameValue<SecondSetTextures>())
        for (auto& texture : set->textures) texture.Reset();
}

// ---- Frame --------------------------------------------------------------------------------------

Frame::Frame() {
    for (int i = 0; i < kPieceCount; ++i) {
        m_pieces[static_cast<std::size_t>(i)] = MakePiece(this);
        m_pieces[static_cast<std::size_t>(i)]->SetAlign(kPieceAlign[i]);
    }
    m_background = MakePiece(this);
}

Frame::~Frame() = default;

void Frame::Paint(float frameTime) {
    const Vec2 b = m_borderSize;
    const Vec2 s = m_size;
    // Corners take the border size, and edges stretch along one side. For a frame of 100 by 50
    // with border 8, the north piece is 100 by 8 and the east piece 8 by 50, anchored at (100, 0).
    const Vec2 sizes[kPieceCount] = {b, {s.x, b.y}, b, {b.x, s.y}, b, {s.x, b.y}, b, {b.x, s.y}};
    const Vec2 positions[kPieceCount] = {{0, 0}, {0, 0}, {s.x, 0}, {s.x, 0}, {s.x, s.y}, {0, s.y}, {0, s.y}, {0, 0}};
    for (int i = 0; i < kPieceCount; ++i) {
        Tex& piece = *m_pieces[static_cast<std::size_t>(i)];
        piece.SetSize(sizes[i]);
        piece.SetPos(positions[i]);
    }
    // The overhang counts on both sides: 100 by 50 with overhang 6 gives 112 by 62 at (-6, -6).
    m_background->SetSize({s.x + 2 * m_overhang.x, s.y + 2 * m_overhang.y});
    m_background->SetPos(-m_overhang);
    // Painted before the pieces, so the border draws over the part of the background that reaches
    // beneath it.
    if (m_background->IsVisible()) m_background->Paint(frameTime);
    for (const auto& piece : m_pieces) piece->Paint(frameTime);
}

void Frame::SetAlpha(float alpha) {
    for (const auto& piece : m_pieces) piece->SetAlpha(alpha);
    m_background->SetAlpha(alpha);
    Widget::SetAlpha(alpha);
}

void Frame::SetColor(std::uint32_t argb) {
    for (const auto& piece : m_pieces) piece->SetColor(argb);
}

void Frame::TakeTextures(const std::array<v3d_CEngTex*, kPieceCount>& pieces, v3d_CEngTex* background) {
    for (int i = 0; i < kPieceCount; ++i)
        m_pieces[static_cast<std::size_t>(i)]->texture = pieces[static_cast<std::size_t>(i)];
    m_background->texture = background;
}

// Any style other than 1, 3 and 14 changes nothing. Style 14 takes the textures away but keeps the
// border size and overhang of the style before.
void Frame::SetStyle(int style) {
    switch (style) {
        case 1: {
            std::array<v3d_CEngTex*, kPieceCount> pieces{};
            for (int i = 0; i < kPieceCount; ++i) {
                // Relies on the eight frame textures of `SharedTex` being consecutive from
                // `kFrameNW`, in the order of `Frame::Piece`.
                pieces[static_cast<std::size_t>(i)] =
                    GetSharedTex(static_cast<SharedTex>(static_cast<int>(SharedTex::kFrameNW) + i));
            }
            TakeTextures(pieces, GetSharedTex(SharedTex::kBackgroundBox));
            m_borderSize = {8.0f, 8.0f};
            m_overhang = {6.0f, 6.0f};
            break;
        }
        case 3: {
            auto& set = SecondSet();
            Painter& painter = GetPainter();
            // Each call loads all nine again and replaces the references held for the whole
            // process. A missing texture leaves null, and its piece goes without one.
            for (std::size_t i = 0; i < set.size(); ++i) set[i] = painter.LoadTexture(v3d_CUtilStr(kSecondSetNames[i]));
            std::array<v3d_CEngTex*, kPieceCount> pieces{};
            for (std::size_t i = 0; i < pieces.size(); ++i) pieces[i] = set[i].Get();
            TakeTextures(pieces, set[kPieceCount].Get());
            m_background->SetColor(0xFFFFFFFFu);
            m_borderSize = {16.0f, 16.0f};
            m_overhang = {10.0f, 10.0f};
            break;
        }
        case 14:
            ReleaseFrameSecondSet();
            TakeTextures({}, nullptr);
            break;
        default: break;
    }
}

// ---- TutorView ----------------------------------------------------------------------------------

TutorView::TutorView() : m_label(new Label({0.0f, 0.0f}, GetFontOfType(1), Align::kLeft)), m_frame(new Frame) {
    m_label->SetMaxSize({400.0f, 200.0f});
    m_frame->SetStyle(1);
    m_pos = {320.0f, 96.0f};
    m_align = Align::kCentreX | Align::kTop;
    AddChild(m_frame.Get());
    AddChild(m_label.Get());
    m_visible = false;
}

void TutorView::ShowText(int textId) {
    m_label->SetTextId(textId);
    SetVisible(true);
    // Restarts the fade from 0 even when a text is already showing. At the default speed of 0.75
    // the full fade takes about 1.33 seconds.
    alphaNow = 0.0f;
    alphaTarget = 1.0f;
}

void TutorView::Paint(float frameTime) {
    // The layout comes first because the frame and the view both take their size from the label.
    m_label->Layout();
    m_frame->SetSize(m_label->GetSize());
    SetSize(m_label->GetSize());
    if (fading && alphaNow != alphaTarget) {
        const float step = fadeSpeed * frameTime;
        // The clamp lands exactly on the target, which the exact float comparisons here depend on.
        // Fading out from 0.05 with a step of 0.075 gives 0, not -0.025.
        alphaNow =
            alphaNow < alphaTarget ? std::min(alphaNow + step, alphaTarget) : std::max(alphaNow - step, alphaTarget);
        SetAlpha(alphaNow);
        if (alphaNow == 0.0f) {
            SetVisible(false);
            m_label->ClearText();
        }
    }
    // With the tutorial preference off, the fade above still runs and can still hide the view;
    // only the drawing is left out.
    if (base::Globals().prefs.tutorial) Window::Paint(frameTime);
}

}  // namespace gui
