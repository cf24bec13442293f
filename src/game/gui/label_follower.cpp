/*
 * Compares a snapshot of what the label was last laid out for with the present one; SetTextId and
 * Update store it, and Update leaves the label alone while the two are equal.
 */
#include "game/gui/label_follower.h"

#include "game/gui/font_mgr.h"
#include "game/gui/gui_ports.h"
#include "game/gui/text_database.h"

namespace gui {

Font* LabelFollower::GetFont() const noexcept {
    return GetFontOfType(m_fontType);
}

LabelFollower::Key LabelFollower::CurrentKey() const {
    Key key;
    key.font = GetFont();
    if (key.font != nullptr) {
        key.pixelSize = key.font->GetPixelSize();
        key.lineHeight = key.font->GetLineHeight();
    }
    key.displayHeight = GetPainter().GetDisplayHeight();
    key.language = TextDatabase::GetLanguage();
    return key;
}

void LabelFollower::SetTextId(Label& label, int id) {
    m_textId = id;
    label.SetFont(GetFont());
    label.SetTextId(id);
    m_key = CurrentKey();
}

void LabelFollower::Update(Label& label) {
    Key key = CurrentKey();
    if (key == m_key) return;
    label.SetFont(key.font);
    const bool switched = key.language != m_key.language;
    m_key = std::move(key);
    if (m_textId >= 0 && switched) {
        const std::string before = label.GetText();
        label.SetTextId(m_textId);
        // An equal text does not lay out by itself, so it falls through to the Layout below, which
        // a changed font or size may need.
        if (label.GetText() != before) return;  // laid out with the new text
    }
    label.Layout();
}

}  // namespace gui
