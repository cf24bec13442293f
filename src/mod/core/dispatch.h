/// The dispatch actor ("mod_core.dispatch"): the switchboard of a configured actor tree. Actors send
/// it commands and value calls by name; it re-sends each one to the actors its table names for that
/// command, optionally under another name and with a fixed argument in place of the received one.
///
///     type "mod_core.dispatch"
///     param { name "hub" default_target "logger" kinds "open"
///             entries { cmds "open" "close" targets "door" "lamp" }
///                     { cmds "start" targets "timer" newcmd "reset" newparam 0 } }
///
/// Every one of the 27 call slots is routed. A command goes to each route of its name in order:
/// entries in configuration order, targets in "targets" order. A value call needs exactly one route
/// and answers that target's value; with none, or with several (reported), it answers the zero of its
/// type. A converter ("newparam", mod/core/dispatch_conv.h) replaces the received arguments of a
/// command; a value call through one is reported and passes unconverted. A command the table does
/// not know goes to the default target under its own name, reported unless "ignore_unknown" is set.
/// `HasCmd` answers from "kinds" alone.
///
/// Targets are looked up by name in the actor's scope when first needed and then watched; a dead or
/// missing target is looked up (and a missing one reported) again at the next call that needs it. A
/// target that is the dispatch actor itself is reported and skipped. Targets are held for the length
/// of each call, and so is the dispatch actor, so any of them may be dropped meanwhile.
///
/// Tables are built once at set-up and change only when stored state is read; indexes read from a
/// stream that point outside their tables, and commands out of order, throw a serialization error
/// and leave the tables empty.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "mod/core/dispatch_conv.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/array.h"
#include "util/cont/set.h"

class v3d_CModCoreDispatch final : public v3d_CFrmActor {
public:
    /// A target, shared by every route that names it.
    struct Dest {
        v3d_CUtilStr path;
        v3d_CUtilEye<v3d_CFrmActor> target;
        friend void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, Dest& dest);
    };
    /// One route of a command to one target.
    struct Entry {
        int dest = 0;
        /// The position of the field that named the target; the info of every call re-sent.
        v3d_CUtilStr info;
        /// The name to send; empty for the default route, which sends the received name.
        v3d_CUtilStr cmd;
        v3d_ModCoreConvPtr conv;
        friend void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, Entry& entry);
    };
    /// A command's routes: entries first..end-1.
    struct Item {
        v3d_CUtilStr cmd;
        int first = 0;
        int end = 0;
        friend void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, Item& item);
    };

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// Per command its name, then per route: -> "target" "command" and the converter's value text.
    void DumpInfo(v3d_FrmLines& lines) override;
    bool HasCmd(v3d_CFrmCmd cmd) override;
    V3D_FRM_CALLS(V3D_FRM_DECLARE_OVERRIDE)
    /// The scope, the name registration, the tables, the default range, the kinds and both flags.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    const v3d_CUtilArray<Dest>& GetDests() const noexcept { return m_dests; }
    const v3d_CUtilArray<Entry>& GetEntries() const noexcept { return m_entries; }
    const v3d_CUtilArray<Item>& GetItems() const noexcept { return m_items; }

private:
    struct Range {
        int first;
        int end;
    };

    /// The routes of the command, else the default route (reported unless unknown commands are ignored).
    Range FindEntries(const v3d_CUtilStr& info, v3d_CFrmCmd cmd) const;
    v3d_CFrmActor* ResolveTarget(const Entry& entry);
    void Log(const v3d_CFrmActor* sender, v3d_CFrmCmd cmd) const;
    template <class Send>
    void Forward(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, Send send);
    template <class R, class Ask>
    R Evaluate(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, Ask ask);
    /// Throws, with the tables emptied, when an index read points outside its table or the commands
    /// are not in ascending order.
    void CheckTables();

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilArray<Dest> m_dests;
    v3d_CUtilArray<Entry> m_entries;
    v3d_CUtilArray<Item> m_items;
    int m_defaultFirst = 0;
    int m_defaultEnd = 0;
    v3d_CUtilSet<v3d_CUtilStr> m_kinds;
    bool m_ignoreUnknown = false;
    bool m_log = false;
};
