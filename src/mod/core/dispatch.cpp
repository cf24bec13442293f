#include "mod/core/dispatch.h"

#include <algorithm>
#include <span>

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "mod/core/target.h"
#include "util/cont/map.h"
#include "util/quilm/extract.h"

namespace {

constexpr v3d_UtilMsgDef kUnknownCmd{"mod/core/mod_core_dispatch.unknown_cmd",
                                     "[0:]Cannot dispatch command \"[1]\" received from \"[2]\". "};
constexpr v3d_UtilMsgDef kTargetSelf{"mod/core/mod_core_dispatch.target_self", "[0:]Target is dispatch actor itself. "};
constexpr v3d_UtilMsgDef kMultiCmd{"mod/core/mod_core_dispatch.multi_cmd",
                                   "[0:]Since this command has a return value, only one target is allowed for "
                                   "evaluating this command \"[1]\" received from \"[2]\"."};
constexpr v3d_UtilMsgDef kMultiConv{"mod/core/mod_core_dispatch.multi_conv",
                                    "[0:]Since this command has a return value, no argument conversion is allowedfor "
                                    "evaluating command \"[1]\" received from \"[2]\"."};
constexpr v3d_UtilMsgDef kLog{"src/mod/core/mod_core_dispatch.log",
                              "[0:]Dispatching command \"[1]\" received from \"[2]\"."};
constexpr v3d_UtilMsgDef kBadIndex{"mod/core/mod_core_dispatch.read_bad_index",
                                   "[0:]Serialization read: Dispatch target index [1] is outside the [2] targets. "};
constexpr v3d_UtilMsgDef kBadOrder{"mod/core/mod_core_dispatch.read_bad_order",
                                   "[0:]Serialization read: Dispatch command \"[1]\" is out of order. "};
constexpr v3d_UtilMsgDef kBadRange{"mod/core/mod_core_dispatch.read_bad_range",
                                   "[0:]Serialization read: Dispatch range [1]..[2] does not fit the [3] routes. "};

using Dest = v3d_CModCoreDispatch::Dest;
using Entry = v3d_CModCoreDispatch::Entry;
using Item = v3d_CModCoreDispatch::Item;

v3d_CUtilStr Shared(v3d_CFrmEnv* env, const v3d_CUtilStr& text) {
    return env != nullptr ? env->GetShared(text) : text;
}

/// Collects the routes of the configuration and lays them out as the dispatch actor's tables.
class TableBuilder {
public:
    TableBuilder(v3d_CFrmEnv* env, v3d_CUtilMsgHandler* handler) : m_env(env), m_handler(handler) {}

    /// One chunk of "entries": each command of "cmds" to each target of "targets".
    void AddEntries(v3d_CUtilQlmChunk* chunk) {
        v3d_CUtilArray<v3d_CUtilStr> cmds, targets;
        v3d_CUtilStr targetsInfo, newCmd;
        v3d_CUtilQlmExtract cfg(m_handler, chunk);
        cfg.Require("cmds", cmds);
        cfg.ExtractStrArray(targets, targetsInfo, "targets", true);
        cfg.Get("newcmd", newCmd);
        const v3d_CUtilQlmFieldPtr newParam = cfg.ExtractField("newparam", false);
        cfg.Finish();
        const v3d_ModCoreConvPtr conv = v3d_ModCoreMakeConv(m_handler, newParam.Get(), m_env);
        for (const v3d_CUtilStr& cmd : cmds) {
            v3d_CUtilArray<Entry>& routes = m_routes[Shared(m_env, cmd)];
            const v3d_CUtilStr sent = Shared(m_env, newCmd.IsEmpty() ? cmd : newCmd);
            for (const v3d_CUtilStr& target : targets) {
                const int dest = DestIndex(target);
                if (dest >= 0) routes.PushBack({dest, targetsInfo, sent, conv});
            }
        }
    }

    void SetDefault(const v3d_CUtilStr& target, const v3d_CUtilStr& info) {
        m_defaultDest = target.IsEmpty() ? -1 : DestIndex(target);
        m_defaultInfo = info;
    }

    /// The commands in byte order, each followed by its routes in the order they were added; the
    /// default route last.
    void Build(v3d_CUtilArray<Dest>& dests, v3d_CUtilArray<Entry>& entries, v3d_CUtilArray<Item>& items,
               int& defaultFirst, int& defaultEnd) {
        dests = m_dests;
        entries.Clear();
        items.Clear();
        for (const auto& command : m_routes) {
            const int first = entries.GetCount();
            entries.AppendArray(command.value);
            items.PushBack({command.key, first, entries.GetCount()});
        }
        defaultFirst = defaultEnd = 0;
        if (m_defaultDest < 0) return;
        defaultFirst = entries.GetCount();
        entries.PushBack({m_defaultDest, m_defaultInfo, {}, nullptr});
        defaultEnd = entries.GetCount();
    }

private:
    /// -1 for an empty name; one destination per distinct name.
    int DestIndex(const v3d_CUtilStr& name) {
        if (name.IsEmpty()) return -1;
        bool present = false;
        auto* node = m_destIndex.FindOrInsert(name, &present);
        if (!present) {
            node->value = m_dests.GetCount();
            m_dests.PushBack({name, nullptr});
        }
        return node->value;
    }

    v3d_CFrmEnv* m_env;
    v3d_CUtilMsgHandler* m_handler;
    v3d_CUtilArray<Dest> m_dests;
    v3d_CUtilMap<v3d_CUtilStr, int> m_destIndex;
    v3d_CUtilMap<v3d_CUtilStr, v3d_CUtilArray<Entry>> m_routes;
    int m_defaultDest = -1;
    v3d_CUtilStr m_defaultInfo;
};

/// The received name for the default route, else the route's own.
v3d_CFrmCmd SentCmd(const Entry& entry, v3d_CFrmCmd received) {
    return entry.cmd.IsEmpty() ? received : v3d_CFrmCmd(entry.cmd);
}

}  // namespace

void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, Dest& dest) {
    v3d_CompSer(ctx, info, dest.path, dest.target);
}

void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, Entry& entry) {
    v3d_CompSer(ctx, info, entry.dest, entry.info, entry.cmd, entry.conv);
}

void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, Item& item) {
    v3d_CompSer(ctx, info, item.cmd, item.first, item.end);
}

void v3d_CModCoreDispatch::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CUtilStr defaultTarget, defaultInfo;
    v3d_CUtilQlmChunkArray entryChunks;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Get("ignore_unknown", m_ignoreUnknown, false);
    cfg.ExtractStr(defaultTarget, defaultInfo, "default_target", false, {});
    cfg.Get("log", m_log, false).Get("kinds", m_kinds).Require("entries", entryChunks).Finish();

    TableBuilder tables(GetEnv(), cfg.GetMsgHandler());
    for (const v3d_CUtilQlmChunkPtr& chunk : entryChunks) {
        if (chunk) tables.AddEntries(chunk.Get());
    }
    tables.SetDefault(defaultTarget, defaultInfo);
    tables.Build(m_dests, m_entries, m_items, m_defaultFirst, m_defaultEnd);
    cfg.Register(m_entry);
}

void v3d_CModCoreDispatch::DumpInfo(v3d_FrmLines& lines) {
    for (const Item& item : m_items) {
        lines.PushBack(item.cmd);
        for (int i = item.first; i < item.end; ++i) {
            const Entry& entry = m_entries[i];
            const v3d_CUtilStr value = entry.conv ? entry.conv->GetValueText() : v3d_CUtilStr();
            lines.PushBack(v3d_CUtilStr("-> \"") + m_dests[entry.dest].path + "\" \"" + entry.cmd + "\" " + value);
        }
    }
}

bool v3d_CModCoreDispatch::HasCmd(v3d_CFrmCmd cmd) {
    return m_kinds.Contains(v3d_CUtilStr(cmd.GetChars()));
}

v3d_CModCoreDispatch::Range v3d_CModCoreDispatch::FindEntries(const v3d_CUtilStr& info, v3d_CFrmCmd cmd) const {
    const std::span<const Item> items = m_items;
    const auto found = std::lower_bound(items.begin(), items.end(), cmd.View(),
                                        [](const Item& item, std::string_view name) { return item.cmd.View() < name; });
    if (found != items.end() && found->cmd.View() == cmd.View()) return {found->first, found->end};
    if (!m_ignoreUnknown) ReportError(kUnknownCmd, GetName(), cmd.GetChars(), info);
    return {m_defaultFirst, m_defaultEnd};
}

v3d_CFrmActor* v3d_CModCoreDispatch::ResolveTarget(const Entry& entry) {
    Dest& dest = m_dests[entry.dest];
    if (dest.target) return dest.target.Get();
    v3d_CFrmActor* found = v3d_FrmFindActorReq(m_scope.Get(), entry.info, dest.path);
    if (found == this) {
        ReportError(kTargetSelf, entry.info);
        return nullptr;
    }
    dest.target = found;
    return found;
}

void v3d_CModCoreDispatch::Log(const v3d_CFrmActor* sender, v3d_CFrmCmd cmd) const {
    if (m_log) ReportInfo(kLog, GetName(), cmd.GetChars(), v3d_FrmGetActorName(sender));
}

template <class Send>
void v3d_CModCoreDispatch::Forward(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, Send send) {
    const v3d_CFrmActorHold self(this);
    Log(sender, cmd);
    const Range range = FindEntries(info, cmd);
    // A target may make this actor read stored state meanwhile, so the table is measured at each step
    // and each route copied before its call.
    for (int i = range.first; i < range.end && i < m_entries.GetCount(); ++i) {
        const Entry entry = m_entries[i];
        const v3d_CFrmActorHold target(ResolveTarget(entry));
        if (!target) continue;
        if (entry.conv) {
            entry.conv->Send(*target.Get(), entry.info, sender, SentCmd(entry, cmd));
        } else {
            send(*target.Get(), entry.info, SentCmd(entry, cmd));
        }
    }
}

template <class R, class Ask>
R v3d_CModCoreDispatch::Evaluate(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, Ask ask) {
    const v3d_CFrmActorHold self(this);
    Log(sender, cmd);
    const Range range = FindEntries(info, cmd);
    if (range.end - range.first > 1) {
        ReportError(kMultiCmd, GetName(), cmd.GetChars(), info);
        return v3d_FrmCallDefault<R>();
    }
    if (range.end - range.first != 1) return v3d_FrmCallDefault<R>();
    const Entry entry = m_entries[range.first];
    const v3d_CFrmActorHold target(ResolveTarget(entry));
    if (!target) return v3d_FrmCallDefault<R>();
    if (entry.conv) ReportError(kMultiConv, GetName(), cmd.GetChars(), info);
    return ask(*target.Get(), entry.info, SentCmd(entry, cmd));
}

#define V3D_MOD_DISPATCH_VALUE(name, R, params, args, sig)                                                            \
    R v3d_CModCoreDispatch::name(V3D_FRM_SLOT_PARAMS params) {                                                        \
        return Evaluate<R>(info, sender, cmd, [&](v3d_CFrmActor& target, const v3d_CUtilStr& via, v3d_CFrmCmd sent) { \
            return target.name(via, sender, sent V3D_FRM_EXPAND args);                                                \
        });                                                                                                           \
    }
V3D_FRM_VALUE_CALLS(V3D_MOD_DISPATCH_VALUE)
#undef V3D_MOD_DISPATCH_VALUE

#define V3D_MOD_DISPATCH_COMMAND(name, R, params, args, sig)                                               \
    void v3d_CModCoreDispatch::name(V3D_FRM_SLOT_PARAMS params) {                                          \
        Forward(info, sender, cmd, [&](v3d_CFrmActor& target, const v3d_CUtilStr& via, v3d_CFrmCmd sent) { \
            target.name(via, sender, sent V3D_FRM_EXPAND args);                                            \
        });                                                                                                \
    }
V3D_FRM_COMMAND_CALLS(V3D_MOD_DISPATCH_COMMAND)
#undef V3D_MOD_DISPATCH_COMMAND

void v3d_CModCoreDispatch::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_scope, m_entry, m_dests, m_entries, m_items, m_defaultFirst, m_defaultEnd, m_kinds,
                m_ignoreUnknown, m_log);
    if (!ctx.IsWriting()) CheckTables();
}

void v3d_CModCoreDispatch::CheckTables() {
    const int dests = m_dests.GetCount();
    const int entries = m_entries.GetCount();
    const auto fail = [&](const v3d_CCompSerError& error) {
        m_dests.Clear();
        m_entries.Clear();
        m_items.Clear();
        m_defaultFirst = m_defaultEnd = 0;
        v3d_UtilMsgThrow(error);
    };
    const auto checkRange = [&](int first, int end) {
        if (first < 0 || first > end || end > entries)
            fail(v3d_CCompSerError(kBadRange, GetName(), first, end, entries));
    };
    for (const Entry& entry : m_entries) {
        if (entry.dest < 0 || entry.dest >= dests) fail(v3d_CCompSerError(kBadIndex, GetName(), entry.dest, dests));
    }
    for (int i = 0; i < m_items.GetCount(); ++i) {
        checkRange(m_items[i].first, m_items[i].end);
        // Commands are found by binary search, which needs each name above the one before.
        if (i > 0 && m_items[i - 1].cmd.Compare(m_items[i].cmd) >= 0) {
            fail(v3d_CCompSerError(kBadOrder, GetName(), m_items[i].cmd));
        }
    }
    checkRange(m_defaultFirst, m_defaultEnd);
}
