/*
 * Shows a list of saves of any length through a fixed set of kRows buttons that are refilled as
 * the list scrolls. m_selection and each row's commandValue are indices into m_entries, not row
 * numbers. Input changes the selection and m_targetScroll; Paint then refills the rows, glides
 * m_displayedScroll towards the target and places the rows by its fraction. Picking a row sends
 * "load" or "save" with the index to the owner, or first opens a question when an existing save
 * would be replaced. While that question is open the rows are frozen.
 */
#include "game/frontend/file_view.h"

#include <algorithm>
#include <cmath>

#include "frm/actor/cmd_table.h"
#include "game/base/globals.h"
#include "game/frontend/front_end.h"
#include "game/frontend/front_end_values.h"
#include "game/frontend/screen_support.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_render.h"
#include "game/sound/positional_sound.h"
#include "game/world/save_game_manager.h"
#include "platform/file_replacement.h"

namespace frontend {

namespace {

constexpr gui::Vec2 kViewSize{400.0f, 300.0f};
constexpr gui::Vec2 kRowSize{400.0f, 70.0f};
constexpr std::uint32_t kFocusedTint = 0xFFFFFFFFu;
constexpr std::uint32_t kUnfocusedTint = 0xFFAAAAAAu;
constexpr std::uint32_t kNoThumbnail = 0xFF000000u;
/// Rows below this alpha take no clicks.
constexpr float kMinClickAlpha = 0.02f;
constexpr int kNewSlotText = 10;

// A bare ".sav" is refused because the name must be longer than the extension. The comparison is
// case-sensitive.
bool IsSaveName(std::string_view name) {
    constexpr std::string_view kExtension = ".sav";
    return name.size() > kExtension.size() && name.substr(name.size() - kExtension.size()) == kExtension;
}

}  // namespace

// Limits the platform's clean-up to names that IsSaveName accepts and passes its result on. Reload
// runs it before listing.
int RemoveAbandonedSaveFiles(std::string_view folder) {
    return platform::RemoveAbandonedReplacements(folder, &IsSaveName);
}

// ---- Rows -----------------------------------------------------------------------------------------

FileViewButton::FileViewButton(FileView& view)
    : m_view(&view),
      m_label(new gui::Label({93.2f, 32.0f}, gui::GetFontOfType(3), gui::Align::kLeft)),
      m_thumbnail(new gui::Tex({5.0f, 3.0f}, nullptr, {640.0f, 480.0f})) {
    SetSize(kRowSize);
    SetMinSize({400.0f, 20.0f});
    SetMaxSize(kRowSize);
    m_label->SetAlign(gui::Align::kLeft | gui::Align::kCentreY);
    // 88.2 is the part taken by the thumbnail, its left margin of 5 plus its width of 83.2, which
    // leaves 311.8. The label starts another 5 units on, at 93.2.
    m_label->SetSize({400.0f - 88.2f, 64.0f});
    m_label->SetMaxSize({400.0f - 88.2f, 64.0f});
    // Label and thumbnail get a parent but are not added as children, so Paint and SetAlpha below
    // have to pass their calls on by hand.
    m_label->SetParent(this);
    m_thumbnail->SetSize({83.2f, 64.0f});
    m_thumbnail->SetParent(this);
    // The row's background is the chat-bubble texture of the label buttons, in white.
    SetAllImages(gui::GetSharedTex(gui::SharedTex::kChatBubbles), true);
    for (int state = 0; state < 3; ++state) GetImage(state).SetColor(0xFFFFFFFFu);
    command = "button";
    target = &view;
}

void FileViewButton::Paint(float frameTime) {
    if (!IsVisible()) return;
    GfxButton::Paint(frameTime);
    const bool focused = HasFocus();
    // The colours are chosen anew on each paint, so a change of focus or of the row's entry needs
    // no other update. A row without a picture shows a black area.
    m_thumbnail->SetColor(!hasThumbnail ? kNoThumbnail : focused ? kFocusedTint : kUnfocusedTint);
    m_thumbnail->Paint(frameTime);
    m_label->SetColor(focused ? kFocusedTint : kUnfocusedTint);
    m_label->Paint(frameTime);
}

void FileViewButton::SetFocus() {
    GfxButton::SetFocus();
    m_pressed = 0;
    // commandValue is the index of the entry now shown in this row, so RefreshRows must have set
    // it before the row gets focus.
    if (FileView* view = m_view.Get()) view->SetSelection(commandValue);
}

void FileViewButton::KillFocus() {
    GfxButton::KillFocus();
    // Reports that nothing is selected; the view still has the last real selection in
    // m_remembered.
    if (FileView* view = m_view.Get()) view->SetSelection(-1);
}

void FileViewButton::SetAlpha(float alpha) {
    GfxButton::SetAlpha(alpha);
    m_label->SetAlpha(alpha);
    m_thumbnail->SetAlpha(alpha);
}

// ---- The view -------------------------------------------------------------------------------------

FileView::FileView(Mode mode, gui::Widget* owner)
    : m_mode(mode),
      m_confirm(new gui::Window()),
      m_cancel(new gui::LabelButton(gui::GetFontOfType(3), {10.0f, 10.0f}, {300.0f, 300.0f})),
      m_replace(new gui::LabelButton(gui::GetFontOfType(3), {10.0f, 10.0f}, {300.0f, 300.0f})),
      m_background(new gui::Tex({0.0f, 0.0f}, nullptr, {0.0f, 0.0f})),
      m_owner(owner) {
    SetSize(kViewSize);
    SetMinSize(kViewSize);
    SetMaxSize(kViewSize);
    // The same buttons serve for the life of the view; these positions are replaced by Paint on
    // each frame.
    for (int i = 0; i < kRows; ++i) {
        m_rows[i] = new FileViewButton(*this);
        m_rows[i]->SetPos({0.0f, static_cast<float>(i) * kRowPitch});
        AddChild(m_rows[i].Get());
    }
    // Covers the whole 640 by 480 layout, while the background inside it is sized to a single row
    // by PlaceConfirm.
    m_confirm->SetSize({640.0f, 480.0f});
    m_background->SetColor(0xFF112233u);
    m_background->SetAlpha(0.9f);
    m_confirm->AddChild(m_background.Get());
    const struct {
        gui::LabelButton* button;
        const char* command;
    } buttons[] = {{m_replace.Get(), "replace"}, {m_cancel.Get(), "cancel"}};
    for (const auto& b : buttons) {
        b.button->SetAlign(gui::Align::kCentreX | gui::Align::kCentreY);
        b.button->SetStyle(1);
        b.button->command = b.command;
        b.button->target = this;
        m_confirm->AddChild(b.button);
    }
    m_cancel->SetNeighbour(gui::kLeftward, m_replace.Get(), true);
    m_confirm->SetNeighbour(gui::kLeftward, m_replace.Get(), false);
    m_confirm->SetNeighbour(gui::kRightward, m_cancel.Get(), false);
    m_confirm->SetVisible(false);
    AddChild(m_confirm.Get());
    RefreshTexts();
}

void FileView::RefreshTexts() {
    m_replace->SetText(GuiText(11));
    m_cancel->SetText(GuiText(12));
}

void FileView::ClearRowTexts() {
    for (const auto& row : m_rows) row->GetLabel().ClearText();
}

// Has to run before m_entries is cleared, because the texture ids are kept nowhere else here. An
// id is zeroed once released, so a second call does nothing more.
void FileView::ReleaseThumbnails() {
    world::SaveGameManager* saves = m_saves.Get();
    for (world::SaveSlot& entry : m_entries) {
        if (saves != nullptr && entry.thumbnailTexture != 0) saves->ReleaseThumbnail(entry);
        entry.thumbnailTexture = 0;
    }
}

// The order matters: the thumbnails of the old list are released first, since both branches then
// drop the entries that hold them.
void FileView::Show(bool shown) {
    HideConfirm();
    ReleaseThumbnails();
    if (shown) {
        Reload();
    } else {
        m_entries.clear();
        m_entryTexts.clear();
        ClearRowTexts();
    }
    Window::Show(shown);
    // The confirmation shows only when asked for.
    m_confirm->Show(false);
}

// Reads the list anew and resets selection and scroll to the top. It clears the entries without
// releasing their textures, so the caller has to do that first, as Show does.
void FileView::Reload() {
    m_entries.clear();
    if (world::SaveGameManager* saves = m_saves.Get()) {
        const v3d_CUtilStr folder = saves->GetSaveDir();
        if (!folder.IsEmpty()) RemoveAbandonedSaveFiles(folder.View());
        saves->ListSaves(m_entries);
        if (m_mode == Mode::Save) {
            // One more than the highest slot, so that a slot number can be the index directly;
            // index 0 stays unused.
            std::vector<bool> used(world::kMaxSaveSlot + 1, false);
            // Saving offers numbered slots alone. Other kinds are dropped before the marking
            // below, so that their numbers do not make a slot look taken.
            std::erase_if(m_entries, [](const world::SaveSlot& e) { return e.kind != world::SaveKind::Slot; });
            for (const world::SaveSlot& e : m_entries) {
                // The range test keeps a number outside the slots from indexing past the vector.
                if (e.number >= 1 && e.number <= world::kMaxSaveSlot) used[static_cast<std::size_t>(e.number)] = true;
            }
            if (!saves->IsSaveDisabled()) {
                // Puts one placeholder for the lowest free slot at the front: with 1, 2 and 4 in
                // use, it is 3. With all slots in use none is added, and a save can only replace
                // another.
                for (int n = 1; n <= world::kMaxSaveSlot; ++n) {
                    if (used[static_cast<std::size_t>(n)]) continue;
                    world::SaveSlot fresh;
                    fresh.kind = world::SaveKind::Slot;
                    fresh.number = n;
                    fresh.placeholder = true;
                    m_entries.insert(m_entries.begin(), fresh);
                    break;
                }
            }
        }
    }
    ClearRowTexts();
    m_entryTexts.assign(m_entries.size(), {});
    m_selection = 0;
    m_remembered = 0;
    m_targetScroll = 0.0f;
    m_displayedScroll = 0.0f;
}

// Builds the label when it is first needed and keeps it, an empty string meaning not yet built.
// The index must be in range. The reference stays valid until the list is reloaded or cleared.
const std::string& FileView::EntryText(int index) {
    std::string& text = m_entryTexts[static_cast<std::size_t>(index)];
    if (!text.empty()) return text;
    world::SaveSlot& entry = m_entries[static_cast<std::size_t>(index)];
    world::SaveGameManager* saves = m_saves.Get();
    if (!entry.placeholder && saves != nullptr) {
        // Keeps at most the first 255 bytes of the label.
        text.assign(saves->FormatSlotLabel(entry).View().substr(0, 255));
    } else {
        text = GuiText(kNewSlotText);
    }
    return text;
}

void FileView::RefreshRows() {
    // With the question open, the rows keep their entries, so PlaceConfirm can still find the one
    // to be replaced, and the focus is not pulled back from the buttons to the list.
    if (m_confirmShown) return;
    for (const auto& row : m_rows) row->SetVisible(false);
    // The whole part of the scroll is the first entry shown: at 2.25 that is entry 2, and Paint
    // uses the 0.25 to shift the rows.
    const int first = static_cast<int>(m_displayedScroll);
    world::SaveGameManager* saves = m_saves.Get();
    for (int i = 0; i < GetCount(); ++i) {
        world::SaveSlot& entry = m_entries[static_cast<std::size_t>(i)];
        // Textures outside the visible window are released before new ones are loaded, so no more
        // than kRows entries hold one, however long the list is.
        if ((i < first || i > first + kRows - 1) && entry.thumbnailTexture != 0) {
            if (saves != nullptr) saves->ReleaseThumbnail(entry);
            entry.thumbnailTexture = 0;
        }
    }
    for (int r = 0; r < kRows; ++r) {
        const int index = first + r;
        if (index < 0 || index >= GetCount()) break;
        world::SaveSlot& entry = m_entries[static_cast<std::size_t>(index)];
        FileViewButton& row = *m_rows[r];
        const std::string& text = EntryText(index);
        if (row.GetLabel().GetText() != text) row.GetLabel().SetText(text);
        // Loads a picture when its entry first comes into view. If the id is still 0 afterwards,
        // the row is marked as having none and paints black.
        if (saves != nullptr && entry.thumbnailTexture == 0 && entry.hasThumbnail) saves->LoadThumbnail(entry);
        row.hasThumbnail = entry.thumbnailTexture != 0;
        row.GetThumbnail().texId = entry.thumbnailTexture;
        row.commandValue = index;
        row.SetVisible(true);
        // Focus follows the selection, not the button: after a scroll step the same entry may sit
        // in another row. commandValue is set above because the row's SetFocus reports it to the
        // view.
        if (HasFocus() && m_focused && index == m_selection && !row.HasFocus()) gui::SetFocus(&row);
    }
}

void FileView::Paint(float frameTime) {
    gui::GuiClipRect& clip = gui::GuiState().clip;
    const gui::Vec2 corner = GetScreenRect();
    // The clip area reaches 5 units beyond the view on each side. It is shared GUI state, so it is
    // switched off again at the end.
    clip = {true, corner.x - 5.0f, corner.y - 5.0f, corner.x + m_size.x + 5.0f, corner.y + m_size.y + 5.0f};
    RefreshRows();
    // The visible share of the top row. At scroll 2.25 it is 0.75: the rows move up by a quarter
    // of the pitch, the top row has alpha 0.75 and the last one 0.25. At a whole scroll it is 1
    // and the last row is invisible and disabled.
    const float frac = 1.0f - (m_displayedScroll - std::floor(m_displayedScroll));
    for (int i = 0; i < kRows; ++i)
        m_rows[i]->SetPos({0.0f, (frac - 1.0f) * kRowPitch + static_cast<float>(i) * kRowPitch});
    m_rows[0]->SetAlpha(frac);
    m_rows[0]->SetEnabled(frac > kMinClickAlpha);
    m_rows[kRows - 1]->SetAlpha(1.0f - frac);
    m_rows[kRows - 1]->SetEnabled(1.0f - frac > kMinClickAlpha);
    for (int i = 1; i < kRows - 1; ++i) {
        m_rows[i]->SetAlpha(1.0f);
        m_rows[i]->SetEnabled(true);
    }
    // The glide covers a share of the rest each time and would only creep towards the target.
    // Snapping matters because a scroll of 2.9999 still counts entry 2 as the first.
    if (std::fabs(m_displayedScroll - m_targetScroll) < 0.0001f) {
        m_displayedScroll = m_targetScroll;
    } else {
        // Capped so that a long frame lands on the target instead of passing it.
        const float step = std::min(frameTime * 4.0f, 1.0f);
        m_displayedScroll -= (m_displayedScroll - m_targetScroll) * step;
    }
    if (m_confirmShown) PlaceConfirm();
    // Losing focus sets the selection to -1, so the last real one is kept here for FocusDefault,
    // MoveSelection and HideConfirm to return to.
    if (m_selection != -1) m_remembered = m_selection;
    Window::Paint(frameTime);
    clip.active = false;
}

bool FileView::OnInput(std::string_view command) {
    // While no question is open, the list takes the vertical steps and lets sideways go unanswered.
    static constexpr v3d_FrmNamedRow<FileView, bool> kListRows[] = {
        {"frontend_vel_pos_y",
         [](FileView& self) {
             self.MoveSelection(true);
             return true;
         }},
        {"frontend_vel_neg_y",
         [](FileView& self) {
             self.MoveSelection(false);
             return true;
         }},
        {"frontend_vel_pos_x", [](FileView&) { return false; }},
    };
    static constexpr v3d_FrmNamedRow<FileView, bool> kRows[] = {
        {"frontend_cancel",
         [](FileView& self) {
             if (self.m_confirmShown) {
                 self.HideConfirm();
             } else {
                 PostFrontEndRequest(FrontEndRequestCode::kCloseTop);
             }
             return true;
         }},
    };
    bool handled = false;
    // A matching row ends the search even when it answers false, so the sideways step never
    // reaches the window from here.
    if (!m_confirmShown && v3d_FrmRunNamed(kListRows, *this, command, handled)) return handled;
    if (v3d_FrmRunNamed(kRows, *this, command, handled)) return handled;
    return Window::OnInput(command);
}

bool FileView::OnCommand(std::string_view command, int value) {
    static constexpr v3d_FrmNamedRow<FileView, bool, gui::Widget*> kRows[] = {
        {"button",
         [](FileView& self, gui::Widget* owner) {
             // Ends any glide before the question can open. The rows stop being refilled then, yet
             // Paint still places them by the scroll, so a glide still running would move them
             // away from the entries they show.
             self.m_displayedScroll = self.m_targetScroll;
             self.RefreshRows();
             const int selection = self.m_selection;
             if (self.m_mode == Mode::Load) {
                 // The selection may be out of range, for instance -1; LoadEntry and SaveEntry
                 // refuse such an index.
                 if (owner != nullptr) owner->OnCommand("load", selection);
             } else if (selection >= 0 && selection < self.GetCount() &&
                        !self.m_entries[static_cast<std::size_t>(selection)].placeholder) {
                 self.AskReplace();
             } else if (owner != nullptr) {
                 owner->OnCommand("save", selection);
             }
             return true;
         }},
        {"replace",
         [](FileView& self, gui::Widget* owner) {
             // The index is passed on first, because HideConfirm resets m_replaceIndex to -1.
             if (owner != nullptr) owner->OnCommand("save", self.m_replaceIndex);
             self.HideConfirm();
             return true;
         }},
        {"cancel",
         [](FileView& self, gui::Widget*) {
             self.HideConfirm();
             return true;
         }},
    };
    bool handled = false;
    if (v3d_FrmRunNamed(kRows, *this, command, handled, m_owner.Get())) return handled;
    return Window::OnCommand(command, value);
}

// Returns false for an empty list, which has no row to take the focus. The focus itself moves
// later, when RefreshRows finds the selected row.
bool FileView::FocusDefault() {
    PointerHiddenByNavigation();
    m_focused = true;
    m_selection = m_remembered == -1 ? 0 : m_remembered;
    const int d = static_cast<int>(std::floor(m_displayedScroll + 0.5f));
    // A remembered entry is kept if it lies in the four rows from the rounded scroll: at 4.6, d is
    // 5 and entries 5 to 8 are kept. Otherwise the third of these rows, 7, is taken.
    if (m_selection < d || m_selection > d + 3) m_selection = d + 2;
    return !m_entries.empty();
}

// Moves one entry, stopping at both ends, and scrolls the target just far enough to keep the
// selection in view. Paint does the actual movement.
void FileView::MoveSelection(bool up) {
    if (m_entries.empty()) return;
    PointerHiddenByNavigation();
    if (m_selection == -1) m_selection = m_remembered;
    const int count = GetCount();
    m_selection = up ? std::max(m_selection - 1, 0) : std::min(m_selection + 1, count - 1);
    while (m_selection < static_cast<int>(m_targetScroll) && m_targetScroll > 0.0f) {
        m_targetScroll = std::max(m_targetScroll - 1.0f, 0.0f);
    }
    // With the target at 0, a step to entry kRowsInView raises it to 1. For a list shorter than
    // the view the limit is negative, so it does not scroll.
    while (m_selection >= static_cast<int>(m_targetScroll) + kRowsInView &&
           m_targetScroll < static_cast<float>(count - kRowsInView)) {
        m_targetScroll = std::min(m_targetScroll + 1.0f, static_cast<float>(count - kRowsInView));
    }
}

// True means that the load was handed to the manager, not that it succeeded. Placeholders and
// unusable entries are refused before any sound is stopped.
bool FileView::LoadEntry(int i) {
    if (i < 0 || i >= GetCount()) return false;
    world::SaveSlot& entry = m_entries[static_cast<std::size_t>(i)];
    world::SaveGameManager* saves = m_saves.Get();
    if (!entry.usable || entry.placeholder || saves == nullptr) return false;
    saves->callStr("fileview", nullptr, "load", entry.GetFileName());
    sound::SoundEng_StopAll();
    return true;
}

// Unlike LoadEntry this accepts a placeholder, whose number was chosen in Reload, and it does not
// ask before replacing; that is done earlier, in OnCommand.
void FileView::SaveEntry(int i) {
    if (i < 0 || i >= GetCount()) return;
    if (world::SaveGameManager* saves = m_saves.Get())
        saves->callStr("fileview", nullptr, "save", m_entries[static_cast<std::size_t>(i)].GetFileName());
}

void FileView::AskReplace() {
    m_replaceIndex = m_selection;
    // Stored before the focus moves, because the row losing it sets the selection to -1.
    // HideConfirm brings the selection back from here.
    m_remembered = m_selection;
    m_confirmShown = true;
    m_confirm->SetVisible(true);
    m_confirm->Show(true);
    gui::SetFocus(m_confirm.Get());
    // Cancel gets the focus, so confirming twice in a row does not replace a save. The buttons are
    // placed before the pointer is moved onto this one.
    gui::SetFocus(m_cancel.Get());
    PlaceConfirm();
    m_cancel->WarpCursor();
}

void FileView::PlaceConfirm() {
    for (const auto& row : m_rows) {
        // Hidden rows are skipped because they may still hold the commandValue of an entry shown
        // earlier.
        if (row->commandValue != m_replaceIndex || !row->IsVisible()) continue;
        const gui::Vec2 pos = row->GetPos();
        const gui::Vec2 size = row->GetSize();
        m_background->SetSize(size);
        m_background->SetPos(pos);
        // The buttons are centred at a quarter and three quarters of the row: for a row of 400 by
        // 70 at x 0 that is x 100 and 300, 35 below its top.
        m_replace->SetPos({pos.x + 0.25f * size.x, pos.y + 0.5f * size.y});
        m_cancel->SetPos({pos.x + 0.75f * size.x, pos.y + 0.5f * size.y});
        LimitPointerTo(*m_background);
        return;
    }
}

// Also runs from Show with no question open, where it does no harm because all values are simply
// set. It gives the pointer the full layout again; the focus returns to a row in the next
// RefreshRows if the view has it.
void FileView::HideConfirm() {
    m_confirm->Show(false);
    m_confirm->SetVisible(false);
    m_selection = m_remembered;
    m_replaceIndex = -1;
    m_confirmShown = false;
    LimitPointer(0.0f, 0.0f, 640.0f, 480.0f);
}

}  // namespace frontend
