/// `FileView`: the scrolling list of saved games on the save and load screens: five rows, each a
/// thumbnail and a two-line description, of which four fit in the view at a time, scrolled smoothly.
///
/// The list is read from the save-game manager each time the view is shown and dropped when it is
/// hidden, with the thumbnails of the rows in view, which are loaded lazily as rows come into view
/// and released as they leave it. Making the list also removes the temporary files that saves killed
/// while writing left in the saves folder (those no save in progress holds).
///
/// In save mode (1) the list holds the slot saves only, with a new entry for the lowest free slot in
/// front unless saving is disabled or all 300 slots are used; choosing a used slot asks, over its row,
/// whether to replace it. Choosing a row sends the owning screen "load" or "save" with the entry's
/// index. Without a save-game manager the view stays empty. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/gui/button.h"
#include "game/gui/gui_tex.h"
#include "game/gui/label.h"
#include "game/gui/window.h"
#include "game/world/save_slot.h"
#include "util/base/eye.h"

namespace world {
class SaveGameManager;
}  // namespace world

namespace frontend {

class FileView;

class FileViewButton final : public gui::GfxButton {
public:
    explicit FileViewButton(FileView& view);

    void Paint(float frameTime) override;
    void SetFocus() override;
    void KillFocus() override;
    void SetAlpha(float alpha) override;

    gui::Label& GetLabel() noexcept { return *m_label; }
    gui::Tex& GetThumbnail() noexcept { return *m_thumbnail; }
    bool hasThumbnail = false;

private:
    v3d_CUtilEye<FileView> m_view;
    v3d_CUtilPtr<gui::Label> m_label;
    v3d_CUtilPtr<gui::Tex> m_thumbnail;
};

class FileView final : public gui::Window {
public:
    enum class Mode : int { Load = 0, Save = 1 };
    static constexpr int kRows = 5;
    static constexpr int kRowsInView = 4;
    static constexpr float kRowPitch = 75.0f;

    FileView(Mode mode, gui::Widget* owner);

    void Paint(float frameTime) override;
    bool OnCommand(std::string_view command, int value) override;
    bool OnInput(std::string_view command) override;
    bool FocusDefault() override;
    void Show(bool shown) override;
    void RefreshTexts() override;

    /// Binds the view to the save-game manager (null: none).
    void Bind(world::SaveGameManager* saves) noexcept { m_saves = saves; }
    /// Asks the save-game manager to load or save entry i; false when there is no such entry, or (to
    /// load) its version is not accepted.
    bool LoadEntry(int i);
    void SaveEntry(int i);
    void MoveSelection(bool up);

    int GetCount() const noexcept { return static_cast<int>(m_entries.size()); }
    const std::vector<world::SaveSlot>& GetEntries() const noexcept { return m_entries; }
    int GetSelection() const noexcept { return m_selection; }
    void SetSelection(int index) noexcept { m_selection = index; }
    float GetTargetScroll() const noexcept { return m_targetScroll; }
    void SetTargetScroll(float scroll) noexcept { m_targetScroll = scroll; }
    float GetDisplayedScroll() const noexcept { return m_displayedScroll; }
    bool IsConfirmShown() const noexcept { return m_confirmShown; }
    FileViewButton& GetRow(int i) noexcept { return *m_rows[static_cast<std::size_t>(i)]; }
    gui::LabelButton& GetReplaceButton() noexcept { return *m_replace; }
    gui::LabelButton& GetCancelButton() noexcept { return *m_cancel; }

private:
    void Reload();
    void RefreshRows();
    /// The description of entry i, made once per listing.
    const std::string& EntryText(int index);
    void ReleaseThumbnails();
    void AskReplace();
    void PlaceConfirm();
    void HideConfirm();
    void ClearRowTexts();

    v3d_CUtilPtr<FileViewButton> m_rows[kRows];
    v3d_CUtilEye<world::SaveGameManager> m_saves;
    std::vector<world::SaveSlot> m_entries;
    int m_selection = -1;
    int m_remembered = -1;
    bool m_focused = false;
    float m_targetScroll = 0.0f;
    float m_displayedScroll = 0.0f;
    Mode m_mode;
    bool m_confirmShown = false;
    int m_replaceIndex = -1;
    v3d_CUtilPtr<gui::Window> m_confirm;
    v3d_CUtilPtr<gui::LabelButton> m_cancel;
    v3d_CUtilPtr<gui::LabelButton> m_replace;
    v3d_CUtilPtr<gui::Tex> m_background;
    v3d_CUtilEye<gui::Widget> m_owner;
    /// The entries' descriptions, made when first shown (empty until then).
    std::vector<std::string> m_entryTexts;
};

/// Removes the temporary files of interrupted saves from the saves folder: names "<save>~<suffix>.tmp"
/// of a ".sav" file that no save in progress holds. Answers how many were removed.
int RemoveAbandonedSaveFiles(std::string_view folder);

}  // namespace frontend
