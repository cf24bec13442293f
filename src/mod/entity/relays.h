/// The look and velocity relays ("oninformlook", "oninformvel", "storelook", "storevel"): actors that
/// hold one value, a look direction (quaternion) or a velocity (3-vector), and pass it on to a target
/// under a configured command, so that the producer of a value need not know its user.
///
///     type "mod_entity.oninformvel"  param { name "vel" cmd "set_vel" }
///     type "mod_entity.storelook"    param { name "look" track_target "walker" track_cmd "set_look" }
///
/// An inform relay keeps the value it is given ("set_look" / "set_vel") and sends it once, when a
/// target is assigned with `callActor` "assign_inform" ("set_inform" assigns without sending); an
/// empty command is sent as it is. A store relay has its target from configuration (looked up at
/// once), marks the value modified whenever a component changes (NaN always counts as a change) and
/// on "track_always" sends it, on "track_modified" only when modified; either clears the mark, and an
/// empty command sends nothing. "reset" stores the initial value and marks it modified. The look
/// relays answer `quatfCall` "get_look", the velocity store `vec3fCall` "get_vel". Nothing is active
/// and nothing steps. Missing fields and names are reported at set-up; a relay without target sends
/// nothing.
#pragma once

#include "mod/entity/entity_actor.h"
#include "util/base/eye.h"
#include "util/base/str.h"

/// What the two look classes and the two velocity classes differ in.
struct v3d_ModEntityLookKind {
    using Value = v3d_FrmQuatf;
    static constexpr const char* kGet = "get_look";
    static constexpr const char* kSet = "set_look";
    static constexpr bool kInformAnswers = true;
    static Value Initial() { return {0, 0, 0, 1}; }
    static bool Same(const Value& a, const Value& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
};

struct v3d_ModEntityVelKind {
    using Value = v3d_FrmVec3f;
    static constexpr const char* kGet = "get_vel";
    static constexpr const char* kSet = "set_vel";
    static constexpr bool kInformAnswers = false;
    static Value Initial() { return {0, 0, 0}; }
    static bool Same(const Value& a, const Value& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

/// Sends its value once to each target assigned to it.
template <class Kind>
class v3d_CModEntityOnInform final : public v3d_CModEntityActor<> {
public:
    using Value = typename Kind::Value;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_FrmQuatf quatfCall(V3D_FRM_SLOT_PARAMS()) override;
    void callQuatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmQuatf& param)) override;
    void callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& param)) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;
    /// The name registration, the target, the command and the value.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    const Value& GetValue() const noexcept { return m_value; }

private:
    /// True when cmd set the value.
    bool SetValue(v3d_CFrmCmd cmd, const Value& value);

    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilStr m_cmd;
    Value m_value = Kind::Initial();
};

/// Sends its value to its configured target on request, always or only after a change.
template <class Kind>
class v3d_CModEntityStore final : public v3d_CModEntityActor<> {
public:
    using Value = typename Kind::Value;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_FrmQuatf quatfCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmVec3f vec3fCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callQuatf(V3D_FRM_SLOT_PARAMS(, const v3d_FrmQuatf& param)) override;
    void callVec3f(V3D_FRM_SLOT_PARAMS(, const v3d_FrmVec3f& param)) override;
    /// The name registration, the target, the command, the value and the modified mark.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    const Value& GetValue() const noexcept { return m_value; }
    bool IsModified() const noexcept { return m_modified; }

private:
    bool StoreValue(v3d_CFrmCmd cmd, const Value& value);
    void Store(const Value& value);
    void Track();

    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilStr m_cmd;
    Value m_value = Kind::Initial();
    bool m_modified = true;
};

using v3d_CModEntityOnInformLook = v3d_CModEntityOnInform<v3d_ModEntityLookKind>;
using v3d_CModEntityOnInformVel = v3d_CModEntityOnInform<v3d_ModEntityVelKind>;
using v3d_CModEntityStoreLook = v3d_CModEntityStore<v3d_ModEntityLookKind>;
using v3d_CModEntityStoreVel = v3d_CModEntityStore<v3d_ModEntityVelKind>;

extern template class v3d_CModEntityOnInform<v3d_ModEntityLookKind>;
extern template class v3d_CModEntityOnInform<v3d_ModEntityVelKind>;
extern template class v3d_CModEntityStore<v3d_ModEntityLookKind>;
extern template class v3d_CModEntityStore<v3d_ModEntityVelKind>;
