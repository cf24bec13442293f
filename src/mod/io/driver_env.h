/// What the I/O module's actors hand to the drivers they hold: the services of the actor's environment
/// in the order of every driver's `Init`, the creation of a driver by its component type, and the
/// settings entry ("type", "param", "enable") that the holders of one driver read.
///
/// The services are borrowed from the environment, which lives for the whole run; all are null for an
/// actor without environment. Creation goes through the environment's factory dispatcher with the
/// build key; every failure (an unknown type, a component of another class) is reported by the
/// component system to the environment's handler and answers null, so the holder stays empty.
#pragma once

#include "comp/core/factory.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/actor.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

class v3d_CDrvResMgr;
class v3d_CUtilMemStack;
class v3d_CUtilStorageMgr;

struct v3d_CModIoDriverEnv {
    explicit v3d_CModIoDriverEnv(const v3d_CFrmActor& actor);

    /// A new T of the component type; null for an empty type, without a dispatcher, or after a report.
    template <class T>
    v3d_CUtilPtr<T> Create(const v3d_CUtilStr& info, const v3d_CUtilStr& type) const {
        if (factory == nullptr || type.IsEmpty()) return nullptr;
        return v3d_CompCreateTyped<T>(handler, info, factory, type, v3d_CompBuildKey);
    }

    v3d_CUtilMsgHandler* handler = nullptr;
    v3d_CCompFactoryDisp* factory = nullptr;
    v3d_CUtilMemStack* memStack = nullptr;
    v3d_CUtilStorageMgr* storage = nullptr;
    v3d_CDrvResMgr* resMgr = nullptr;
};

/// A driver holder's entry in the external configuration: "type", the driver's component type, with
/// the position of its field for the creation's report; "param", the chunk the driver's `Init` takes;
/// and, for holders that can be switched off, "enable" (default on). Missing required fields are
/// reported, other fields are not; without a chunk every setting keeps its default silently.
struct v3d_CModIoDriverSettings {
    bool enable = true;
    v3d_CUtilStr type;
    v3d_CUtilStr typeInfo;
    v3d_CUtilQlmChunkPtr param;
};

v3d_CModIoDriverSettings v3d_ModIoReadDriverSettings(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkPtr& chunk,
                                                     bool switchable);
