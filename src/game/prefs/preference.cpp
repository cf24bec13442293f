/*
 * Holds the player's settings in memory and moves them to and from one Quilm text file, with
 * reading and writing driven by the same two tables of field rows. `InitActor` fills the language
 * lists, then `LoadFile` reads the file through `Load` and `Apply` and passes the results on to
 * the graphics configuration, the driver and the language selection. In the other direction `Save`
 * builds the chunk and `SaveFile` writes it. Most values sit in `Globals().prefs` and the sound
 * engine's user levels, which are shared by the whole process. Each frame `Action` advances a
 * delayed write and watches the pad, while the command slots take mouse activity and the menu
 * level's name.
 */
#include "game/prefs/preference.h"

#include <algorithm>
#include <cmath>

#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/hooks.h"
#include "game/base/report_watch.h"
#include "game/base/singletons.h"
#include "game/gui/text_database.h"
#include "game/input/cmd_converter.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_levels.h"
#include "game/world/save_file.h"
#include "game/world/save_game.h"
#include "game/world/save_game_manager.h"
#include "platform/file_system.h"
#include "util/quilm/load_store.h"
#include "util/stream/cached_file.h"

namespace prefs {

using input::CmdConverter;

/// The display size is the actor's own; the field table reaches them through these.
struct PreferenceFields {
    // A friend of `Preference`, so these can hand out its private members; the signature has to
    // match `FieldRow::intRef`.
    static int* Width(Preference& p) { return &p.m_width; }
    static int* Height(Preference& p) { return &p.m_height; }
    static int* Depth(Preference& p) { return &p.m_depth; }
};

namespace {

constexpr int kWriteCache = 8192;
/// Quilm text, plain ASCII.
constexpr int kTextFormat = 1;
/// A game-pad command counts as used beyond this axis value.
constexpr float kPadAxisThreshold = 0.5f;
// Compared with the movement times (mouse sensitivity + 0.5): at sensitivity 0.5 a movement must
// exceed 0.03, at sensitivity 0 it must exceed 0.06.
constexpr float kMouseActivityThreshold = 0.03f;
constexpr float kMenuLevelMessageSeconds = 1.0f;

constexpr const char* kPadCommands[] = {"move_axis_x", "move_axis_y", "camera_axis_x", "camera_axis_y", "nav_axis_x",
                                        "nav_axis_y",  "action_1",    "action_2",      "action_3",      "action_4",
                                        "system_1",    "system_2",    "special_2"};

/// One plain field of the file, in the file's order; exactly one of the three references is set.
struct FieldRow {
    // The key as stored in the file. With another spelling `ReadRow` no longer finds the value in
    // existing files, and the setting keeps what it had.
    const char* name;
    // A function instead of a plain pointer, because the display size belongs to an instance; rows
    // for process-wide values ignore the argument.
    int* (*intRef)(Preference&);
    bool* (*boolRef)(Preference&);
    float* (*floatRef)(Preference&);
};

base::PreferenceValues& Prefs() {
    return base::Globals().prefs;
}

// `expr` is evaluated at every call of the row. The lambda captures nothing, which is what lets it
// convert to the row's plain function pointer.
#define V3D_PREF_INT(key, expr)                                            \
    {                                                                      \
        key, [](Preference&) -> int* { return &(expr); }, nullptr, nullptr \
    }
#define V3D_PREF_BOOL(key, expr)                                            \
    {                                                                       \
        key, nullptr, [](Preference&) -> bool* { return &(expr); }, nullptr \
    }
#define V3D_PREF_FLOAT(key, expr)                                            \
    {                                                                        \
        key, nullptr, nullptr, [](Preference&) -> float* { return &(expr); } \
    }

/// The fields before "textcode"; "mousemode2" and the rest follow the two language codes.
const FieldRow kHeadFields[] = {
    V3D_PREF_INT("controller", Prefs().controller),
    V3D_PREF_BOOL("subtitle", Prefs().subtitles),
    V3D_PREF_BOOL("invcamx", Prefs().invertCameraX),
    V3D_PREF_BOOL("invcamy", Prefs().invertCameraY),
    V3D_PREF_BOOL("fixedcampad", Prefs().fixedCameraPad),
    V3D_PREF_BOOL("fixedcammouse", Prefs().fixedCameraMouse),
    V3D_PREF_BOOL("tutorial", Prefs().tutorial),
    V3D_PREF_FLOAT("mousesensetivity3", Prefs().mouseSensitivity),
    V3D_PREF_FLOAT("charsensetivity3", Prefs().charSensitivity),
    V3D_PREF_FLOAT("cursorsensetivity3", Prefs().cursorSensitivity),
    V3D_PREF_FLOAT("ffsensetivity3", Prefs().feedbackSensitivity),
    V3D_PREF_FLOAT("camsensetivity3", Prefs().cameraSensitivity),
    {"height", &PreferenceFields::Height, nullptr, nullptr},
    {"width", &PreferenceFields::Width, nullptr, nullptr},
    {"depth", &PreferenceFields::Depth, nullptr, nullptr},
    V3D_PREF_BOOL("verticalsync", Prefs().verticalSync),
    V3D_PREF_BOOL("hardwaremouse", Prefs().hardwareMouse),
    V3D_PREF_BOOL("lowqualitybink", Prefs().lowQualityVideo),
    V3D_PREF_BOOL("fullscreen", Prefs().fullscreen),
    V3D_PREF_BOOL("no_corp_bink", Prefs().noCorpVideo),
    V3D_PREF_INT("aspect", Prefs().aspect),
    V3D_PREF_INT("audio_channel_config", Prefs().audioChannelConfig),
};
const FieldRow kTailFields[] = {
    V3D_PREF_INT("mousemode2", Prefs().mouseMode),      V3D_PREF_INT("gfxquality2", Prefs().textureQuality),
    V3D_PREF_INT("effquality", Prefs().effectsQuality), V3D_PREF_INT("aaindex", Prefs().multisample),
    V3D_PREF_BOOL("attractmode", Prefs().attractMode),
};

#undef V3D_PREF_INT
#undef V3D_PREF_BOOL
#undef V3D_PREF_FLOAT

// A row with neither an int nor a bool reference is taken as a float without a further test, so a
// row with none set would call a null pointer. Bools are stored as the ints 1 and 0.
void WriteRow(const FieldRow& row, Preference& self, v3d_CUtilQlmChunk& chunk) {
    if (row.intRef != nullptr)
        v3d_UtilQlmAddIntField(&chunk, row.name, *row.intRef(self));
    else if (row.boolRef != nullptr)
        v3d_UtilQlmAddIntField(&chunk, row.name, *row.boolRef(self) ? 1 : 0);
    else
        QlmField_SetFloat(QlmChunk_GetOrAddField(&chunk, row.name), *row.floatRef(self));
}

void ReadRow(const FieldRow& row, Preference& self, const v3d_CUtilQlmChunk& chunk) {
    int value = 0;
    if (row.intRef != nullptr) {
        world::QlmReadInt(&chunk, row.name, *row.intRef(self));
    } else if (row.boolRef != nullptr) {
        // Read through a local int so that an absent field leaves the setting alone. Any non-zero
        // number counts as true: a 2 in the file sets the flag and is written back as 1.
        if (world::QlmReadInt(&chunk, row.name, value)) *row.boolRef(self) = value != 0;
    } else {
        world::QlmReadFloat(&chunk, row.name, *row.floatRef(self));
    }
}

sound::SoundLevels& UserLevels() {
    return sound::GetSoundEngState().userLevels;
}

/// Writes the chunk as Quilm text to a temporary file that replaces exactly the path once it is whole.
bool WriteTextFile(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& path,
                   v3d_CUtilQlmChunk& chunk) {
    // A null handler is replaced by a new one owned by this pointer, so the calls below have a
    // handler to report to either way.
    const v3d_CUtilPtr<v3d_CUtilMsgHandler> quiet = handler != nullptr ? handler : new v3d_CUtilMsgHandler;
    const int flags = v3d_UtilFileFlag::Output | v3d_UtilFileFlag::CheckCase;
    const v3d_CUtilPtr<v3d_CUtilCachedVolatileFile> file =
        new v3d_CUtilCachedVolatileFile(quiet.Get(), info, {}, path, flags, kWriteCache);
    if (!file->IsOpen()) return false;
    v3d_UtilQlmStoreChunk(quiet.Get(), info, file.Get(), false, kTextFormat, &chunk);
    // A stream that failed has closed itself, and its temporary file is gone with the close.
    const bool open = file->IsOpen();
    // The state is taken before this close, because afterwards a file written whole could not be
    // told from a failed one.
    file->Close();
    return open;
}

// Answers the place of the first equal code, else the previous index. In a list of "en", "de",
// "fr" the code "de" gives 1, and "xx" with previous 2 gives 2. The result is therefore no proof
// that the code is in the list, and with an empty list it is just the old number.
int IndexOf(std::span<const v3d_CUtilStr> list, const v3d_CUtilStr& code, int previous) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == code) return static_cast<int>(i);
    return previous;
}

}  // namespace

Preference::Preference() {
    InitDefaults();
}

// The waiting hook's lambda and the port both refer to this object, so both must be released
// before it is gone.
Preference::~Preference() {
    base::InterfaceReadyHooks().Remove(m_qualityHook);
    base::GamePort<base::PreferencesPort>::Clear(this);
}

Preference* Preference::GetInstance() {
    return base::GameSingleton<Preference>::Get();
}

void Preference::InitDefaults() {
    // `present` is set by the file handling and not by the player, so it is carried across the
    // reset of the shared values.
    const bool present = Prefs().present;
    Prefs() = base::PreferenceValues{};
    Prefs().present = present;
    m_height = 768;
    m_width = 1024;
    m_depth = 32;
    m_textCode = v3d_CUtilStr(gui::TextDatabase::GetDefaultTextLanguage());
    m_audioCode = v3d_CUtilStr(gui::TextDatabase::GetDefaultVoiceLanguage());
}

void Preference::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr configPath;
    cfg.Name().Require("extconfig_actor", configPath);
    m_extConfig = v3d_FrmFindActorReq(scope, GetName(), configPath);
    cfg.Register(m_entry);
    cfg.Finish();
    SetActorState(v3d_FrmActorState::Active);
    base::GamePort<base::PreferencesPort>::Set(this);
    // The lists must be filled before `LoadFile`, which turns the stored codes into places in
    // them; with empty lists `IndexOf` would leave the indexes unchanged.
    FillLanguageLists();
    LoadFile();
}

void Preference::FillLanguageLists() {
    // Clearing first lets this run again without doubling entries. A code's place in the list is
    // its language index, so a refill can make the stored indexes stale.
    m_audioLanguages.clear();
    for (const std::string& code : VoiceLanguages().ScanVoiceLanguages()) m_audioLanguages.emplace_back(code);
    m_textLanguages.clear();
    for (const gui::TextLanguage& language : gui::TextDatabase::GetLanguages())
        m_textLanguages.emplace_back(language.code);
}

// ---------------------------------------------------------------------------------------------------
// The file

void Preference::Load() {
    // The new file takes the settings as they are now. If it cannot be written, `SaveFile` has
    // already reported that, and the `Missing` case below stays silent.
    if (!platform::FileExists(kFileName)) SaveFile();
    v3d_CUtilQlmChunkPtr chunk;
    switch (world::SaveFile::LoadChunk(GetMsgHandler(), kFileName, chunk)) {
        case world::SaveFileLoad::Read:
            // The names are tried before `Apply` changes anything. A chunk that parsed but whose
            // names cannot be read falls through to the damaged report, and none of its fields are
            // used.
            if (world::SaveGame(chunk, 0).ReadNames()) {
                Apply(*chunk);
                break;
            }
            [[fallthrough]];
        case world::SaveFileLoad::Damaged:
            v3d_UtilMsgError(GetMsgHandler(), v3d_CUtilMsg(kDamagedFile, GetName(), kFileName));
            break;
        case world::SaveFileLoad::Missing: break;
    }
}

void Preference::LoadFile() {
    Prefs().present = true;
    // Back to the defaults before reading, so a file without language codes ends with these and
    // not with codes left from earlier.
    m_textCode = v3d_CUtilStr(gui::TextDatabase::GetDefaultTextLanguage());
    m_audioCode = v3d_CUtilStr(gui::TextDatabase::GetDefaultVoiceLanguage());
    Load();
    // Has to follow `Load`, since it copies the display settings that the file may just have
    // changed.
    ExportGraphicsOptions();
    const bool graphics = Display().GetGraphics() != nullptr;
    if (graphics) SendEffectsQuality();
    SelectLanguages();
    // `SelectLanguages` may have replaced a code by the default, so the indexes found during
    // `Apply` are looked up again.
    RefreshLanguageIndexes();
    SetTextureQuality(Prefs().textureQuality);
    // Set up before the interface renderer (so that the graphics actor opens in the stored size), the
    // preferences hand both quality levels to its driver once it exists.
    if (!graphics && m_qualityHook == 0) {
        // The quality values are read when the hook runs, so changes made while waiting reach the
        // driver. The test for key 0 above keeps a repeated `LoadFile` from adding a second hook.
        m_qualityHook = base::InterfaceReadyHooks().Add([this] {
            // Without a graphics engine the hook stays registered and tries again the next time
            // the hooks run.
            if (Display().GetGraphics() == nullptr) return;
            base::InterfaceReadyHooks().Remove(m_qualityHook);
            m_qualityHook = 0;
            SendEffectsQuality();
            SetTextureQuality(Prefs().textureQuality);
        });
    }
}

void Preference::SendEffectsQuality() {
    // The level goes out as command text: quality 2 sends "effects 2". Without an engine nothing
    // is sent.
    if (v3d_CDrvGfxEng* gfx = Display().GetGraphics())
        gfx->Command("effects " + std::to_string(Prefs().effectsQuality));
}

void Preference::SelectLanguages() {
    const v3d_CUtilStr defaultText(gui::TextDatabase::GetDefaultTextLanguage());
    // An empty code selects the default but stays empty, while a code that cannot be selected is
    // overwritten, so the next save stores the default in its place.
    if (m_textCode.IsEmpty()) {
        gui::TextDatabase::SelectLanguage(defaultText.View());
    } else if (!gui::TextDatabase::SelectLanguage(m_textCode.View())) {
        m_textCode = defaultText;
        gui::TextDatabase::SelectLanguage(defaultText.View());
    }
    const v3d_CUtilStr defaultVoice(gui::TextDatabase::GetDefaultVoiceLanguage());
    if (m_audioCode.IsEmpty()) {
        VoiceLanguages().SelectVoiceLanguage(defaultVoice.View());
    } else if (!VoiceLanguages().SelectVoiceLanguage(m_audioCode.View())) {
        VoiceLanguages().SelectVoiceLanguage(defaultVoice.View());
        m_audioCode = defaultVoice;
    }
}

bool Preference::Load(v3d_CUtilStream& stream) {
    // The watch stands between the parser and the real handler to notice failures reported while
    // parsing; a chunk that comes back despite such a report is still refused below.
    base::ReportWatch watch(GetMsgHandler());
    const v3d_CUtilQlmChunkPtr chunk = v3d_UtilQlmLoadChunk(watch.Handler(), kFileName, &stream, true);
    if (!chunk || watch.Failed()) return false;
    // The words of the variables' identities are part of the variables: a damaged table damages the file.
    if (!world::SaveGame(chunk, 0).ReadNames()) return false;
    Apply(*chunk);
    return true;
}

void Preference::Apply(const v3d_CUtilQlmChunk& chunk) {
    // `SaveGame` takes a pointer to a mutable chunk, hence the cast. Both callers keep the chunk
    // alive through their own pointer during the call.
    world::SaveGame vars(v3d_CUtilQlmChunkPtr(const_cast<v3d_CUtilQlmChunk*>(&chunk)), 0);
    // This is a new `SaveGame`, so it must read the names itself even though the callers have
    // checked them; if that fails the variables stay as they were.
    if (vars.ReadNames()) m_vars.Load(vars);
    for (const FieldRow& row : kHeadFields) ReadRow(row, *this, chunk);
    if (const v3d_CUtilQlmChunk* volume = world::QlmReadChunk(&chunk, "volume")) {
        // Levels that the read leaves alone end at 1.0 instead of their earlier value. Without a
        // "volume" chunk all levels stay untouched.
        UserLevels().fill(1.0f);
        sound::SoundLevels_Read(UserLevels(), volume);
    }
    for (const FieldRow& row : kTailFields) ReadRow(row, *this, chunk);
    // Too large a mode goes back to 0 instead of to the nearest valid one: a stored 5 becomes 0,
    // not 1.
    if (Prefs().mouseMode >= 2) Prefs().mouseMode = 0;
    // The video options index tables of four, four and three entries with these.
    Prefs().aspect = std::clamp(Prefs().aspect, 0, 3);
    // Out-of-range numbers move to the nearest end: 7 becomes 3 and -1 becomes 0.
    Prefs().textureQuality = std::clamp(Prefs().textureQuality, 0, 3);
    Prefs().effectsQuality = std::clamp(Prefs().effectsQuality, 0, 2);
    if (v3d_CUtilQlmChunk* input = world::QlmReadChunk(&chunk, "input"))
        CmdConverter::GetInstance()->Load(world::SaveGame(v3d_CUtilQlmChunkPtr(input), 0));
    // An unknown code is stored while the index keeps its old value, so the two can disagree until
    // `LoadFile` has run `SelectLanguages` and `RefreshLanguageIndexes`.
    if (world::QlmReadStr(&chunk, "textcode", m_textCode))
        m_textLanguage = IndexOf(m_textLanguages, m_textCode, m_textLanguage);
    if (world::QlmReadStr(&chunk, "audiocode", m_audioCode))
        m_audioLanguage = IndexOf(m_audioLanguages, m_audioCode, m_audioLanguage);
}

v3d_CUtilQlmChunkPtr Preference::Save() const {
    // The row functions take a mutable `Preference`; `WriteRow` only reads through the pointers
    // they return.
    Preference& self = const_cast<Preference&>(*this);
    const v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    for (const FieldRow& row : kHeadFields) WriteRow(row, self, *chunk);
    v3d_UtilQlmAddStrField(chunk.Get(), "textcode", m_textCode);
    v3d_UtilQlmAddStrField(chunk.Get(), "audiocode", m_audioCode);
    for (const FieldRow& row : kTailFields) WriteRow(row, self, *chunk);
    const v3d_CUtilQlmChunkPtr volume = QlmChunk_New();
    sound::SoundLevels_Write(UserLevels(), volume.Get());
    v3d_UtilQlmAddChunkField(chunk.Get(), "volume", volume);
    // The bindings go into a chunk of their own, which is then hung under "input".
    world::SaveGame input(0);
    CmdConverter::GetInstance()->Save(input);
    v3d_UtilQlmAddChunkField(chunk.Get(), "input", input.GetChunkPtr());
    // Wraps the top-level chunk itself, so the free variables land beside the plain fields and not
    // in a sub-chunk.
    world::SaveGame vars(chunk, 0);
    m_vars.Save(vars, GetMsgHandler(), GetName());
    // Both load paths refuse a file whose names cannot be read, so leaving this out risks the
    // whole file and not just the variables.
    vars.WriteNames();
    return chunk;
}

bool Preference::SaveFile() {
    const v3d_CUtilQlmChunkPtr chunk = Save();
    const bool written = WriteTextFile(GetMsgHandler(), GetName(), kFileName, *chunk);
    // Only success changes `present`; a failed write leaves the flag as it was.
    if (written)
        Prefs().present = true;
    else
        v3d_UtilMsgError(GetMsgHandler(), v3d_CUtilMsg(kWriteFailed, GetName(), kFileName));
    CheckDiskSpace();
    return written;
}

void Preference::CheckDiskSpace() {
    auto* manager =
        dynamic_cast<world::SaveGameManager*>(Actor_FindByPath(base::GameActorPath::kSaveGameManager, m_scope.Get()));
    // The cast gives null both when no actor has that path and when it is of another type; the
    // check is then skipped.
    if (manager == nullptr) return;
    // With a last save, room for one file is asked for; without one, room for two.
    const int files = manager->HasLastSave() ? 1 : 2;
    if (!manager->HasFreeDiskSpace(files))
        base::Globals().frontEnd.FrontEndRequest = base::FrontEndCode::OpenFreeSpaceScreen;
}

// ---------------------------------------------------------------------------------------------------
// Languages

void Preference::SetTextCode(const v3d_CUtilStr& code) {
    // Only the code and its index change here. The language is not selected and no write is
    // requested.
    m_textCode = code;
    m_textLanguage = IndexOf(m_textLanguages, m_textCode, m_textLanguage);
}

void Preference::SetAudioCode(const v3d_CUtilStr& code) {
    m_audioCode = code;
    m_audioLanguage = IndexOf(m_audioLanguages, m_audioCode, m_audioLanguage);
}

void Preference::RefreshLanguageIndexes() {
    m_textLanguage = IndexOf(m_textLanguages, m_textCode, m_textLanguage);
    m_audioLanguage = IndexOf(m_audioLanguages, m_audioCode, m_audioLanguage);
}

void Preference::SetDisplaySize(int width, int height, int depth) noexcept {
    // Stores the numbers for `Save` and the export to pick up; the display mode is not switched
    // here.
    m_width = width;
    m_height = height;
    m_depth = depth;
}

// ---------------------------------------------------------------------------------------------------
// Frames and commands

void Preference::Action(float /*frameTime*/) {
    WatchPadCommands();
    // Tested before the count goes down: after a request the frames see 3, 2, 1 and 0, and the
    // fourth one writes. The count then rests at -1, which means no write is pending. A new
    // request during the count starts it again at 3, so a burst of requests ends in one write.
    if (m_saveCountdown == 0) SaveFile();
    if (m_saveCountdown >= 0) --m_saveCountdown;
}

void Preference::WatchPadCommands() {
    const CmdConverter& converter = *CmdConverter::GetInstance();
    for (const char* name : kPadCommands) {
        const CmdConverter::CommandEntry& action = converter.GetAction(CmdConverter::FindAction(name));
        // The absolute value makes both directions of an axis count: -0.6 is use of the pad,
        // exactly 0.5 is not. The first command found in use ends the scan.
        if (action.state || std::fabs(action.value) > kPadAxisThreshold) {
            Prefs().controller = 0;
            return;
        }
    }
}

v3d_CUtilStr Preference::strCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = Preference;
    static constexpr v3d_FrmValueRow<Self, v3d_CUtilStr> kRows[] = {
        {"get_menu_level_name",
         [](Self& self, v3d_FrmCaller) {
             v3d_CUtilStr name;
             self.m_vars.GetString("menu_level_name", name);
             return name;
         }},
    };
    v3d_CUtilStr answer;
    // A command without a row here goes on to the base class; the other command slots do the same.
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

void Preference::callInt(V3D_FRM_SLOT_PARAMS(, int param)) {
    using Self = Preference;
    // The int form counts as mouse use whatever its value; the float form below applies a
    // threshold.
    static constexpr v3d_FrmCmdRow<Self, int> kRows[] = {
        {"mouse_activity", [](Self&, v3d_FrmCaller, int) { Prefs().controller = 1; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callInt(info, sender, cmd, param);
}

void Preference::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    using Self = Preference;
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"mouse_activity",
         [](Self&, v3d_FrmCaller, float value) {
             // A higher sensitivity lets smaller movements count: at 1.0 a value of 0.03 gives
             // 0.045 and switches to the mouse, while 0.01 gives 0.015 and does not.
             if (std::fabs((Prefs().mouseSensitivity + 0.5f) * value) > kMouseActivityThreshold) Prefs().controller = 1;
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

void Preference::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = Preference;
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"set_menu_level_name",
         [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& name) {
             // Stored before the manager is looked up, so the name is kept and its write requested
             // even when there is no manager to show the message.
             self.m_vars.SetString("menu_level_name", name);
             auto* manager = dynamic_cast<world::SaveGameManager*>(
                 Actor_FindByPath(base::GameActorPath::kSaveGameManager, self.m_scope.Get()));
             if (manager != nullptr)
                 manager->ShowMessage(kMenuLevelText, kMenuLevelMessageSeconds, kMenuLevelMessageSeconds);
             self.RequestSave();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

}  // namespace prefs
