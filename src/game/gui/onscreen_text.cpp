/*
 * Holds two independent actors: a centred text that fades in and out, and a switch that sends
 * paired commands to configured actors. FadeIn makes the text's label visible and sets the fade
 * going; Action then steps the fade, uses it as the label's alpha, lets the follower refresh the
 * label and paints it, and hides it once the fade is at 0. The switch finds its actors by path at
 * each toggle.
 */
#include "game/gui/onscreen_text.h"

#include "frm/actor/actor_path.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/gui/font_mgr.h"
#include "game/gui/gui_render.h"
#include "game/world/save_game.h"
#include "util/quilm/extract.h"

namespace gui {

namespace {

constexpr int kDrawPriority = 39000;
constexpr int kRestPriority = 39002;
constexpr int kCentred = gui::Align::kCentreX | gui::Align::kCentreY;
constexpr const char* kModeField = "mode";
constexpr const char* kEnableField = "enable";

/// The configured colour, or the on-screen colour of the font type.
std::uint32_t TextColor(const v3d_CUtilStr& configured, int fontType) {
    if (!configured.IsEmpty()) return gui::ParseColor(configured.View());
    // Without a configured colour, font type 4 takes colour type 6 and the others take 5.
    return gui::GetColorOfType(fontType == 4 ? 6 : 5);
}

}  // namespace

void DisplayText::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    InitDataObject(scope, cfg);
    v3d_CUtilStr info, color;
    cfg.ExtractInt(m_textId, info, "textid", true, -1);
    cfg.ExtractInt(m_fontType, info, "font_type", true, 0);
    cfg.ExtractStr(color, info, "font_color", true, {});
    cfg.Finish();
    // The font type is known only now that the configuration is read, so the follower is replaced
    // before the label asks it for a font.
    m_follow = gui::LabelFollower(m_fontType);
    m_label = new gui::Label({320.0f, 240.0f}, m_follow.GetFont(), kCentred);
    m_label->SetMaxSize({560.0f, 300.0f});
    m_label->SetAlign(kCentred);
    m_label->SetVisible(false);
    m_label->SetColor(TextColor(color, m_fontType));
    // Comes after the maximum size, because setting the text lays it out and wraps it at that
    // width.
    m_follow.SetTextId(*m_label, m_textId);
    SetActorState(v3d_FrmActorState::Active);
}

void DisplayText::Action(float frameTime) {
    if (!m_label || !m_label->IsVisible()) return;
    // Stepped before the check at the end: a fade-in that starts at 0 would otherwise hide the
    // label in its first frame.
    m_fade->Step(frameTime);
    m_label->SetAlpha(m_fade->phase);
    GuiRenderState& gs = GuiState();
    gs.refWidth = 640.0f;
    gs.refHeight = 480.0f;
    gs.drawPriority = kDrawPriority;
    m_follow.Update(*m_label);
    m_label->Paint(frameTime);
    gs.drawPriority = kRestPriority;
    if (m_fade->phase == 0) m_label->SetVisible(false);
}

bool DisplayText::Update(float) {
    return true;
}

void DisplayText::Save(world::SaveGame& save) {
    const v3d_CUtilPtr<world::SaveGame> mode = save.NewPart();
    Mode_Save(*m_fade, *mode);
    // Emptied first, so that saving twice into the same object leaves one fade chunk in the field.
    QlmField_Clear(save.GetOrAddField(kModeField));
    save.GetOrAddField(kModeField)->m_Chunks.PushBack(mode->GetChunkPtr());
    save.SetInt(kEnableField, m_label && m_label->IsVisible() ? 1 : 0);
}

void DisplayText::Load(world::SaveGame& save) {
    // A save without fields hides the text and leaves the fade as it is.
    if (!save.HasFields()) {
        if (m_label) m_label->SetVisible(false);
        return;
    }
    if (v3d_CUtilQlmChunk* sub = save.ReadChunk(kModeField)) {
        Mode_Load(*m_fade, *save.PartOver(v3d_CUtilQlmChunkPtr(sub)));
    } else {
        // Without a nested chunk the fade's fields are looked for directly in the save.
        Mode_Load(*m_fade, save);
    }
    int enable = 0;
    if (m_label && save.ReadInt(kEnableField, enable)) m_label->SetVisible(enable != 0);
}

void DisplayText::SetX(float x) {
    if (m_label) m_label->SetPos({x, m_label->GetPos().y});
}

void DisplayText::SetY(float y) {
    if (m_label) m_label->SetPos({m_label->GetPos().x, y});
}

void DisplayText::FadeIn(float x, float y, float duration) {
    // A coordinate of 0 means "keep the present one"; SetX and SetY can still place the text at 0.
    if (x != 0) SetX(x);
    if (y != 0) SetY(y);
    m_fade->target = 1.0f;
    // The whole range in the given time: a duration of 2 gives 0.5 a second.
    m_fade->velocity = 1.0f / duration;
    if (m_label) m_label->SetVisible(true);
}

void DisplayText::FadeOut(float duration) {
    // The label stays visible meanwhile; Action hides it when the fade arrives at 0.
    m_fade->target = 0.0f;
    m_fade->velocity = 1.0f / duration;
}

void DisplayText_SetX(DisplayText& text, float x) {
    text.SetX(x);
}

void DisplayText_SetY(DisplayText& text, float y) {
    text.SetY(y);
}

void InfoToggle::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    // Kept because the paths are resolved from this scope later, at each toggle.
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    v3d_CUtilQlmChunkArray entries;
    cfg.ExtractChunkArray(entries, "entries", true);
    for (const v3d_CUtilQlmChunkPtr& chunk : entries) {
        // The entries' own keys are read without a report of the others.
        v3d_CUtilQlmExtract fields(cfg.GetMsgHandler(), chunk);
        Entry entry;
        entry.actorPath = fields.ExtractStr("actor_name", true, {});
        entry.enableCmd = fields.ExtractStr("info_enable", true, {});
        entry.disableCmd = fields.ExtractStr("info_disable", true, {});
        m_entries.push_back(std::move(entry));
    }
    cfg.Finish();
    cfg.Register(m_entry);
}

void InfoToggle::call(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmCmdRow<InfoToggle> kRows[] = {
        {"toggle_info", [](InfoToggle& self, v3d_FrmCaller) { self.Toggle(); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void InfoToggle::Toggle() {
    // Flipped first, so the command sent below belongs to the new state.
    m_on = !m_on;
    for (const Entry& entry : m_entries) {
        const v3d_CFrmActorHold actor(Actor_FindByPath(entry.actorPath.View(), m_scope.Get()));
        // An actor that does not exist at the moment is passed over, and the others still get
        // their command.
        if (!actor) continue;
        actor->call({}, this, m_on ? entry.enableCmd : entry.disableCmd);
    }
}

}  // namespace gui
