/// Shader programs as the paint passes hold them: one program object per graphics environment and
/// program name, made and shared by the shader-program factory of the shader environment.
///
/// Ownership: program objects are counted; the factory's cache holds no references, so a program lives
/// while a pass holds it. Failure: a program the driver could not build stays, reporting `IsValid`
/// false and id 0, and is tried again when its resource changes.
#pragma once

#include "comp/core/comp_obj.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CEngGfxEnv;
class v3d_CUtilNotifyStore;

class v3d_CEngShaderProgGfx : public v3d_CCompObj {
public:
    virtual bool IsValid() = 0;
    /// The driver's program id; 0 for none.
    virtual int GetProgId() = 0;
};

class v3d_CEngShaderProgFactory : public v3d_CCompObj {
public:
    /// The user's change store receives the program's change notice.
    virtual void CreateProgGfx(v3d_CUtilPtr<v3d_CEngShaderProgGfx>& result, const v3d_CUtilStr& info,
                               v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv, const v3d_CUtilStr& name) = 0;
};
