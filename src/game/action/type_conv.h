/// Typed value converters: one optional parameter (nothing, an int, a float or a string) together with
/// the command slot that carries it, so that a configured notification or event parameter is sent,
/// stored and printed without its holder knowing its kind.
///
/// A converter is counted (count 0 at birth, each holder takes a reference) and never changes its
/// kind; the Int, Float and Str values may be replaced by their holder. The type codes are part of
/// stored state and never change. Nothing here reports: a field that fits no kind makes a Void.
#pragma once

#include <utility>

#include "frm/actor/actor.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/set.h"
#include "util/quilm/tree.h"

class v3d_CCompSerCtx;

enum class zt_UtilTypeConvType : int { Void = 1, Int = 2, Float = 3, Str = 4 };

class zt_CUtilTypeConv : public v3d_CUtilPtrBase {
public:
    virtual zt_UtilTypeConvType GetType() const = 0;
    /// The value alone, both ways.
    virtual void SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) = 0;
    /// The command slot of the converter's kind on the target, with the value.
    virtual void Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) = 0;
    /// "void", the number in decimal, the float's text, or the string as it is (not quoted).
    virtual v3d_CUtilStr GetValueText() const = 0;
};

/// Sends `call`.
class zt_CUtilTypeConvVoid final : public zt_CUtilTypeConv {
public:
    zt_UtilTypeConvType GetType() const override { return zt_UtilTypeConvType::Void; }
    void SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    v3d_CUtilStr GetValueText() const override;
};

/// Sends `callInt` with the value.
class zt_CUtilTypeConvInt final : public zt_CUtilTypeConv {
public:
    explicit zt_CUtilTypeConvInt(int value = 0) noexcept : m_value(value) {}
    zt_UtilTypeConvType GetType() const override { return zt_UtilTypeConvType::Int; }
    void SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    v3d_CUtilStr GetValueText() const override;

    int GetValue() const noexcept { return m_value; }

private:
    int m_value;
};

/// Sends `callFloat` with the value.
class zt_CUtilTypeConvFloat final : public zt_CUtilTypeConv {
public:
    explicit zt_CUtilTypeConvFloat(float value = 0) noexcept : m_value(value) {}
    zt_UtilTypeConvType GetType() const override { return zt_UtilTypeConvType::Float; }
    void SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    v3d_CUtilStr GetValueText() const override;

    float GetValue() const noexcept { return m_value; }

private:
    float m_value;
};

/// Sends `callStr` with the value.
class zt_CUtilTypeConvStr final : public zt_CUtilTypeConv {
public:
    explicit zt_CUtilTypeConvStr(v3d_CUtilStr value = {}) noexcept : m_value(std::move(value)) {}
    zt_UtilTypeConvType GetType() const override { return zt_UtilTypeConvType::Str; }
    void SerializeValue(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void Send(v3d_CFrmActor& target, const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override;
    v3d_CUtilStr GetValueText() const override;

    const v3d_CUtilStr& GetValue() const noexcept { return m_value; }

private:
    v3d_CUtilStr m_value;
};

using zt_UtilTypeConvPtr = v3d_CUtilPtr<zt_CUtilTypeConv>;

/// The converter a configuration field asks for: Int, Float or Str for exactly one value of that kind
/// and nothing else (the string the pool's shared copy, so equal texts share one buffer); Void for no
/// field, an empty field, several or mixed values, a sub-chunk, or a string without a pool.
zt_UtilTypeConvPtr CreateTypeConv(const v3d_CUtilQlmField* field, v3d_CUtilSet<v3d_CUtilStr>* stringPool);
