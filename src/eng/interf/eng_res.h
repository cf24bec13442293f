/// The resource handles: texture, shader, model, wave and position generator, shared by name.
///
/// Asking the state twice for the same name (compared byte for byte) gives the same handle; handles
/// made from a ready definition have no name and are never shared. The answers come from the
/// definition object that the kind's definition manager holds for the handle's id; without one every
/// question gets its empty answer (0, the empty string, -1 for a find, null), and nothing is reported.
/// Names compare byte for byte and case-sensitively. Times are seconds; bounds are a center and half
/// extents in model space.
#pragma once

#include "eng/interf/emp_commands.h"
#include "eng/interf/eng_handle.h"

class v3d_CEngPosGenDef;

class v3d_CEngTex : public v3d_CEngHandle {
public:
    /// The length of the texture's animation in seconds.
    virtual float GetLen() = 0;
    /// Stops the animation at pos; sends always.
    virtual void Goto(float pos) = 0;
    /// Plays from pos; sends always.
    virtual void PlayFrom(float pos) = 0;
    /// While playing the simulation clock minus the start, else the stop position.
    virtual float GetPos() = 0;
    virtual bool IsPlaying() = 0;
};

class v3d_CEngShader : public v3d_CEngHandle {};

/// The questions of the model definition (`v3d_CEngModelDef`, eng/interf/model.h). Every one asks it
/// for its complete data (`final` true): a definition holding a preliminary version loads the final
/// one first.
class v3d_CEngModel : public v3d_CEngHandle {
public:
    /// The definition's `GetAuxCount` and `GetAuxName`.
    virtual int GetPosCount() = 0;
    virtual v3d_CUtilStr GetPosName(int index) = 0;
    /// The first position slot of that name, else -1; a skeleton answers its bone names too.
    virtual int FindPos(const v3d_CUtilStr& name) = 0;
    /// The definition's `GetBoneCount`, `GetBoneName` and, for the duration, `GetAuxValue`.
    virtual int GetModeCount() = 0;
    virtual v3d_CUtilStr GetModeName(int index) = 0;
    virtual int FindMode(const v3d_CUtilStr& name) = 0;
    virtual float GetModeDuration(int index) = 0;
    virtual int GetTexCount() = 0;
    virtual v3d_CUtilStr GetTexName(int index) = 0;
    virtual int FindTex(const v3d_CUtilStr& name) = 0;
    /// The model's bound, asked without transforms; all zero without a definition. a and b are taken
    /// and ignored, as every definition ignores the transforms they stand for.
    virtual void GetBound(v3d_EngVec3f& center, v3d_EngVec3f& halfExtents, int a, int b) = 0;
    /// The definition's `AllowSourceRelease`: it loads its complete data now and lets its instances
    /// free source arrays once consumers have uploaded them. Nothing without a definition.
    virtual void AllowSourceRelease() = 0;
};

class v3d_CEngWave : public v3d_CEngHandle {
public:
    /// Seconds; the largest float for a wave of unknown length.
    virtual float GetLen() = 0;
};

/// The questions of the position-generator definition (eng/interf/pos_gen.h), each asking for its
/// complete data (`finalData` true).
class v3d_CEngPosGen : public v3d_CEngHandle {
public:
    virtual int GetPosCount() = 0;
    virtual v3d_CUtilStr GetPosName(int index) = 0;
    virtual int FindPos(const v3d_CUtilStr& name) = 0;
    virtual int GetModeCount() = 0;
    virtual v3d_CUtilStr GetModeName(int index) = 0;
    virtual int FindMode(const v3d_CUtilStr& name) = 0;
    virtual float GetModeDuration(int index) = 0;
    /// The definition itself, borrowed, or null.
    virtual v3d_CEngPosGenDef* GetDef() = 0;
};
