/// The fixed arguments of the dispatch actor: a converter holds one value (none, an int, a float or
/// a string) and sends it with a command in place of whatever arguments the received call carried.
///
/// A converter is counted and shared by every route of the configuration entry that made it. Its
/// type code is part of stored state (0 stands for no converter), so the codes never change. Making
/// one from a configuration field reports a field that fits no kind; reading stored state throws
/// as the serialization context does.
#pragma once

#include <utility>

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

class v3d_CFrmEnv;

enum class v3d_ModCoreConvType : int { None = 0, Void = 1, Int = 2, Float = 3, Str = 4 };

class v3d_CModCoreDispatchConv : public v3d_CUtilPtrBase {
public:
    virtual v3d_ModCoreConvType GetType() const = 0;
    /// The value alone, both ways.
    virtual void SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) = 0;
    /// The command slot of the converter's kind on the target, with the value.
    virtual void Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) = 0;
    /// For dumps: "void", the number, or the string quoted and escaped.
    virtual v3d_CUtilStr GetValueText() const = 0;
};

/// Sends `call`.
class v3d_CModCoreDispatchConvVoid final : public v3d_CModCoreDispatchConv {
public:
    v3d_ModCoreConvType GetType() const override { return v3d_ModCoreConvType::Void; }
    void SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    v3d_CUtilStr GetValueText() const override;
};

/// Sends `callInt` with the value.
class v3d_CModCoreDispatchConvInt final : public v3d_CModCoreDispatchConv {
public:
    explicit v3d_CModCoreDispatchConvInt(int value = 0) noexcept : m_Value(value) {}
    v3d_ModCoreConvType GetType() const override { return v3d_ModCoreConvType::Int; }
    void SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    v3d_CUtilStr GetValueText() const override;

    int m_Value;
};

/// Sends `callFloat` with the value.
class v3d_CModCoreDispatchConvFloat final : public v3d_CModCoreDispatchConv {
public:
    explicit v3d_CModCoreDispatchConvFloat(float value = 0) noexcept : m_Value(value) {}
    v3d_ModCoreConvType GetType() const override { return v3d_ModCoreConvType::Float; }
    void SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    v3d_CUtilStr GetValueText() const override;

    float m_Value;
};

/// Sends `callStr` with the value. A holder that prints strings otherwise derives its own text.
class v3d_CModCoreDispatchConvStr : public v3d_CModCoreDispatchConv {
public:
    explicit v3d_CModCoreDispatchConvStr(v3d_CUtilStr value = {}) noexcept : m_Value(std::move(value)) {}
    v3d_ModCoreConvType GetType() const override { return v3d_ModCoreConvType::Str; }
    void SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    v3d_CUtilStr GetValueText() const override;

    v3d_CUtilStr m_Value;
};

using v3d_ModCoreConvPtr = v3d_CUtilPtr<v3d_CModCoreDispatchConv>;

/// The converter a "newparam" field asks for: none for a null field, Void for a field without values,
/// Int, Float or Str for exactly one value of that kind and nothing else (the string pooled in the
/// environment when there is one). Any other content is reported as
/// "mod/core/mod_core_dispatch.unknown_conv" at the field and gives none.
v3d_ModCoreConvPtr v3d_ModCoreMakeConv(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmField* field, v3d_CFrmEnv* env);
/// A converter of the type code holding the zero of its kind; none for any other code.
v3d_ModCoreConvPtr v3d_ModCoreMakeConv(int typeCode);

/// Both ways: the type code, then the value. Reading replaces the reference; an unknown code reads
/// as none.
void v3d_CompSerValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info, v3d_ModCoreConvPtr& conv);
