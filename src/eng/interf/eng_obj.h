/// The base of the engine's module objects and the factories that make them by name: model and
/// position-generator definitions (`v3d_CEngObjFactory`) and texture definitions (`v3d_CEngTexFactory`).
///
/// Ownership: objects are counted components born with count 0; a factory hands its new object out
/// through the counted result, and the caller holds it. Factories keep nothing of a request but their own
/// caches. Failure: a factory that cannot make the object leaves the result null and reports to its
/// message handler; the null-safe helpers below give null when the factory itself is missing.
#pragma once

#include "comp/core/comp_obj.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CCompFactoryDisp;
class v3d_CDrvResMgr;
class v3d_CEngTexDef;
class v3d_CUtilMemStack;
class v3d_CUtilStorageMgr;

class v3d_CEngObj : public v3d_CCompObj {};

/// The environment a module factory makes its objects in; every member may be null.
struct v3d_CEngObjFactoryEnv {
    v3d_CUtilMsgHandler* msgHandler = nullptr;
    v3d_CCompFactoryDisp* factoryDisp = nullptr;
    v3d_CUtilMemStack* memStack = nullptr;
    v3d_CUtilStorageMgr* storageMgr = nullptr;
    v3d_CDrvResMgr* resMgr = nullptr;
};

class v3d_CEngObjFactory : public v3d_CCompObj {
public:
    virtual void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) = 0;
    /// A model or position-generator definition by name, read relative to the resource base; the two
    /// further arguments pass unchanged to the module factory.
    virtual void CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                           const v3d_CUtilStr& name, v3d_CCompObj* arg0, v3d_CCompObj* arg1) = 0;
};

class v3d_CEngTexFactory : public v3d_CCompObj {
public:
    virtual void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) = 0;
    virtual void CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr& info,
                              const v3d_CUtilStr& resBase, const v3d_CUtilStr& name) = 0;
};

/// `CreateObj` through a factory that may be null.
inline v3d_CUtilPtr<v3d_CEngObj> v3d_EngCreateObj(v3d_CEngObjFactory* factory, const v3d_CUtilStr& info,
                                                  const v3d_CUtilStr& resBase, const v3d_CUtilStr& name,
                                                  v3d_CCompObj* arg0 = nullptr, v3d_CCompObj* arg1 = nullptr) {
    v3d_CUtilPtr<v3d_CEngObj> result;
    if (factory != nullptr) factory->CreateObj(result, info, resBase, name, arg0, arg1);
    return result;
}
