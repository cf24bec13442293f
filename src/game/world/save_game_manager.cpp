/*
 * Carries out saves and loads as delayed requests: a command records one, replacing any still
 * waiting, and the per-frame step counts down, takes a screenshot for a save, shows the status
 * text and then does the work. Saving gathers a chunk from the configured actors and hands it to
 * the file layer; loading checks the version and the saved words before the actors get their parts
 * back. The list is built from headers alone and also answers which save is newest and whether a
 * checkpoint exists. Thumbnails share a set of textures, claimed by file name.
 */
#include "game/world/save_game_manager.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "frm/actor/actor_path.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/hooks.h"
#include "game/base/ports.h"
#include "game/world/game_state.h"
#include "game/world/save_file.h"
#include "game/world/save_game.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "util/os/file_system.h"

namespace world {

namespace {

constexpr const char* kPreferencesFile = "prefs.dat";
constexpr const char* kCheckpointDescription = "debug_checkpoint";
// Action steps between a request and its work. At 4 nothing is painted, so an earlier text comes
// down; at 3 a save takes its picture; at 2 and 1 the new text is up; the step that finds 0 does
// the work, the fifth after the request.
constexpr int kCountdownSteps = 4;
/// How long the status text of most requests stays, and fades out after.
constexpr float kShownSeconds = 3.0f;
constexpr float kFadeSeconds = 1.0f;
constexpr int kCaptureStep = 3;
constexpr int kPaintSteps = 2;

using Request = SaveGameManager::Request;

bool IsSave(Request request) {
    return request == Request::SaveSlot || request == Request::SaveCheckpoint || request == Request::SaveFile;
}

/// The chapter as the label shows it: truncated, and 0 for what no int can hold.
int ChapterNumber(float chapter) {
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    // The negated form also catches NaN, for which both comparisons are false; converting that, or
    // a value out of range, to int would be undefined. 2.9 gives 2, and 3e9 gives 0.
    if (!(chapter > -kLimit && chapter < kLimit)) return 0;
    return static_cast<int>(chapter);
}

v3d_CUtilStr LocalDateText(int date) {
    const auto local = platform::LocalCalendarFromUnixSeconds(date);
    if (!local) return "----------  --:--:--";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local->year, local->month, local->day,
                  local->hour, local->minute, local->second);
    return text;
}

v3d_CUtilStr Path(const v3d_CUtilStr& dir, const v3d_CUtilStr& file) {
    return dir + "/" + file;
}

bool IsSlotNumber(int slot) {
    return slot >= SaveFile::kFirstSlot && slot <= SaveFile::kLastSlot;
}

/// Keeps what a header reading reported, so that the manager decides whether to pass it on.
class HeldReports final : public v3d_CUtilMsgEval {
public:
    // The header reader reports to this private handler, so nothing reaches the manager's own
    // until `ReadHeader` passes it on.
    HeldReports() : m_handler(new v3d_CUtilMsgHandler) { Attach(m_handler.Get()); }

    v3d_CUtilMsgHandler* Handler() const noexcept { return m_handler.Get(); }
    const std::vector<v3d_CUtilMsg>& Held() const noexcept { return m_held; }

    void Flush() override {}
    void Idle() override {}
    void Info(const v3d_CUtilMsg& msg) override { m_held.push_back(msg); }
    void Error(const v3d_CUtilMsg& msg) override { m_held.push_back(msg); }
    void Fatal(const v3d_CUtilMsg& msg) override { m_held.push_back(msg); }
    bool Poll(std::uint32_t) override { return false; }
    bool Probe(std::uint32_t) override { return false; }
    bool HasErrors() override { return false; }

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    std::vector<v3d_CUtilMsg> m_held;
};

}  // namespace

SaveGameManager::SaveGameManager()
    : m_thumbnail(new v3d_CUtilBitmap(SaveFile::kMaxThumbnailSide, SaveFile::kMaxThumbnailSide)) {
    base::Globals().frontEnd.FrontEndPendingScreen = base::FrontEndCode::None;
}

// Takes the status text down if it is still up, since no later `Action` would, and gives the
// textures back while `m_gfx` is still held.
SaveGameManager::~SaveGameManager() {
    if (m_labelShown) base::Subtitles().ShowStatus({});
    FreeThumbnailTextures();
}

void SaveGameManager::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilArray<int> allowed;
    v3d_CUtilArray<v3d_CUtilStr> paths;
    cfg.Name().Require("version", m_version).Get("saves_folder", m_folder);
    cfg.ExtractIntArray(allowed, "allowed_versions", true);
    cfg.ExtractStrArray(paths, "actors_paths", true);
    cfg.Finish();
    // The running version is not added to this list: unless the setting names it too, saves
    // written with `m_version` are marked unusable in the list and not loaded.
    m_allowedVersions.assign(allowed.begin(), allowed.end());
    // Actors are saved in this order, which becomes the order of their entries in the file.
    // Loading follows the file's order and skips an entry whose path is not listed here.
    m_actorPaths.assign(paths.begin(), paths.end());
    cfg.Register(m_entry);
    MakeThumbnailTextures();
    SetActorState(v3d_FrmActorState::Active);
}

void SaveGameManager::DumpInfo(v3d_FrmLines& lines) {
    lines.PushBack(v3d_CUtilStr("Version: ") + v3d_CUtilStr(std::to_string(m_version)));
}

void SaveGameManager::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = SaveGameManager;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"load_last",
         [](Self& self, v3d_FrmCaller) { self.Queue(Request::LoadNewest, 0, {}, kLoadText, 0, 0, false); }},
        {"load_restart", [](Self&, v3d_FrmCaller) {}},
        {"save_restart", [](Self&, v3d_FrmCaller) {}},
        {"save_checkpoint",
         [](Self& self, v3d_FrmCaller) { self.RequestCheckpoint(Identity::FromName(kCheckpointDescription)); }},
        {"enable_save", [](Self& self, v3d_FrmCaller) { self.m_saveDisabled = false; }},
        {"disable_save", [](Self& self, v3d_FrmCaller) { self.m_saveDisabled = true; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void SaveGameManager::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    using Self = SaveGameManager;
    // A bad slot is refused before anything is queued, so it neither replaces a waiting request
    // nor sets the pause.
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"save",
         [](Self& self, v3d_FrmCaller, int slot) {
             if (self.RefuseSlot(slot)) return;
             self.Queue(Request::SaveSlot, slot, {}, kSaveText, kShownSeconds, kFadeSeconds, true);
         }},
        {"load",
         [](Self& self, v3d_FrmCaller, int slot) {
             if (self.RefuseSlot(slot)) return;
             self.Queue(Request::LoadSlot, slot, {}, kLoadText, kShownSeconds, kFadeSeconds, true);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void SaveGameManager::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = SaveGameManager;
    // The description is read when the save is carried out, not when it is queued, so
    // "set_desc_id" counts as long as it arrives before the countdown ends. It lasts for one
    // request, as `CarryOut` clears it.
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"save",
         [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& name) {
             self.QueueFile(Request::SaveFile, name, kSaveText, kShownSeconds, kFadeSeconds);
         }},
        {"load", [](Self& self, v3d_FrmCaller,
                    const v3d_CUtilStr& name) { self.QueueFile(Request::LoadFile, name, kLoadText, 0, 0); }},
        {"set_desc_id", [](Self& self, v3d_FrmCaller,
                           const v3d_CUtilStr& text) { self.m_description = Identity::FromName(text.View()); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

// True means out of range and already reported, so callers stop on true: 1 and 300 pass, 0 and 301
// are refused.
bool SaveGameManager::RefuseSlot(int slot) {
    if (IsSlotNumber(slot)) return false;
    v3d_UtilMsgError(GetMsgHandler(),
                     v3d_CUtilMsg(kBadSlot, GetName(), slot, SaveFile::kFirstSlot, SaveFile::kLastSlot));
    return true;
}

void SaveGameManager::QueueFile(Request request, const v3d_CUtilStr& name, int text, float display, float fade) {
    // An empty name is the slot numbered 0, which no list shows; any other must stay inside the folder.
    if (name.IsEmpty() && RefuseSlot(0)) return;
    if (!IsPlainSaveFileName(name.View())) {
        v3d_UtilMsgError(GetMsgHandler(), v3d_CUtilMsg(kBadFileName, GetName(), name));
        return;
    }
    Queue(request, 0, name, text, display, fade, true);
}

void SaveGameManager::RequestCheckpoint(Identity description) {
    m_description = description;
    Queue(Request::SaveCheckpoint, 0, {}, kSaveText, kShownSeconds, kFadeSeconds, true);
}

void SaveGameManager::Queue(Request request, int slot, const v3d_CUtilStr& file, int text, float display, float fade,
                            bool pause) {
    // There is room for one request: a second call before the countdown ends overwrites the first,
    // which is then not carried out, and starts the countdown again.
    m_request = request;
    m_requestSlot = slot;
    m_requestFile = file;
    ShowMessage(text, display, fade);
    if (pause) base::Globals().pause.SaveLoadPause = true;
}

void SaveGameManager::ShowMessage(int text, float display, float fade) {
    m_labelText = base::Texts().GetGuiText(text);
    m_messageTimer = display;
    // With a display time of 0 neither the hold nor the fade starts, and the text is up just for
    // the two painted steps of the countdown.
    m_showing = display != 0.0f;
    m_expired = false;
    m_fader.current = 1.0f;
    m_fader.target = 0.0f;
    m_fader.active = false;
    if (fade != 0.0f) m_fader.speed = 1.0f / fade;
    m_countdown = kCountdownSteps;
    m_labelAlpha = 1.0f;
}

// ---------------------------------------------------------------------------------------------------
// The per-frame step

void SaveGameManager::Action(float frameTime) {
    m_paints = 0;
    base::PauseFlags& pause = base::Globals().pause;
    // Tested before `CarryOut` below, so the pause still holds in the step that does the work and
    // is lifted at the start of the next one.
    if (pause.SaveLoadPause && m_request == Request::None) pause.SaveLoadPause = false;
    StepDisplay(frameTime);
    if (m_countdown != 0) {
        // By now the step before has taken down any earlier text, and the new one goes up in the
        // next step, so the picture is taken between the two.
        if (m_countdown == kCaptureStep && IsSave(m_request)) CaptureThumbnail();
        if (m_countdown <= kPaintSteps) Paint();
        --m_countdown;
    } else if (m_request != Request::None) {
        CarryOut();
    }
    // The status port shows or hides the text; painting it twice in one step changes nothing there.
    const bool shown = m_paints > 0;
    // The port is told of changes alone. A new text still replaces one that is up, because
    // `ShowMessage` restarts the countdown and its two unpainted steps hide the old text first.
    if (shown != m_labelShown) base::Subtitles().ShowStatus(shown ? m_labelText : v3d_CUtilStr());
    m_labelShown = shown;
}

// Holds the text at full strength, then fades it. With 3 seconds to show, 1 to fade and steps of
// 0.5, the sixth step uses up the hold, the seventh sets alpha to 0.5 and the eighth to 0; the
// ninth finds the target reached and paints nothing, so the text comes down. The hold also runs
// during the unpainted steps of the countdown.
void SaveGameManager::StepDisplay(float frameTime) {
    if (m_showing) {
        if (m_countdown <= kPaintSteps) Paint();
        if (!m_expired) {
            m_messageTimer -= frameTime;
            if (m_messageTimer <= 0.0f) m_expired = true;
        }
        if (m_expired) {
            m_showing = false;
            m_fader.active = true;
        }
        return;
    }
    if (!m_fader.active || m_fader.current == m_fader.target) return;
    const float step = frameTime * m_fader.speed;
    if (m_fader.current > m_fader.target)
        m_fader.current = std::max(m_fader.target, m_fader.current - step);
    else
        m_fader.current = std::min(m_fader.target, m_fader.current + step);
    m_labelAlpha = m_fader.current;
    if (m_countdown <= kPaintSteps) Paint();
}

// Draws nothing itself: `Action` turns the count into shown or hidden at the end of the step.
void SaveGameManager::Paint() {
    ++m_paints;
}

void SaveGameManager::CaptureThumbnail() {
    // Cleared first, so that a failed capture does not leave an earlier picture marked as current.
    // The save then goes on without a thumbnail.
    m_thumbnailCaptured = false;
    if (!m_gfx) return;
    int width = 0;
    int height = 0;
    m_gfx->GetScreenSize(width, height);
    m_thumbnailCaptured = width > 0 && height > 0 && m_gfx->GetScreenshot(*m_thumbnail, 0, 0, width, height);
}

// Turns the request into a `SaveSlot` and goes by its file name: when that ends up empty, nothing
// is saved or loaded. The request is cleared either way, which lets `Action` lift the pause.
void SaveGameManager::CarryOut() {
    SaveSlot slot;
    switch (m_request) {
        case Request::LoadNewest:
            if (GetNewestSave(slot))
                m_requestFile = slot.GetFileName();
            else
                m_requestFile = {};
            break;
        case Request::LoadSlot:
        case Request::SaveSlot: slot.number = m_requestSlot; break;
        case Request::SaveCheckpoint: slot.kind = SaveKind::Checkpoint; break;
        case Request::SaveFile:
        case Request::LoadFile: slot.SetFileName(m_requestFile); break;
        case Request::None: break;
    }
    if (m_request != Request::LoadNewest) m_requestFile = slot.GetFileName();
    // Tells a slot known by its number from one with a file name of its own: the range is checked
    // just when the name is the one that the number makes.
    const bool numbered =
        slot.kind == SaveKind::Slot && slot.GetFileName() == SaveFileName(SaveKind::Slot, slot.number);
    // `RefuseSlot` is true here, since the number has just failed the same test; it is called to
    // make the report.
    if (numbered && !IsSlotNumber(slot.number) && RefuseSlot(slot.number)) m_requestFile = {};
    if (!m_requestFile.IsEmpty()) {
        if (IsSave(m_request))
            StoreGame(slot);
        else
            LoadGame(slot);
    }
    m_request = Request::None;
    m_description = kNoIdentity;
}

// ---------------------------------------------------------------------------------------------------
// Saving

void SaveGameManager::StoreGame(SaveSlot& slot) {
    const v3d_CUtilStr dir = GetSaveDir();
    if (dir.IsEmpty() || slot.GetFileName().IsEmpty()) return;
    const v3d_CUtilStr path = Path(dir, slot.GetFileName());
    const v3d_CUtilPtr<SaveGame> save = CollectSave();
    // Must agree with the choice `CollectSave` made for the header, or the chunk would announce a
    // picture that does not follow it. This is why the flag is cleared after the write and not
    // before.
    const v3d_CUtilBitmap* thumbnail = m_thumbnailCaptured ? m_thumbnail.Get() : nullptr;
    // Looked up before the write, because the report of a failure depends on whether a file was
    // there already.
    const bool earlier = platform::FileExists(path.View());
    const bool written = SaveFile::Write(GetMsgHandler(), path, *save->GetChunk(), thumbnail);
    m_thumbnailCaptured = false;
    if (written) {
        // A texture that showed the file's earlier thumbnail shows the wrong picture now.
        ReleaseThumbnail(slot);
        // The new file starts afresh: if its header is found damaged later, that is reported
        // again.
        m_reportedDamaged.erase(std::string(slot.GetFileName().View()));
    } else {
        v3d_UtilMsgError(GetMsgHandler(), v3d_CUtilMsg(earlier ? kSaveFailed : kSaveFailedNoFile, GetName(), path));
        // Drops a waiting screen, so that the space check below does not open it after a failed
        // save.
        base::Globals().frontEnd.FrontEndPendingScreen = base::FrontEndCode::None;
    }
    CheckSpaceForLaterSaves();
}

v3d_CUtilPtr<SaveGame> SaveGameManager::CollectSave() {
    v3d_CUtilPtr<SaveGame> save = new SaveGame(m_version);
    SaveHeader header;
    header.version = m_version;
    header.date = static_cast<int>(static_cast<std::uint32_t>(platform::UnixSecondsNow()));
    header.chapter = ReadChapter();
    const v3d_CFrmActorHold levels(Actor_FindByPath(base::GameActorPath::kLevelManager, m_scope.Get()));
    header.locationName = levels ? Identity(levels->intCall(GetName(), this, "get_loc_name_id")) : kNoIdentity;
    header.description = m_description;
    header.thumbnail = m_thumbnailCaptured ? m_thumbnail.Get() : nullptr;
    SaveFile::WriteHeader(*save, header);
    v3d_CUtilQlmField* actors = save->GetOrAddField(SaveFile::kActors);
    for (const v3d_CUtilStr& path : m_actorPaths) {
        const v3d_CFrmActorHold actor(Actor_FindByPath(path.View(), m_scope.Get()));
        // An actor that is not found leaves no entry, so a load of this save does not call it.
        if (!actor) continue;
        const v3d_CUtilQlmChunkPtr entry = QlmChunk_New();
        v3d_UtilQlmAddStrField(entry.Get(), SaveFile::kActorName, path);
        const v3d_CUtilPtr<SaveGame> data = save->NewPart();
        actor->callObj(GetName(), this, "save", data.Get());
        v3d_UtilQlmAddChunkField(entry.Get(), SaveFile::kActorData, data->GetChunkPtr());
        actors->m_Chunks.PushBack(entry);
    }
    // Must follow the last actor: the header and the parts note their words as they write, and a
    // field written earlier would lack the later ones.
    save->WriteNames();
    return save;
}

float SaveGameManager::ReadChapter() const {
    const GameState* state = GameState::Find();
    // The variable is looked up by the same constant as the header field, so renaming the field in
    // the file would also change which variable is read.
    const float* chapter = state != nullptr ? state->vars.floats.FindValue(v3d_CUtilStr(SaveFile::kChapter)) : nullptr;
    return chapter != nullptr ? *chapter : 0.0f;
}

void SaveGameManager::CheckSpaceForLaterSaves() {
    // Room for three files, less those already on disk: 3 when neither the preferences nor a
    // checkpoint exists, 1 when both do.
    int needed = 3;
    if (platform::FileExists(kPreferencesFile)) --needed;
    if (HasCheckpoint()) --needed;
    base::FrontEndRequests& frontEnd = base::Globals().frontEnd;
    if (!HasFreeDiskSpace(needed)) {
        if (frontEnd.FrontEndPendingScreen != base::FrontEndCode::None) {
            // The waiting screen is put off, not lost: it moves here while the free-space screen
            // is requested in its place.
            frontEnd.FrontEndScreenAfterFreeSpace = frontEnd.FrontEndPendingScreen;
            frontEnd.FrontEndPendingScreen = base::FrontEndCode::None;
        }
        frontEnd.FrontEndRequest = base::FrontEndCode::OpenFreeSpaceScreen;
    } else if (frontEnd.FrontEndPendingScreen != base::FrontEndCode::None) {
        frontEnd.FrontEndRequest = frontEnd.FrontEndPendingScreen;
        frontEnd.FrontEndPendingScreen = base::FrontEndCode::None;
    }
}

// ---------------------------------------------------------------------------------------------------
// Loading

void SaveGameManager::LoadGame(SaveSlot& slot) {
    base::Globals().ScreenFader.level = -1000.0f;
    if (!slot.usable || slot.placeholder) return ShowLoadFailure();
    const v3d_CUtilStr dir = GetSaveDir();
    if (dir.IsEmpty() || slot.GetFileName().IsEmpty()) return;
    const v3d_CUtilStr path = Path(dir, slot.GetFileName());
    v3d_CUtilQlmChunkPtr chunk;
    // A missing file opens the message screen, while a damaged one is reported to the handler; in
    // neither case is an actor called.
    switch (SaveFile::LoadChunk(GetMsgHandler(), path, chunk)) {
        case SaveFileLoad::Missing: return ShowLoadFailure();
        case SaveFileLoad::Damaged:
            v3d_UtilMsgError(GetMsgHandler(), v3d_CUtilMsg(kDamagedSave, GetName(), path));
            return;
        case SaveFileLoad::Read: LoadState(*chunk, path); return;
    }
}

void SaveGameManager::LoadState(v3d_CUtilQlmChunk& chunk, const v3d_CUtilStr& path) {
    int version = 0;
    if (!QlmReadInt(&chunk, SaveFile::kVersion, version)) {
        v3d_UtilMsgError(GetMsgHandler(), v3d_CUtilMsg(kDamagedSave, GetName(), path));
        return;
    }
    if (!IsAllowed(version)) return;
    // The words of the saved identities come first: without them no saved id can be trusted.
    const v3d_CUtilPtr<SaveGame> root = new SaveGame(v3d_CUtilQlmChunkPtr(&chunk), version);
    if (!root->ReadNames()) {
        v3d_UtilMsgError(GetMsgHandler(), v3d_CUtilMsg(kDamagedNames, GetName(), path));
        return;
    }
    const v3d_CUtilQlmField* actors = chunk.FindField(SaveFile::kActors);
    // A save without this field ends here, and the hooks below do not run.
    if (actors == nullptr) return;
    // Entries are taken by index: an actor's load may not change the chunk, but nothing is held across it.
    for (int i = 0; i < actors->m_Chunks.GetCount(); ++i) {
        const v3d_CUtilQlmChunkPtr entry = actors->m_Chunks.GetAt(i);
        v3d_CUtilStr name;
        if (!entry || !QlmReadStr(entry.Get(), SaveFile::kActorName, name)) continue;
        // Only configured actors may be loaded, so a name in the file cannot direct the call at
        // some other actor.
        if (std::find(m_actorPaths.begin(), m_actorPaths.end(), name) == m_actorPaths.end()) continue;
        v3d_CUtilQlmChunk* data = QlmReadChunk(entry.Get(), SaveFile::kActorData);
        if (data == nullptr) continue;
        const v3d_CFrmActorHold actor(Actor_FindByPath(name.View(), m_scope.Get()));
        if (!actor) continue;
        const v3d_CUtilPtr<SaveGame> load = root->PartOver(v3d_CUtilQlmChunkPtr(data));
        actor->callObj(GetName(), this, "load", load.Get());
    }
    // Runs once after the last entry, when the actors that could be loaded have their state back.
    base::AfterLoadHooks().Run();
}

void SaveGameManager::ShowLoadFailure() {
    base::GamePort<MessageScreenPort>::Get().Prepare(base::Texts().GetGuiText(kLoadFailedHeading),
                                                     base::Texts().GetGuiText(kLoadFailedButton), 0,
                                                     &ReturnFromLoadFailure);
    base::Globals().frontEnd.FrontEndRequest = base::FrontEndCode::OpenMessageScreen;
}

// Has no object to work on and goes by the globals alone. In the menu level the main menu is
// requested and a waiting screen keeps waiting; elsewhere the waiting screen is requested and
// cleared, and with none the top screen is closed.
void SaveGameManager::ReturnFromLoadFailure() {
    base::GameGlobals& globals = base::Globals();
    base::FrontEndRequests& frontEnd = globals.frontEnd;
    if (globals.menuLevel) {
        frontEnd.FrontEndRequest = base::FrontEndCode::OpenMainMenu;
    } else if (frontEnd.FrontEndPendingScreen != base::FrontEndCode::None) {
        frontEnd.FrontEndRequest = frontEnd.FrontEndPendingScreen;
        frontEnd.FrontEndPendingScreen = base::FrontEndCode::None;
    } else {
        frontEnd.FrontEndRequest = base::FrontEndCode::CloseTopScreen;
    }
}

bool SaveGameManager::IsAllowed(int version) const {
    return std::find(m_allowedVersions.begin(), m_allowedVersions.end(), version) != m_allowedVersions.end();
}

// ---------------------------------------------------------------------------------------------------
// The list of saves

v3d_CUtilStr SaveGameManager::GetSaveDir() {
    // An empty folder setting turns saving, loading and listing off, since they stop on an empty
    // answer.
    if (m_folder.IsEmpty()) return {};
    if (platform::DirExists(m_folder.View())) return m_folder;
    v3d_UtilCreateDirs(GetMsgHandler(), GetName().View(), m_folder.View());
    // Asks the disk again instead of relying on the creation call. Listing comes through here too,
    // so it also creates a missing folder.
    return platform::DirExists(m_folder.View()) ? m_folder : v3d_CUtilStr();
}

bool SaveGameManager::ReadHeader(SaveSlot& slot) {
    const v3d_CUtilStr dir = GetSaveDir();
    if (dir.IsEmpty()) return false;
    // Listing follows every save: a file that reported once says nothing more until it reads again.
    HeldReports reports;
    const bool read = SaveFile::ReadHeader(reports.Handler(), Path(dir, slot.GetFileName()), slot);
    const std::string name(slot.GetFileName().View());
    // `insert` succeeds just for a name not yet in the set. A damaged slot 7 is reported by the
    // first listing and passed over in silence by the next ones, until a read without reports or a
    // new save takes its name out.
    if (!reports.Held().empty() && m_reportedDamaged.insert(name).second) {
        for (const v3d_CUtilMsg& msg : reports.Held()) v3d_UtilMsgInfo(GetMsgHandler(), msg);
    }
    if (!read) return false;
    if (reports.Held().empty()) m_reportedDamaged.erase(name);
    slot.headerRead = true;
    // The entry stays in the list: `FormatSlotLabel` gives it the unsupported text, and
    // `GetNewestSave` passes over it.
    if (!IsAllowed(slot.version)) slot.usable = false;
    return true;
}

void SaveGameManager::ListSaves(std::vector<SaveSlot>& list) {
    // Makes the textures free for the new list. `GetNewestSave` and `HasCheckpoint` call
    // `CollectSaves` directly, so they leave the pictures of a list on screen alone.
    ReleaseAllThumbnails();
    CollectSaves(list);
}

void SaveGameManager::CollectSaves(std::vector<SaveSlot>& list) {
    list.clear();
    if (GetSaveDir().IsEmpty()) return;
    SaveSlot checkpoint;
    checkpoint.kind = SaveKind::Checkpoint;
    if (ReadHeader(checkpoint)) {
        m_checkpointName = checkpoint.GetFileName();
        list.push_back(checkpoint);
    }
    // Probes all 300 names, so gaps between the slots do not matter. A save stored under some
    // other name is not found here.
    for (int number = SaveFile::kFirstSlot; number <= SaveFile::kLastSlot; ++number) {
        SaveSlot slot;
        slot.number = number;
        if (ReadHeader(slot)) list.push_back(std::move(slot));
    }
    // Newest first. The sort is stable, so on equal dates the checkpoint stays ahead of the slots
    // and a lower slot ahead of a higher one.
    std::stable_sort(list.begin(), list.end(), [](const SaveSlot& a, const SaveSlot& b) { return a.date > b.date; });
}

bool SaveGameManager::GetNewestSave(SaveSlot& slot) {
    std::vector<SaveSlot> list;
    CollectSaves(list);
    for (const SaveSlot& entry : list) {
        if (!entry.usable) continue;
        slot = entry;
        return true;
    }
    return false;
}

bool SaveGameManager::HasLastSave() {
    SaveSlot ignored;
    return GetNewestSave(ignored);
}

bool SaveGameManager::HasCheckpoint() {
    // `CollectSaves` fills the name as a side effect. Once it is known the disk is not asked
    // again; until then each call runs a whole listing.
    if (m_checkpointName.IsEmpty()) {
        std::vector<SaveSlot> ignored;
        CollectSaves(ignored);
    }
    return !m_checkpointName.IsEmpty();
}

bool SaveGameManager::HasFreeDiskSpace(int n) {
    const v3d_CUtilStr dir = GetSaveDir();
    const auto free = platform::FreeDiskSpace(dir.IsEmpty() ? "." : dir.View());
    if (free.error) return false;
    // A count of 0 or less needs no room and is answered before the cast, which would turn a
    // negative number into a huge one. The product is taken in 64 bits. A failed query has already
    // counted as no space.
    return n <= 0 || free.value >= static_cast<std::uint64_t>(n) * kBytesPerSave;
}

v3d_CUtilStr SaveGameManager::FormatSlotLabel(SaveSlot& slot) {
    const v3d_CUtilStr date = LocalDateText(slot.date);
    base::TextPort& texts = base::Texts();
    char text[512];
    // A placeholder marked to be shown as a save falls through to the cases below. Text beyond 511
    // bytes is cut off.
    if (slot.placeholder && !slot.placeholderShownAsSave) {
        std::snprintf(text, sizeof text, "%s\n%s", texts.GetGuiText(kPlaceholderText).GetChars(),
                      slot.extraText.GetChars());
    } else if (slot.usable && slot.kind == SaveKind::Checkpoint) {
        std::snprintf(text, sizeof text, "%s %d  -  %s\n%s", texts.GetGuiText(kChapterText).GetChars(),
                      ChapterNumber(slot.chapter), texts.GetGuiText(kCheckpointText).GetChars(), date.GetChars());
    } else if (slot.usable) {
        std::snprintf(text, sizeof text, "%s %d\n%s", texts.GetGuiText(kChapterText).GetChars(),
                      ChapterNumber(slot.chapter), date.GetChars());
    } else {
        std::snprintf(text, sizeof text, "%s - Unsupported version", date.GetChars());
    }
    return text;
}

// ---------------------------------------------------------------------------------------------------
// Thumbnails

void SaveGameManager::MakeThumbnailTextures() {
    const v3d_CFrmActorHold gfx(Actor_FindByPath(base::GameActorPath::kGfx, m_scope.Get()));
    // Without graphics no textures are made, and `CaptureThumbnail` finds no engine, so saves are
    // written without pictures.
    if (!gfx) return;
    m_gfx = FrmActorUtil_CallObj<v3d_CDrvGfxEng>(GetMsgHandler(), GetName(), gfx.Get(), this, "get_gfxengobj");
    if (!m_gfx) return;
    for (ThumbnailEntry& entry : m_thumbnails) {
        entry.texture =
            m_gfx->CreateTex("", v3d_DrvGfxTexProp::Comp4, SaveFile::kMaxThumbnailSide, SaveFile::kMaxThumbnailSide, 1);
    }
}

void SaveGameManager::FreeThumbnailTextures() {
    for (ThumbnailEntry& entry : m_thumbnails) {
        if (m_gfx && entry.texture != 0) m_gfx->DestroyTex(entry.texture);
        entry = {};
    }
}

void SaveGameManager::ReleaseAllThumbnails() {
    // Clearing the owner is enough to free an entry; its texture stays allocated, with the old
    // pixels, until `LoadThumbnail` overwrites them.
    for (ThumbnailEntry& entry : m_thumbnails) entry.owner = {};
}

void SaveGameManager::ReleaseThumbnail(const SaveSlot& slot) {
    SaveSlot named = slot;
    for (ThumbnailEntry& entry : m_thumbnails) {
        if (entry.owner == named.GetFileName()) entry.owner = {};
    }
}

void SaveGameManager::LoadThumbnail(SaveSlot& slot) {
    if (slot.placeholder || !slot.hasThumbnail) return;
    // 0 stands for no picture and is what remains when a step below gives up.
    slot.thumbnailTexture = 0;
    const v3d_CUtilStr& name = slot.GetFileName();
    ThumbnailEntry* free = nullptr;
    for (ThumbnailEntry& entry : m_thumbnails) {
        if (entry.texture == 0) continue;
        if (entry.owner == name) {
            slot.thumbnailTexture = entry.texture;
            return;
        }
        // The search goes on after a free entry, since a later one may already show this save.
        if (entry.owner.IsEmpty()) free = &entry;
    }
    // No texture is taken from another save: with all in use, this one goes without a picture
    // until an entry is released.
    if (free == nullptr) return;
    const v3d_CUtilStr dir = GetSaveDir();
    if (dir.IsEmpty()) return;
    const v3d_CUtilPtr<v3d_CUtilBitmap> pixels =
        SaveFile::ReadThumbnail(GetMsgHandler(), Path(dir, name), slot.thumbnailWidth, slot.thumbnailHeight);
    if (!pixels) return;
    // The textures have one fixed size and `UpdateTex` is given that many pixels, so a smaller
    // picture, say 128 by 64, is first scaled into a 256 by 256 bitmap.
    v3d_CUtilBitmap full(SaveFile::kMaxThumbnailSide, SaveFile::kMaxThumbnailSide);
    full.CopyScaled(*pixels);
    m_gfx->UpdateTex(free->texture, -1, -1, SaveFile::kMaxThumbnailSide, SaveFile::kMaxThumbnailSide, 1,
                     full.GetPixels());
    // Claimed after the upload, so a read that failed above leaves the entry free for another
    // save.
    free->owner = name;
    slot.thumbnailTexture = free->texture;
}

}  // namespace world
