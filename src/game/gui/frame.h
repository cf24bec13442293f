/// `gui::Frame`: a border of eight texture pieces around a background, and `gui::TutorView`, the
/// fading tutorial box of a frame and a label.
///
/// The border lies outside the frame's own rectangle; the background covers the rectangle and an
/// overhang around it. Style 1 takes the shared textures; style 3 loads a second set of its own into
/// process-wide references (released by style 14 and with the shared textures). A piece without a
/// texture draws as a flat quad. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "game/gui/gui_tex.h"
#include "game/gui/label.h"
#include "game/gui/window.h"

namespace gui {

class Frame : public Widget {
public:
    /// The pieces in drawing order around the frame.
    enum Piece : int { kNorthWest, kNorth, kNorthEast, kEast, kSouthEast, kSouth, kSouthWest, kWest, kPieceCount };

    Frame();
    ~Frame() override;

    void Paint(float frameTime) override;
    void SetAlpha(float alpha) override;
    void SetStyle(int style) override;

    /// Colours the eight border pieces, not the background.
    virtual void SetColor(std::uint32_t argb);

    Tex& GetPiece(int piece) noexcept { return *m_pieces[static_cast<std::size_t>(piece)]; }
    Tex& GetBackground() noexcept { return *m_background; }
    Vec2 GetBorderSize() const noexcept { return m_borderSize; }
    Vec2 GetOverhang() const noexcept { return m_overhang; }

private:
    void TakeTextures(const std::array<v3d_CEngTex*, kPieceCount>& pieces, v3d_CEngTex* background);

    std::array<v3d_CUtilPtr<Tex>, kPieceCount> m_pieces;
    v3d_CUtilPtr<Tex> m_background;
    Vec2 m_borderSize{5.0f, 5.0f};
    Vec2 m_overhang;
};

/// Drops the frame's second set of textures.
void ReleaseFrameSecondSet() noexcept;

class TutorView : public Window {
public:
    TutorView();

    void Paint(float frameTime) override;

    /// Shows the text of the text id, fading in from 0.
    void ShowText(int textId);
    /// Fades out; the view hides once it reaches 0.
    void HideText() { alphaTarget = 0.0f; }

    Label& GetLabel() noexcept { return *m_label; }
    Frame& GetFrame() noexcept { return *m_frame; }

    bool fading = true;
    float alphaNow = 0.0f;
    float alphaTarget = 0.0f;
    /// Alpha per second.
    float fadeSpeed = 0.75f;

private:
    v3d_CUtilPtr<Label> m_label;
    v3d_CUtilPtr<Frame> m_frame;
};

/// The process-wide tutorial view; empty until the front end makes it. Scripts show and hide their
/// hints through it.
v3d_CUtilPtr<TutorView>& CurrentTutorView() noexcept;

}  // namespace gui
