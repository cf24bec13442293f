/*
 * Builds the graphics manager and engine from external settings, then serves them to other actors
 * through command tables. Set-up runs in one pass: names from the own chunk, settings from the
 * data actor, the collector and context from their actors, then manager, engine and mode list.
 * Later calls work on the stored engine and test it first, because a failed set-up leaves the
 * pointer null. The information lines go into a text buffer shared with other actors, so this code
 * appends to it and does not empty it.
 */
#include "mod/io/gfx_eng.h"

#include "drv/interf/ctx.h"
#include "drv/util/gfx_wire.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/io/driver_env.h"
#include "mod/io/ext_config.h"
#include "util/base/str_buf.h"

namespace {

constexpr const char* kGfxEngObjCall = "get_gfxengobj";
constexpr const char* kGfxMgrObjCall = "get_gfxmgrobj";
constexpr const char* kInfoCollectObjCall = "get_infocollectobj";

/// What the settings chunk gives the driver's creation.
struct Mode {
    v3d_CUtilStr type;
    v3d_CUtilStr typeInfo;
    v3d_CUtilQlmChunkPtr param;
    v3d_CUtilStr device;
    int width = 0;
    int height = 0;
    int depth = 0;
    int frequency = 0;
    int multisample = 0;
    v3d_DrvGfxFlag flags = v3d_DrvGfxFlag::None;
    bool wire = false;
    bool reportFullscreen = false;
};

// Reads the whole mode in one go, so that InitActor works on finished values. The settings may be
// null, in which case the sizes stay 0, no flag is set and both switches stay off.
Mode ReadMode(v3d_CUtilMsgHandler* handler, v3d_CUtilQlmChunk* settings) {
    Mode mode;
    v3d_CUtilQlmExtract read(handler, settings);
    read.ExtractStr(mode.type, mode.typeInfo, "type", true, {});
    read.Require("param", mode.param)
        .Require("device", mode.device)
        .Require("width", mode.width, 0)
        .Require("height", mode.height, 0)
        .Require("depth", mode.depth, 0)
        .Require("frequency", mode.frequency, 0)
        .Get("multisample", mode.multisample, 0);
    // The keys come from the flag table, so a flag added there is read here without further
    // change. The values are joined bit by bit: if two flags worth 1 and 4 were on, the word would
    // be 5.
    for (const auto& flag : v3d_DrvGfxFlagNames) {
        bool on = false;
        read.Require(flag.name.data(), on, false);
        if (on) mode.flags |= flag.value;
    }
    read.Get("wire", mode.wire, false).Require("reportfullscr", mode.reportFullscreen, false);
    return mode;
}

// The caller assigns the result over its own engine pointer, so afterwards the actor reaches the
// driver through the decorator alone.
v3d_CUtilPtr<v3d_CDrvGfxEng> WrapInWire(v3d_CUtilPtr<v3d_CDrvGfxEng> engine) {
    return new v3d_CDrvUtilGfxWire(engine.Get());
}

}  // namespace

void v3d_CModIoGfxEng::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr ctxName, ctxInfo, collectName, collectInfo, configName, configInfo;
    v3d_CUtilStr paramEntry, infoBaseEntry, infoStatEntry;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(ctxName, ctxInfo, "ctx", true, {});
    cfg.ExtractStr(collectName, collectInfo, "infocollect", false, {});
    cfg.ExtractStr(configName, configInfo, "extconfig_actor", true, {});
    cfg.Require("extconfig_entry_param", paramEntry)
        .Require("extconfig_entry_info_base", infoBaseEntry)
        .Require("extconfig_entry_info_stat", infoStatEntry)
        .Finish();
    // Both switches start off here because the block below, which reads them, is skipped without
    // the data actor.
    m_infoBase = false;
    m_infoStat = false;

    const v3d_CModIoExtConfig ext(*this, scope, configInfo, configName);
    v3d_CUtilQlmChunkPtr settings;
    if (ext.Exists()) {
        settings = ext.Chunk(paramEntry);
        // Any value other than 0 switches the lines on, so 2 or -1 counts as on as well.
        m_infoBase = ext.Int(infoBaseEntry) != 0;
        m_infoStat = ext.Int(infoStatEntry) != 0;
    }
    const v3d_CModIoDriverEnv drv(*this);
    const Mode mode = ReadMode(drv.handler, settings.Get());
    const v3d_CUtilStr settingsInfo = v3d_UtilQlmGetInfo(settings.Get());
    // Registration comes before the driver is made and does not depend on it: when creation fails
    // below, the actor is still registered.
    cfg.Register(m_entry);

    v3d_CFrmActor* collectActor = v3d_FrmFindActorReq(scope, collectInfo, collectName.View());
    m_collector =
        FrmActorUtil_CallObj<v3d_CFrmInfoCollect>(drv.handler, GetName(), collectActor, this, kInfoCollectObjCall);
    v3d_CFrmActor* ctxActor = v3d_FrmFindActorReq(scope, ctxInfo, ctxName.View());
    // This pointer holds the context only until the end of set-up; the manager's Init receives it
    // as a plain pointer.
    const v3d_CUtilPtr<v3d_CDrvCtx> ctx =
        FrmActorUtil_CallObj<v3d_CDrvCtx>(drv.handler, GetName(), ctxActor, this, v3d_DrvCtxObjCall.data());

    ReportInfo(kModIoGfxCreateMgr, settingsInfo);
    m_manager = drv.Create<v3d_CDrvGfxMgr>(mode.typeInfo, mode.type);
    if (m_manager) {
        ReportInfo(kModIoGfxInitMgr, settingsInfo);
        // Init has to come before the mode listing and the engine creation, since both are asked
        // of this manager.
        m_manager->Init(drv.handler, cfg.GetInfo(), drv.factory, drv.memStack, drv.storage, drv.resMgr, ctx.Get(),
                        scope, mode.param.Get());
        // The setting governs only the report. The list that GetFullscreenModes hands out is
        // filled further down in either case.
        if (mode.reportFullscreen) {
            ReportFullscreenModes();
        } else {
            ReportInfo(kModIoGfxEnumNotEnabled, settingsInfo);
        }
        ReportInfo(kModIoGfxCreateEng, settingsInfo);
        m_engine = m_manager->CreateGfxEng(settingsInfo, mode.flags, mode.width, mode.height, mode.depth,
                                           mode.frequency, mode.multisample);
        ReportInfo(kModIoGfxCreationDone, settingsInfo);
        m_manager->EnumModes(m_fullscreenModes);
    }
    // Wrapped before the descriptions are read and before anyone can fetch the engine, so all
    // later calls, from here or from other actors, go through the decorator.
    if (mode.wire && m_engine) m_engine = WrapInWire(m_engine);

    // Both texts stay empty without an engine and are reported all the same, so a failed creation
    // shows as empty quotes in the two lines.
    v3d_CUtilStrBuf kind, details;
    if (m_engine) {
        m_engine->GetDesc(kind);
        m_engine->GetDescFlags(details);
    }
    ReportInfo(kModIoGfxDrvKind, GetName(), kind.View());
    ReportInfo(kModIoGfxDrvDetails, GetName(), details.View());
}

// Needs a manager, which its one caller has tested. It lists into a local array and leaves
// m_fullscreenModes alone.
void v3d_CModIoGfxEng::ReportFullscreenModes() {
    ReportInfo(kModIoGfxEnumFullscreen, GetName());
    v3d_CUtilArray<v3d_CDrvGfxEnumEntry> modes;
    if (!m_manager->EnumModes(modes)) return ReportInfo(kModIoGfxEnumNotPossible, GetName());
    ReportInfo(kModIoGfxEnumCount, GetName(), modes.GetCount());
    for (const v3d_CDrvGfxEnumEntry& entry : modes) {
        v3d_CUtilStrBuf text;
        // Each number is followed by an "x", which also joins the extra value after the loop: 720,
        // 480, 32 and an extra of 60 give "720x480x32x60".
        for (int value : {entry.width, entry.height, entry.depth}) {
            text.AppendInt(value);
            text.Append("x");
        }
        text.AppendInt(entry.extra);
        ReportInfo(kModIoGfxEnumEntry, GetName(), entry.name, text.View());
    }
}

v3d_FrmObjPtr v3d_CModIoGfxEng::objCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModIoGfxEng;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmObjPtr> kRows[] = {
        {kGfxEngObjCall, [](Self& self, v3d_FrmCaller) -> v3d_FrmObjPtr { return self.m_engine.Get(); }},
        {kGfxMgrObjCall, [](Self& self, v3d_FrmCaller) -> v3d_FrmObjPtr { return self.m_manager.Get(); }},
    };
    v3d_FrmObjPtr answer;
    // The returned bool tells whether a row matched, not the answer itself. A null engine or
    // manager is thus a valid answer and does not fall through to the base class.
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::objCall(info, sender, cmd);
}

void v3d_CModIoGfxEng::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModIoGfxEng;
    // The rows that use the engine copy the counted pointer first, which keeps the engine alive
    // until the row is done, even if the member should change during the calls.
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"end_render",
         [](Self& self, v3d_FrmCaller) {
             if (const v3d_CUtilPtr<v3d_CDrvGfxEng> engine = self.m_engine) {
                 engine->EndTarget();
                 engine->EndRender();
             }
         }},
        {"store_next_screenshot",
         [](Self& self, v3d_FrmCaller) {
             if (const v3d_CUtilPtr<v3d_CDrvGfxEng> engine = self.m_engine) engine->StoreNextScreenshot();
         }},
        {"update_info", [](Self& self, v3d_FrmCaller) { self.UpdateInfo(); }},
        {"set_info_base_off", [](Self& self, v3d_FrmCaller) { self.m_infoBase = false; }},
        {"set_info_base_on", [](Self& self, v3d_FrmCaller) { self.m_infoBase = true; }},
        {"set_info_stat_off", [](Self& self, v3d_FrmCaller) { self.m_infoStat = false; }},
        {"set_info_stat_on", [](Self& self, v3d_FrmCaller) { self.m_infoStat = true; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModIoGfxEng::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModIoGfxEng;
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"userfunc",
         [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& command) {
             if (const v3d_CUtilPtr<v3d_CDrvGfxEng> engine = self.m_engine) engine->Command(command.View());
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

// Appends up to two blocks to the collector's text, each under its own switch; with both off the
// text is left as it is. The local pointers hold collector and engine throughout, which also keeps
// the text reference valid.
void v3d_CModIoGfxEng::UpdateInfo() {
    const v3d_CUtilPtr<v3d_CFrmInfoCollect> collector = m_collector;
    const v3d_CUtilPtr<v3d_CDrvGfxEng> engine = m_engine;
    if (!collector || !engine) return;
    v3d_CUtilStrBuf& text = collector->m_Text;
    if (m_infoBase) {
        int width = 0, height = 0;
        engine->GetScreenSize(width, height);
        const int bits = engine->GetColorBits();
        // This block makes three lines: the kind, the flags and the screen size. A 720 by 480
        // screen with 32 bits ends it with "720x480x32".
        text.Append("win32 ");
        engine->GetDesc(text);
        text.Append("\n");
        engine->GetDescFlags(text);
        text.Append("\n");
        text.AppendInt(width);
        text.Append("x");
        text.AppendInt(height);
        text.Append("x");
        text.AppendInt(bits);
        text.Append("\n");
    }
    if (m_infoStat) {
        if (v3d_CDrvGfxStats* stats = engine->GetInfo()) {
            text.Append(" tot/costly ");
            // The pairs refer to the counters in stats and copy nothing, so they must be printed
            // before the Clear below. A batch total of 120 with 8 costly ones prints as "
            // bat=120/8".
            const std::pair<const char*, v3d_CDrvGfxStatPair&> pairs[] = {
                {" bat=", stats->batches}, {" vtx=", stats->vertices}, {" prim=", stats->primitives},
                {" pck=", stats->packets}, {" buf=", stats->buffers},
            };
            for (const auto& [label, pair] : pairs) {
                text.Append(label);
                text.AppendInt64(pair.total);
                text.Append("/");
                text.AppendInt64(pair.costly);
            }
            // Cleared after printing, so the next line covers only what came since. While
            // m_infoStat is off this is not reached, and the counters are not cleared here.
            stats->Clear();
        } else {
            text.Append("<not gfx-stat available>");
        }
        // Ends the line for both branches, the numbers and the placeholder text.
        text.Append("\n");
    }
}
