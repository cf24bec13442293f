/// What the bitmap, video and wave readers are given once, before their first request: the services they
/// may keep counted references to. All are borrowed for the call of `Init`; any may be null except the
/// message handler; bitmap readers get no allocator and no storage manager. nameScope is the actor
/// scope (a `v3d_CFrmAdmin`); params are the reader's own settings from configuration, null when it
/// has none.
#pragma once

#include "util/base/str.h"

class v3d_CCompFactoryDisp;
class v3d_CCompObj;
class v3d_CDrvResMgr;
class v3d_CUtilMemStack;
class v3d_CUtilMsgHandler;
class v3d_CUtilQlmChunk;
class v3d_CUtilStorageMgr;

struct v3d_CDrvParserEnv {
    v3d_CUtilMsgHandler* handler = nullptr;
    /// Names the reader's configuration in reports.
    v3d_CUtilStr info;
    v3d_CCompFactoryDisp* factories = nullptr;
    v3d_CUtilMemStack* memStack = nullptr;
    v3d_CUtilStorageMgr* storageMgr = nullptr;
    v3d_CDrvResMgr* resMgr = nullptr;
    v3d_CCompObj* nameScope = nullptr;
    v3d_CUtilQlmChunk* params = nullptr;
};
