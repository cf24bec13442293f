/// `SaveGameManager`: saves and loads the game, lists the saves and gives the front end their labels
/// and thumbnails.
///
///     type "mod_engobj_zantor.savegamemanager"
///     param { name "savegame_manager" version 3 allowed_versions 3 2
///             actors_paths "levelmanager" "gamestate" "positionregister" "objectmanager" }
///
/// Commands only queue a request (a new one replaces a pending one): `callInt` "save" and "load" (a
/// slot 1 to 300; any other slot, and the empty file name that stands for slot 0, is reported and
/// refused, leaving a pending request as it was), `callStr` "save" and "load" (a file name inside the
/// saves folder), `call`
/// "load_last" (the newest usable save), "save_checkpoint", "enable_save", "disable_save",
/// "load_restart" and "save_restart" (accepted, no effect), `callStr` "set_desc_id". A request shows
/// its status text, sets `SaveLoadPause` (not "load_last") and is carried out four steps later:
/// counting the steps after the command from 1, the screen is captured into the thumbnail in step 2,
/// before the status text is ever painted, the text is painted in steps 3 and 4, the file is written
/// or read in step 5 and the pause flag is cleared in step 6.
///
/// Saving builds the whole chunk (the header, then for each configured actor path that resolves an
/// entry "name" and "data" with what the actor wrote on `callObj` "save"), then writes it with the
/// thumbnail into a temporary file in the saves folder, which replaces the old file of exactly that
/// name only after it was written and closed without error: a failing or interrupted save leaves the
/// old file whole. A failed save is reported as an error (saying that the earlier file stays only when
/// there was one) and drops the front end's pending screen; the check of the space left for later saves
/// runs either way. A float variable that is not finite is saved as 0 with a report naming it, and the
/// save is made.
///
/// Loading reads the whole chunk first and hands it out only when it was read without damage, holds
/// a "version" that is one of "allowed_versions", and only to the configured paths: each entry of
/// "actors" whose "name" is one of them receives `callObj` "load", in file order. A file that cannot
/// be opened shows the load-failure message; a damaged file, one without a chunk or "version" or with
/// a version not allowed loads nothing and shows nothing beyond the status text.
///
/// Names given by "save" and "load" containing "/", "\" or ":", or equal to "." or "..", are reported
/// and refused. The saves folder is "saves" in the working directory unless "saves_folder" names
/// another; it is created when missing. Listing probes "checkpoint.sav" and the 300 slots and says
/// nothing about the missing ones; a file whose header cannot be read is not listed, and is reported
/// the first time only, not by every listing after it.
///
/// The five thumbnail textures are made at set-up on the device of "/client/io/gfx" (without one there
/// are no thumbnails and no captures) and handed to list entries by file name; listing again frees
/// them all, `ReleaseThumbnail` one.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "drv/interf/gfx_eng.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/world/identity.h"
#include "game/world/save_slot.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/bitmap.h"

namespace world {

class SaveGame;

/// The front end's message screen, which the save-game manager opens when a load fails. Default:
/// nothing is shown (the request to open it is still made).
class MessageScreenPort {
public:
    virtual ~MessageScreenPort() = default;
    /// Fills the message screen: the heading and middle-button interface texts (the button only when
    /// not empty), the result value and what runs when it is closed.
    virtual void Prepare(const v3d_CUtilStr& /*heading*/, const v3d_CUtilStr& /*middleButton*/, int /*result*/,
                         void (* /*onClose*/)()) {}
};

class SaveGameManager final : public v3d_CFrmActor {
public:
    static constexpr v3d_UtilMsgDef kBadFileName{
        "game/world/savegamemanager.bad_file_name",
        "[0:]Save name \"[1]\" is refused: it must not contain \"/\", \"\\\" or \":\" nor be \".\" or \"..\"."};
    static constexpr v3d_UtilMsgDef kSaveFailed{"game/world/savegamemanager.save_failed",
                                                "[0:]The game could not be saved to \"[1]\"; the earlier file stays."};
    static constexpr v3d_UtilMsgDef kSaveFailedNoFile{
        "game/world/savegamemanager.save_failed_no_file",
        "[0:]The game could not be saved to \"[1]\"; no file was written."};
    static constexpr v3d_UtilMsgDef kBadSlot{
        "game/world/savegamemanager.bad_slot",
        "[0:]Slot [#1] is refused: slots run from [#2] to [#3]; nothing was saved or loaded."};
    static constexpr v3d_UtilMsgDef kDamagedSave{"game/world/savegamemanager.damaged_save",
                                                 "[0:]Save \"[1]\" is damaged or has no version; nothing was loaded."};
    static constexpr v3d_UtilMsgDef kDamagedNames{
        "game/world/savegamemanager.damaged_names",
        "[0:]Save \"[1]\" has a damaged table of identity names; nothing was loaded."};

    /// What a request asks for.
    enum class Request : int {
        None = 0,
        LoadNewest = 1,
        LoadSlot = 2,
        SaveSlot = 3,
        SaveCheckpoint = 4,
        SaveFile = 5,
        LoadFile = 6,
    };

    /// Interface texts.
    static constexpr int kSaveText = 32;
    static constexpr int kLoadText = 33;
    static constexpr int kLoadFailedHeading = 29;
    static constexpr int kLoadFailedButton = 28;
    static constexpr int kChapterText = 9;
    static constexpr int kCheckpointText = 26;
    static constexpr int kPlaceholderText = 27;
    /// Free bytes each later save may need.
    static constexpr std::uint64_t kBytesPerSave = 2 * 1024 * 1024;
    static constexpr int kThumbnailTextures = 5;

    SaveGameManager();
    ~SaveGameManager() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// "Version: <version>".
    void DumpInfo(v3d_FrmLines& lines) override;
    void Action(float frameTime) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callInt(V3D_FRM_SLOT_PARAMS(, int param)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;

    /// Request 4 with that description.
    void RequestCheckpoint(Identity description);
    /// Shows interface text n for display seconds, then fades it out over fade seconds; a display of 0
    /// shows it only while the request's countdown paints it.
    void ShowMessage(int text, float display, float fade);
    /// Fills the list with the checkpoint and every slot whose header reads, newest first (equal dates
    /// keep the checkpoint first, then ascending slots). Frees every thumbnail first.
    void ListSaves(std::vector<SaveSlot>& list);
    /// The first usable entry of the list; false when there is none. Thumbnails stay where they are.
    bool GetNewestSave(SaveSlot& slot);
    bool HasLastSave();
    bool HasCheckpoint();
    /// True when the volume of the saves folder has n x 2 MiB free for this process; false when the
    /// question fails.
    bool HasFreeDiskSpace(int n);
    /// The saves folder, created when missing; empty when it cannot be had.
    v3d_CUtilStr GetSaveDir();
    /// The two-line label of a list entry.
    v3d_CUtilStr FormatSlotLabel(SaveSlot& slot);
    /// Gives the entry a thumbnail texture holding its thumbnail; texture 0 when it has none or all five
    /// are held by other entries.
    void LoadThumbnail(SaveSlot& slot);
    /// Frees the texture that the entry of that file name holds.
    void ReleaseThumbnail(const SaveSlot& slot);

    bool IsSaveDisabled() const noexcept { return m_saveDisabled; }
    int GetVersion() const noexcept { return m_version; }
    Request GetRequest() const noexcept { return m_request; }
    int GetCountdown() const noexcept { return m_countdown; }
    Identity GetDescription() const noexcept { return m_description; }
    /// The file name of the last request carried out.
    const v3d_CUtilStr& GetRequestFile() const noexcept { return m_requestFile; }
    /// How often the status text was painted in the last step (0, 1 or 2).
    int GetPaintsInLastStep() const noexcept { return m_paints; }
    float GetLabelAlpha() const noexcept { return m_labelAlpha; }
    const v3d_CUtilStr& GetLabelText() const noexcept { return m_labelText; }
    /// Whether the last save was captured and written with a thumbnail.
    const v3d_CUtilBitmap* GetThumbnail() const noexcept { return m_thumbnail.Get(); }

    /// What the load-failure message runs when it is closed: back to the main menu on the menu level,
    /// else to the pending screen, else close the top screen.
    static void ReturnFromLoadFailure();

private:
    struct Fader {
        bool active = false;
        float current = 1.0f;
        float target = 0.0f;
        float speed = 1.0f;
    };
    struct ThumbnailEntry {
        int texture = 0;
        /// The file name of the entry that holds it; empty while free.
        v3d_CUtilStr owner;
    };

    void Queue(Request request, int slot, const v3d_CUtilStr& file, int text, float display, float fade, bool pause);
    /// True, after a report, for a slot outside 1 to 300.
    bool RefuseSlot(int slot);
    /// A request by file name; a name that could leave the saves folder is reported and refused.
    void QueueFile(Request request, const v3d_CUtilStr& name, int text, float display, float fade);
    void StepDisplay(float frameTime);
    void Paint();
    void CaptureThumbnail();
    void CarryOut();
    void StoreGame(SaveSlot& slot);
    /// The chunk of a save: header and actors.
    v3d_CUtilPtr<SaveGame> CollectSave();
    void CheckSpaceForLaterSaves();
    void LoadGame(SaveSlot& slot);
    void LoadState(v3d_CUtilQlmChunk& chunk, const v3d_CUtilStr& path);
    void ShowLoadFailure();
    bool IsAllowed(int version) const;
    bool ReadHeader(SaveSlot& slot);
    /// The list of `ListSaves`, leaving the thumbnails to the entries that hold them.
    void CollectSaves(std::vector<SaveSlot>& list);
    void MakeThumbnailTextures();
    void FreeThumbnailTextures();
    void ReleaseAllThumbnails();
    float ReadChapter() const;

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    int m_version = 0;
    std::vector<int> m_allowedVersions;
    std::vector<v3d_CUtilStr> m_actorPaths;
    v3d_CUtilStr m_folder{"saves"};
    v3d_CUtilPtr<v3d_CDrvGfxEng> m_gfx;

    Request m_request = Request::None;
    int m_requestSlot = 0;
    v3d_CUtilStr m_requestFile;
    Identity m_description = kNoIdentity;
    int m_countdown = 0;
    bool m_saveDisabled = false;
    v3d_CUtilStr m_checkpointName;

    v3d_CUtilStr m_labelText;
    float m_labelAlpha = 1.0f;
    bool m_labelShown = false;
    int m_paints = 0;
    float m_messageTimer = 0.0f;
    bool m_showing = false;
    bool m_expired = false;
    Fader m_fader;

    /// Files whose header could not be read and was reported so; listing again says nothing of them
    /// until they read or are saved anew.
    std::set<std::string> m_reportedDamaged;

    v3d_CUtilPtr<v3d_CUtilBitmap> m_thumbnail;
    bool m_thumbnailCaptured = false;
    std::array<ThumbnailEntry, kThumbnailTextures> m_thumbnails{};
};

}  // namespace world
