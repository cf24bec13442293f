/*
 * Turns a light's settings into a shader for an engine instance and fades its colour through three
 * animation modes. `InitActor` reads the configuration, builds the environment, position actor,
 * instance and modes, and then applies the first settings. Every later change, a load included,
 * ends in `SetLight`, which clamps the values, renews factories or shader where needed and aims
 * the modes. The applied settings `m_set` and the largest intensity `m_maxMul` (M) are the state
 * these methods share, and both are saved because the mode phases mean nothing without M.
 */
#include "game/world/light_source.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "comp/core/factory.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "frm/eng/render/tex_pool.h"
#include "game/world/save_game.h"
#include "mod/engbase/obj_actor.h"
#include "mod/engobj/actor_refs.h"
#include "util/quilm/tree.h"

namespace world {

namespace {

constexpr const char* kStdFactory = "eng_shader_std.shaderfactory";
constexpr const char* kShadowFactory = "eng_shader_shvol.shaderfactory";
// Written as "key_group" into the chunks of shadowed and paint lights; a simple light has no such
// field.
constexpr int kKeyGroup = 25000;
// Serves as both the absolute and the relative length limit in a shadowed light's chunk.
constexpr float kMaxLength = 20.0f;

// The field is created through the int helper with a placeholder 0 and then cleared, so that it
// ends up holding the floats alone. An existing order of values is kept: {1, 1, 1} becomes three
// entries.
void AddFloats(v3d_CUtilQlmChunk* chunk, const char* name, std::initializer_list<float> values) {
    v3d_CUtilQlmField* field = v3d_UtilQlmAddIntField(chunk, name, 0);
    QlmField_Clear(field);
    for (const float f : values) field->m_Floats.PushBack(f);
}

// Describes the plain light at full white times maxMul. The real colour is left out on purpose,
// since the animation modes scale it down later; only M, the range and the mask are fixed in the
// shader.
v3d_CUtilQlmChunkPtr LightChunk(float maxMul, float range, int excludeMask) {
    v3d_CUtilQlmChunkPtr c = QlmChunk_New();
    v3d_UtilQlmAddIntField(c.Get(), "emitting", 1);
    AddFloats(c.Get(), "basecolor", {1, 1, 1});
    AddFloats(c.Get(), "sec_basecolor", {0, 0, 0});
    AddFloats(c.Get(), "multiplier", {maxMul});
    AddFloats(c.Get(), "range", {range});
    v3d_UtilQlmAddIntField(c.Get(), "exclude_mask", excludeMask);
    return c;
}

/// ASCII letters compared without regard to case.
bool SameNoCase(std::string_view a, std::string_view b) {
    // Folds the 26 ASCII capitals by hand, so the result does not depend on the locale and other
    // bytes must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

/// A saved value, when present (a float also only when finite).
void ReadSavedInt(const SaveGame& save, const char* name, int& out) {
    save.ReadInt(name, out);
}
// Reads into a local first, so a missing or non-finite value leaves out as it was.
void ReadSavedFloat(const SaveGame& save, const char* name, float& out) {
    float v = 0;
    if (save.ReadFloat(name, v) && std::isfinite(v)) out = v;
}

}  // namespace

LightSource::~LightSource() = default;

// The order matters: all keys are read first, then the state is looked up, and the shader comes
// last because it needs the environment, the instance, the modes and the state.
void LightSource::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr statePath, bitmapPath, texPath, progPath, batchPath, factoryPath;
    v3d_CUtilStr stateInfo, bitmapInfo, texInfo, progInfo, batchInfo, factoryInfo;
    Settings s;
    float x = 0, y = 0, z = 0, rx = 0, ry = 0, rz = 0;
    cfg.ExtractStr(statePath, stateInfo, "state", true, {});
    cfg.Require("range", s.range).Require("multiplier", s.multiplier);
    cfg.Require("basecolor_red", s.red).Require("basecolor_green", s.green).Require("basecolor_blue", s.blue);
    cfg.Require("method_mask", s.methodMask).Require("method_mark", s.mark).Require("method_unmark", s.unmark);
    cfg.Require("method_paint", s.paint).Require("method_pre", s.pre).Require("exclude_mask", s.excludeMask);
    cfg.Require("xpos", x).Require("ypos", y).Require("zpos", z);
    cfg.Require("xrot", rx).Require("yrot", ry).Require("zrot", rz);
    cfg.ExtractStr(bitmapPath, bitmapInfo, "bitmapparser_path", true, {});
    cfg.ExtractStr(texPath, texInfo, "texfactory_path", true, {});
    cfg.ExtractStr(progPath, progInfo, "shaderprogfactory_path", true, {});
    cfg.ExtractStr(batchPath, batchInfo, "gfxbatchmgr_path", true, {});
    cfg.ExtractStr(factoryPath, factoryInfo, "shaderfactory_path", true, {});

    v3d_CFrmActor* stateActor = v3d_FrmFindActorReq(scope, stateInfo, statePath);
    const v3d_CUtilPtr<v3d_CEngState> state =
        stateActor != nullptr ? v3d_ModEngObjStateOf(*this, stateInfo, stateActor) : nullptr;
    // Leaving here keeps `m_env`, `m_inst` and the modes null. `CreateFactories` then makes no
    // factory, and `SetLight` stops before it adopts any settings.
    if (!state) {
        // Inert: the object's own keys are taken without registering it.
        int id = -1;
        v3d_CUtilStr posActor;
        cfg.Get("id", id).Get("selectpos_actor", posActor).Finish();
        return;
    }
    m_state = state.Get();

    // The environment is filled before any factory exists, because `CreateFactories` hands it to
    // each new factory through `SetEnv`.
    m_env = new v3d_CModEngBaseShaderEnv;
    if (const v3d_CFrmEnv* env = GetEnv()) {
        m_env->msgHandler = env->GetMsgHandler();
        m_env->factoryDisp = env->GetFactoryDisp();
        m_env->memStack = env->GetMemStack();
        m_env->storageMgr = env->GetStorageMgr();
        m_env->resMgr = env->GetResMgr();
    }
    m_env->texPool = new v3d_CEngUtilStdTexPool(m_env->msgHandler.Get(), GetName());
    m_env->bitmapParser =
        v3d_ModEngBaseFetchObj<v3d_CDrvBitmapParser>(*this, scope, bitmapInfo, bitmapPath, "get_bitmapparserobj");
    m_env->texFactory = v3d_ModEngBaseFetchObj<v3d_CEngTexFactory>(*this, scope, texInfo, texPath, "get_texfactoryobj");
    m_env->shaderProgFactory =
        v3d_ModEngBaseFetchObj<v3d_CEngShaderProgFactory>(*this, scope, progInfo, progPath, "get_shaderprogfactoryobj");
    m_env->gfxBatchMgr =
        v3d_ModEngBaseFetchObj<v3d_CEngGfxBatchMgr>(*this, scope, batchInfo, batchPath, "get_gfxbatchmgrobj");
    m_env->nameScope = scope;

    // The position actor is named after the id, which the data object reads below.
    int id = -1;
    // The id is peeked from the raw chunk, as the position actor must exist before
    // `InitDataObject` runs. Only the first int counts: id 100300 gives "100300_pos", and a
    // missing id gives "-1_pos".
    if (const v3d_CUtilQlmField* field = param != nullptr ? param->FindField("id") : nullptr;
        field != nullptr && field->m_Ints.GetCount() > 0)
        id = field->m_Ints.GetData()[0];
    const v3d_CUtilStr posName((std::to_string(id) + "_pos").c_str());
    m_posHold = CreatePos(scope, posName, statePath, x, y, z, rx, ry, rz, this);
    SetPosActor(m_posHold.Get());
    const v3d_CUtilPtr<v3d_CEngPos> pos = GetEngPos();

    m_inst = state->NewInst({}, {});
    m_inst->SetPos(pos.Get());
    // Slots 1 to 3 take red, green and blue, hence four slots; slot 0 gets no mode here.
    m_inst->SetAnimModeCount(4);
    for (int c = 0; c < 3; ++c) {
        m_modes[c] = state->NewMode({}, {});
        m_modes[c]->SetEnable(true);
        m_inst->SetAnimModeAt(1 + c, m_modes[c].Get());
    }

    // Takes its keys from the same configuration reader, so it has to run before `Finish`.
    InitDataObject(scope, cfg);
    cfg.Finish();
    // `m_set` still holds its -1 defaults, which no clamped settings can equal, so this first call
    // is never dropped as unchanged, even for an all-zero light.
    SetLightOfKind("simple", s, 0.0f);
    SetActorState(v3d_FrmActorState::Active);
}

// The shader is taken off the instance before the light lets go of it, and the position actor is
// ended after that. Moving `m_posHold` into a local empties the member first, so a second call
// does not end the actor again.
void LightSource::DoneActor() {
    PositionBase::DoneActor();
    if (m_inst) m_inst->SetShader(nullptr);
    m_shader.Reset();
    if (v3d_FrmActorPtr pos = std::move(m_posHold)) pos->DoneActor();
    SetPosActor(nullptr);
}

// Starts from the applied settings, so values asked for earlier but not adopted by `SetLight` are
// not carried along.
void LightSource::SetColor(float red, float green, float blue, float time) {
    Settings s = m_set;
    s.red = red, s.green = green, s.blue = blue;
    SetLight(s, time);
}

void LightSource::SetMultiplier(float multiplier, float time) {
    Settings s = m_set;
    s.multiplier = multiplier;
    SetLight(s, time);
}

// Only "simple" ignores case. "SIMPLE" gives kind 2, but "PaintLight" falls through to the
// shadowed kind. The kind already in settings is overwritten.
void LightSource::SetLightOfKind(const char* kind, Settings settings, float time) {
    if (SameNoCase(kind, "simple"))
        settings.kind = kSimple;
    else if (std::string_view(kind) == "paintlight")
        settings.kind = kPaint;
    else
        settings.kind = kShadowed;
    SetLight(settings, time);
}

// Kind 1 pairs the shadow factory with a standard child, kind 3 a standard factory with a second
// standard one as child, and kind 2 needs no child. For another kind, or without an environment,
// both factories stay null, which `SetLight` takes as a reason to stop.
void LightSource::CreateFactories(int kind) {
    m_factory.Reset();
    m_childFactory.Reset();
    const char* outer = kind == kShadowed ? kShadowFactory : kind == kSimple || kind == kPaint ? kStdFactory : nullptr;
    const char* child = kind == kShadowed || kind == kPaint ? kStdFactory : nullptr;
    if (outer == nullptr || !m_env) return;
    const auto make = [&](const char* type, const v3d_CUtilStr& requester) {
        v3d_CUtilPtr<v3d_CEngShaderFactory> f = v3d_CompCreateTyped<v3d_CEngShaderFactory>(
            m_env->msgHandler.Get(), requester, m_env->factoryDisp.Get(), type, v3d_CompBuildKey);
        if (f) f->SetEnv(m_env.Get(), requester);
        return f;
    };
    m_factory = make(outer, "LightSource::InitActor()");
    if (child != nullptr) m_childFactory = make(child, GetName());
}

// Builds from `m_set` and `m_maxMul`, so `SetLight` must store both before calling it. The old
// shader is dropped first; with a range not above 0, no factory or no state, the instance is left
// without one.
void LightSource::BuildShader() {
    if (m_inst) m_inst->SetShader(nullptr);
    m_shader.Reset();
    v3d_CEngState* state = m_state.Get();
    if (!(m_set.range > 0.0f) || !m_factory || state == nullptr) return;
    const v3d_CUtilQlmChunkPtr light = LightChunk(m_maxMul, m_set.range, m_set.excludeMask);
    // A simple light passes the plain chunk straight to its factory. The other two kinds wrap it:
    // their own chunk carries the methods, and the plain light goes inside as "child_param", to be
    // made by the child factory.
    v3d_CUtilQlmChunkPtr chunk = light;
    if (m_set.kind == kShadowed || m_set.kind == kPaint) {
        chunk = QlmChunk_New();
        v3d_CUtilQlmChunk* c = chunk.Get();
        v3d_UtilQlmAddIntField(c, "method_mask", m_set.methodMask);
        v3d_UtilQlmAddStrField(c, "cap_exp_paint", "feature:bump");
        if (m_set.kind == kShadowed) {
            v3d_UtilQlmAddStrField(c, "cap_exp_shvol", "feature:shvol");
            v3d_UtilQlmAddIntField(c, "key_group", kKeyGroup);
            AddFloats(c, "max_abs_length", {kMaxLength});
            AddFloats(c, "max_rel_length", {kMaxLength});
            v3d_UtilQlmAddIntField(c, "method_mark", m_set.mark);
            v3d_UtilQlmAddIntField(c, "method_unmark", m_set.unmark);
            v3d_UtilQlmAddIntField(c, "method_paint", m_set.paint);
            v3d_UtilQlmAddIntField(c, "method_pre", m_set.pre);
            v3d_UtilQlmAddIntField(c, "visibtest", 1);
        } else {
            v3d_UtilQlmAddIntField(c, "key_group", kKeyGroup);
            v3d_UtilQlmAddIntField(c, "method_paint", m_set.paint);
        }
        v3d_UtilQlmAddStrField(c, "child_type", "light");
        v3d_UtilQlmAddChunkField(c, "child_param", light);
    }
    const char* type = m_set.kind == kPaint ? "paintlight" : "light";
    v3d_CUtilPtr<v3d_CEngShaderDef> def;
    m_factory->CreateDef(def, {}, {}, type, m_childFactory.Get(), chunk.Get());
    // Counts attempts that reached the factory, including one that yields no definition.
    ++m_builds;
    if (!def) return;
    m_shader = state->NewShaderFromDef(GetName(), def.Get());
    if (m_inst) m_inst->SetShader(m_shader.Get());
}

// Decides between a cheap retarget of the modes and a rebuild of the shader. The modes are
// retargeted in both cases, because a larger M shifts the target of each channel even if its
// colour stays the same.
void LightSource::SetLight(const Settings& asked, float time) {
    Settings s = asked;
    for (float* v : {&s.red, &s.green, &s.blue, &s.multiplier, &s.range}) *v = std::max(*v, 0.0f);
    // Time 0 (set-up, load) means at once: the channel modes jump to their colour. Left to move there
    // in the first step of the clock, a new light would be drawn in the frame before it at its shader's
    // full white, M times (1, 1, 1).
    const bool atOnce = !(time > 0.0f);
    time = std::max(time, kMinTime);
    // Compared after clamping, so a red of -1 equals an applied 0. Time plays no part: repeating
    // the current target during a fade does not change its pace.
    if (s == m_set) return;

    bool rebuild = !m_shader;
    if (s.kind != m_set.kind || !m_factory) {
        CreateFactories(s.kind);
        rebuild = true;
    }
    // M must be at least every channel times the multiplier, or a target would fall below 0.
    // Counting a channel as at least 1 leaves room for full white: multiplier 150 with colours of
    // 0.5 raises M from 100 to 150, not to 75. M is never lowered here.
    const float peak = std::max({1.0f, s.red, s.green, s.blue}) * s.multiplier;
    if (peak > m_maxMul) {
        m_maxMul = peak;
        rebuild = true;
    }
    // Without a factory the new settings are not stored, so a later identical call tries again.
    if (!m_factory) return;
    const Settings old = m_set;
    m_set = s;
    if (rebuild || s.range != old.range || s.methodMask != old.methodMask || s.mark != old.mark ||
        s.unmark != old.unmark || s.paint != old.paint || s.pre != old.pre || s.excludeMask != old.excludeMask)
        BuildShader();

    const float channels[3] = {s.red, s.green, s.blue};
    for (int c = 0; c < 3; ++c) {
        v3d_CEngMode* mode = m_modes[c].Get();
        if (mode == nullptr) continue;
        // Phase 0 is full brightness and phase 1 is dark. With M 100, multiplier 1.5 and red 1 the
        // target is 0.985; with red 0 it is 1.
        const float target = 1.0f - channels[c] * s.multiplier / m_maxMul;
        mode->SetTarget(target);
        if (atOnce) mode->JumpPhase(target);
        // The speed is distance over time, so all three channels arrive together: from phase 0.985
        // to 0.97 in 2 seconds is 0.0075 a second.
        mode->SetVel(std::fabs(mode->GetPhase() - target) / time);
    }
}

// Writes the clamped settings as applied, which are the targets of a fade under way and not its
// present phases; after a load the light therefore stands at the end of that fade.
void LightSource::Save(SaveGame& save) {
    save.SetInt("type", m_set.kind);
    save.SetFloat("bred", m_set.red);
    save.SetFloat("bgreen", m_set.green);
    save.SetFloat("bblue", m_set.blue);
    save.SetFloat("multi", m_set.multiplier);
    save.SetFloat("range", m_set.range);
    save.SetInt("exmask", m_set.excludeMask);
    save.SetInt("mmask", m_set.methodMask);
    save.SetInt("mmark", m_set.mark);
    save.SetInt("munmark", m_set.unmark);
    save.SetInt("mpaint", m_set.paint);
    save.SetInt("mpre", m_set.pre);
    save.SetFloat("maxmul", m_maxMul);
    PositionBase::Save(save);
}

// The position is restored first, and a save without fields leaves the light itself untouched.
// Missing fields keep their values because s starts as a copy of `m_set`.
void LightSource::Load(SaveGame& save) {
    PositionBase::Load(save);
    const v3d_CUtilQlmChunk* chunk = save.GetChunk();
    if (chunk == nullptr || chunk->m_Fields.GetCount() == 0) return;
    Settings s = m_set;
    ReadSavedInt(save, "type", s.kind);
    ReadSavedFloat(save, "bred", s.red);
    ReadSavedFloat(save, "bgreen", s.green);
    ReadSavedFloat(save, "bblue", s.blue);
    ReadSavedFloat(save, "multi", s.multiplier);
    ReadSavedFloat(save, "range", s.range);
    ReadSavedInt(save, "exmask", s.excludeMask);
    ReadSavedInt(save, "mmask", s.methodMask);
    ReadSavedInt(save, "mmark", s.mark);
    ReadSavedInt(save, "munmark", s.unmark);
    ReadSavedInt(save, "mpaint", s.paint);
    ReadSavedInt(save, "mpre", s.pre);
    float maxMul = 0;
    // Unlike `SetLight`, a load may also lower M. If the saved intensity needs more than the saved
    // M, `SetLight` raises it again.
    const bool newMax =
        save.ReadFloat("maxmul", maxMul) && maxMul > 0.0f && std::isfinite(maxMul) && maxMul != m_maxMul;
    if (newMax) {
        // -1 is no kind of light, so the comparison in `SetLight` sees a difference and renews the
        // factories too. s was copied earlier and keeps the real kind.
        m_maxMul = maxMul;
        // The shader was made for the old M: rebuild it and retarget the modes even when nothing else
        // differs.
        m_set.kind = kNone - 1;
    }
    SetLight(s, 0.0f);
}

}  // namespace world
