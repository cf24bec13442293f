/// The instance handle: a model drawn with a shader at a position, classified by kind bits, an ilk
/// (an int and a text) and a group, with a parameter block for its shader, an optional parent
/// instance and slots of textures, texture modes, animation modes and animation positions.
///
/// All values are read from the store; setters send only on change unless they say "always". The
/// handle keeps counted references to the handles it refers to; the four slot lists are its own
/// (their counts are not read from the store) and grow to index + 1 when a slot beyond them is set.
/// Negative indices are ignored by setters and give null from getters. A parent that would close a
/// cycle throws "Circular instance dependency definition." (key "eng/user_imp/eng_inst.circular").
#pragma once

#include <cstddef>
#include <span>

#include "eng/interf/eng_handle.h"

class v3d_CEngMode;
class v3d_CEngModel;
class v3d_CEngPos;
class v3d_CEngShader;
class v3d_CEngTex;

class v3d_CEngInst : public v3d_CEngHandle {
public:
    virtual void SetKindBase(int bits) = 0;
    virtual int GetKindBase() const = 0;
    virtual void AddKindBaseBits(int bits) = 0;
    virtual void RemoveKindBaseBits(int bits) = 0;
    virtual void SetIlkInt(int value) = 0;
    virtual int GetIlkInt() const = 0;
    /// Sends unless the stored text has the same bytes.
    virtual void SetIlkStr(const v3d_CUtilStr& value) = 0;
    virtual v3d_CUtilStr GetIlkStr() const = 0;
    virtual void SetGroup(int group) = 0;
    virtual int GetGroup() const = 0;
    /// Bytes; a negative size is ignored.
    virtual void SetParamSize(int size) = 0;
    virtual int GetParamSize() const = 0;
    /// Writes data at offset; sends always when offset >= 0 and data is not empty, else nothing.
    virtual void SetParamData(int offset, std::span<const std::byte> data) = 0;
    /// Fills all of out from the block at offset, bytes outside the block with 0. Answers the bytes
    /// copied, or 0 when the request reaches past the block's end.
    virtual int GetParamData(int offset, std::span<std::byte> out) const = 0;
    virtual void SetPos(v3d_CEngPos* pos) = 0;
    virtual v3d_CEngPos* GetPos() const = 0;
    virtual void SetParent(v3d_CEngInst* parent) = 0;
    virtual v3d_CEngInst* GetParent() const = 0;
    virtual void SetProperty(int bits) = 0;
    virtual int GetProperty() const = 0;
    virtual void SetModel(v3d_CEngModel* model) = 0;
    virtual v3d_CEngModel* GetModel() const = 0;
    /// Sets the model and fills one texture slot per model texture with the shared texture named
    /// prefix + the model's texture name (null for an empty name); clears the texture modes.
    virtual void SetModelTex(v3d_CEngModel* model, const v3d_CUtilStr& prefix) = 0;
    virtual void SetShader(v3d_CEngShader* shader) = 0;
    virtual v3d_CEngShader* GetShader() const = 0;
    virtual void SetTexCount(int count) = 0;
    virtual int GetTexCount() const = 0;
    virtual void SetTexAt(int index, v3d_CEngTex* tex) = 0;
    virtual v3d_CEngTex* GetTexAt(int index) const = 0;
    virtual void SetTexModeCount(int count) = 0;
    virtual int GetTexModeCount() const = 0;
    virtual void SetTexModeAt(int index, v3d_CEngMode* mode) = 0;
    virtual v3d_CEngMode* GetTexModeAt(int index) const = 0;
    virtual void SetAnimModeCount(int count) = 0;
    virtual int GetAnimModeCount() const = 0;
    virtual void SetAnimModeAt(int index, v3d_CEngMode* mode) = 0;
    virtual v3d_CEngMode* GetAnimModeAt(int index) const = 0;
    virtual void SetAnimPosCount(int count) = 0;
    virtual int GetAnimPosCount() const = 0;
    virtual void SetAnimPosAt(int index, v3d_CEngPos* pos) = 0;
    virtual v3d_CEngPos* GetAnimPosAt(int index) const = 0;
    /// Has the instance's shader instance rebuilt; sends always.
    virtual void NotifyShader() = 0;
};
