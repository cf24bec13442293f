/// The capsule: one child actor enclosed in a name scope of its own, seen from outside as a single
/// delegate.
///
/// A capsule is two objects. The outer part (`v3d_CModCoreCapsule`, "capsule") is the delegate that
/// others hold and call: its commands reach a chosen actor inside, the delegation target, while its
/// steps, activation, tear-down and inspection reach the inner part. The inner part
/// (`v3d_CModCoreCapsuleInt`, "capsule_int", a companion of the outer part) owns the inner scope and
/// the child. The inner scope sees the enclosing scope through "^" names but is not seen from it;
/// the capsule is known outside only by its export name. Inside, the inner part answers the state
/// commands "activate", "deactivate", "recycle" and "destroy", which set the outer part's state, and
/// "is_active", which reads it.
///
/// Configuration (read by the inner part): "local_name", "local_deleg_name" (the inner and outer
/// part in the inner scope), "export_deleg_name" (the outer part in the enclosing scope),
/// "deleg_target" (required, looked up in the inner scope after the child's set-up), "scope"
/// (required, the inner scope's name), "child_type" and "child_param" (required), "activate_now"
/// (default true). The outer part holds the inner part; the inner part holds the child and the
/// inner scope and watches the outer part and the target.
///
/// Failure: no message of its own. The extractor, the factories and the scopes report what they find;
/// a failed child creation leaves the capsule without child, a missing target leaves its commands to
/// the delegate's no-target report.
#pragma once

#include "frm/actor/admin.h"
#include "frm/actor/deleg.h"

class v3d_CModCoreCapsuleInt;

class v3d_CModCoreCapsule final : public v3d_CFrmDeleg {
public:
    v3d_CModCoreCapsule() noexcept;
    ~v3d_CModCoreCapsule() override;

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    void DumpInfo(v3d_FrmLines& lines) override;
    void GetChildNames(v3d_FrmLines& lines) override;
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override;
    void Action(float frameTime) override;
    void SetActive(bool active) override;

    v3d_CModCoreCapsuleInt* GetInner() const noexcept { return m_inner.Get(); }

private:
    v3d_CUtilPtr<v3d_CModCoreCapsuleInt> m_inner;
};

class v3d_CModCoreCapsuleInt final : public v3d_CFrmActor {
public:
    v3d_CModCoreCapsuleInt() noexcept;
    ~v3d_CModCoreCapsuleInt() override;

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    /// Nothing: the outer part sets the inner part up through `SetUp`.
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void DoneActor() override;
    void DumpInfo(v3d_FrmLines& lines) override;
    void GetChildNames(v3d_FrmLines& lines) override;
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override;
    void Action(float frameTime) override;
    void SetActive(bool active) override;

    int intCall(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    void callStr(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, const v3d_CUtilStr& param) override;

    /// Reads the configuration, builds the inner scope and the child, and registers the names, in the
    /// order that lets the child resolve the local names and the target be anything the child
    /// registered.
    void SetUp(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param, v3d_CModCoreCapsule& outer);

    v3d_CFrmActor* GetChild() const noexcept { return m_child.Get(); }
    v3d_CFrmActor* GetDelegTarget() const noexcept { return m_target.Get(); }
    v3d_CFrmAdmin* GetInnerScope() const noexcept { return m_scope.Get(); }

private:
    /// Gives the outer part the state, held for the change.
    void SetOuterState(v3d_FrmActorState state);

    v3d_FrmActorPtr m_child;

    v3d_CUtilEye<v3d_CFrmActor> m_target;
    v3d_CUtilEye<v3d_CFrmActor> m_outer;
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_localEntry;
    v3d_CFrmAdminEntry m_localDelegEntry;
    v3d_CFrmAdminEntry m_exportEntry;
};
