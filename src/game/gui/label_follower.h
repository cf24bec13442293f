/// `gui::LabelFollower`: keeps a label of the heads-up pieces (the subtitle, the on-screen texts)
/// current outside the menus, where no screen lays it out again.
///
/// The font is looked up by type in the font manager's table at each update, so a label made before
/// the fonts, or living through their reload, uses whatever the table holds then (font type 1 to 4;
/// another type has no font and the label draws nothing). The label is laid out again when the font,
/// its size, the display height or the text language changed since its last update, and a text given
/// by text id is looked up again after a language switch, so that labels already shown follow it.
/// Main thread only.
///
///     gui::LabelFollower follow(2);
///     follow.Update(*label);  // before painting it
///     label->Paint(dt);
#pragma once

#include <string>

#include "game/gui/label.h"

namespace gui {

class LabelFollower {
public:
    explicit LabelFollower(int fontType) noexcept : m_fontType(fontType) {}

    /// The font of the follower's type now, or null.
    Font* GetFont() const noexcept;
    /// Sets the label's text from the text id in the current language and remembers the id.
    void SetTextId(Label& label, int id);
    /// Brings the label's font, text and layout up to date.
    void Update(Label& label);

private:
    struct Key {
        Font* font = nullptr;
        int pixelSize = 0;
        int lineHeight = 0;
        int displayHeight = -1;
        std::string language;
        bool operator==(const Key&) const = default;
    };

    Key CurrentKey() const;

    int m_fontType;
    /// The text id the label's text came from, -1 for none.
    int m_textId = -1;
    /// What the label was last laid out for.
    Key m_key;
};

}  // namespace gui
