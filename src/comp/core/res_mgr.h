/// The resource manager interface: how every component reads its resources (configuration, models,
/// textures, sounds) by name. The managers themselves are drivers built on this layer; the actor
/// environment holds one for the whole run.
///
/// `GetResource` first releases the stream result, then answers a stream positioned at the resource's
/// first byte, or leaves it null when there is no such resource. Callers test the stream, not the
/// final flag: final tells whether a resource that was not delivered may still arrive later (true from
/// managers without live updates). A missing resource is reported as an error when missingIsError is
/// set, else silently or as information, as the manager chooses. A manager with live updates attaches
/// the watcher to the resource's change notification and tells it once when the resource changes;
/// others ignore it. Streams handed out hold no reference to the manager.
#pragma once

#include "comp/core/comp_obj.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/stream/stream.h"

class v3d_CCompFactoryDisp;
class v3d_CUtilMemStack;
class v3d_CUtilNotify;
class v3d_CUtilQlmChunk;
class v3d_CUtilStorageMgr;

/// How much a caller of `GetResource` tolerates; logs print the names.
enum class v3d_DrvResGenerosity : int { WantFinal = 0, AllowMissing = 1, AllowPartial = 2 };

/// "WantFinal", "AllowMissing" or "AllowPartial"; "" for any other value.
const char* v3d_DrvResGenerosityName(v3d_DrvResGenerosity generosity) noexcept;

class v3d_CDrvResMgr : public v3d_CCompObj {
public:
    /// Called once by the creator, right after creation. passOn is handed on to child managers
    /// unchanged (the application gives none); settings is the manager's configuration chunk.
    virtual void Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp* factory,
                      v3d_CUtilMemStack* memStack, v3d_CUtilStorageMgr* storage, v3d_CCompObj* passOn,
                      v3d_CUtilQlmChunk* settings) = 0;
    /// Called once at shutdown, before the manager is released.
    virtual void Done() = 0;
    /// Called once per frame, before the actor tree is stepped.
    virtual void Step() = 0;
    virtual void GetResource(v3d_CUtilPtr<v3d_CUtilStream>& stream, bool& final, v3d_CUtilNotify* watcher,
                             const v3d_CUtilStr& info, const v3d_CUtilStr& name, bool missingIsError,
                             v3d_DrvResGenerosity generosity) = 0;
    virtual void RefreshAll() = 0;
    virtual void Refresh(const v3d_CUtilStr& info, const v3d_CUtilStr& name) = 0;
};
