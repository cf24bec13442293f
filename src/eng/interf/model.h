/// The model interfaces: a model definition (`v3d_CEngModelDef`) is the shared description of one
/// model object that the engine state creates by name through a model factory; a model instance
/// (`v3d_CEngModelInst`) is what one scene instance holds of it and asks for geometry. The standard
/// mesh models implement both, and a game may implement them too: consumers use only these
/// interfaces and never cast to a particular model kind.
///
/// Ownership: definitions and instances are counted components (born with count 0). An instance keeps
/// its definition alive; a definition may be shared by every creator of the same name. Texts answered
/// are copies; geometry records (eng/interf/model_mesh.h) live in the caller's temporary allocator.
///
/// Data may arrive late and change: a model may load its data lazily, offer a preliminary version
/// first and reload when its file changes. `final` asks for the final version of the data (a model
/// that holds a preliminary one fetches again); without it whatever is present is used. When the data
/// changes the model notifies every observer attached by `AddNotify` once; observers are one-shot and
/// attach again.
///
/// Failure: a model without data answers every query with its neutral value (0, empty text, zero
/// bound, null record) and never throws for missing data; load errors go to the model's message
/// handler. Indices outside a list answer the neutral value. Main thread only.
///
/// Spaces: model space is the frame of the instance's position, in world units; bounds are a centre
/// and half extents in it.
#pragma once

#include <cstdint>
#include <span>

#include "comp/core/comp_obj.h"
#include "eng/interf/eng_obj.h"
#include "eng/interf/model_mesh.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/math/mat4x4.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

class v3d_CEngBoundTest;
class v3d_CEngPhysWorld;
class v3d_CEngModelInst;
class v3d_CUtilNotify;

/// What a geometry query asks for. A default query is a paint query without pose, precision or key
/// time, which a model answers with its first paint variant at frame 0.
struct v3d_CEngModelQuery {
    v3d_EngModelPurpose purpose = v3d_EngModelPurpose::Paint;
    /// Ask for the final version of the data.
    bool final = false;
    /// The current key time is the first entry (seconds into the key frames); 0 when empty.
    std::span<const float> keyTimes;
    /// The current pose, one transform per bone of the model in bone order; fewer than the model's
    /// bones gives the rest pose for all of them.
    std::span<const v3d_CUtilTranslQuat<float>> boneTransforms;
    /// From model space into the projective query space (column vectors, w last). All zero: no
    /// precision, the finest variant serves.
    v3d_CUtilMat4x4<float> queryTransf;
    /// Half extents of the query box in the query space (tree queries of Collision and Trace).
    v3d_CUtilVec3<float> queryExtents;
    /// The size of the smallest detail the query needs to resolve, per query-space axis; zero: no
    /// precision.
    v3d_CUtilVec3<float> detailScale;
};

class v3d_CEngModelDef : public v3d_CEngObj {
public:
    ~v3d_CEngModelDef() override = default;

    /// Attaches the observer, which is told once when the definition's data changes.
    virtual void AddNotify(v3d_CUtilNotify& observer) = 0;

    /// A text describing the model's auxiliary data; empty where the model has none.
    virtual v3d_CUtilStr GetAuxText(bool final) = 0;
    /// Position slots the model offers its instances' position generators.
    virtual int GetAuxCount(bool final) = 0;
    virtual v3d_CUtilStr GetAuxName(bool final, int index) = 0;
    /// A value of an auxiliary slot, such as a duration in seconds; 0 where undefined.
    virtual float GetAuxValue(bool final, int index) = 0;
    virtual int GetBoneCount(bool final) = 0;
    virtual v3d_CUtilStr GetBoneName(bool final, int index) = 0;
    /// The model object's name, for messages; empty in this base.
    virtual v3d_CUtilStr GetName() { return {}; }
    /// Texture slots, whose names shaders and instances bind textures to.
    virtual int GetTexCount(bool final) = 0;
    virtual v3d_CUtilStr GetTexName(bool final, int index) = 0;
    /// Light-map extent pairs.
    virtual int GetMapExtCount(bool final) = 0;
    virtual v3d_CUtilVec2<float> GetMapExt(bool final, int index) = 0;
    /// The bound in model space of an instance whose position produced the given transforms (one for a
    /// plain position, one per bone for a skeleton); a model may ignore them. All zero without data.
    virtual void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                          std::span<const v3d_CUtilTranslQuat<float>> transforms, bool final) = 0;
    /// Which scene-query purposes the model serves; None without data.
    virtual v3d_EngModelMethod GetMethodMask(bool final) = 0;
    /// A new instance that holds this definition.
    virtual v3d_CUtilPtr<v3d_CEngModelInst> CreateInst() = 0;
    /// Hands the model's collision geometry to the physics world and answers what the world answered
    /// (its shape id); 0 without data or collision geometry. Uses the final data.
    virtual int AddCollisionShape(v3d_CEngPhysWorld& physics) = 0;
    /// Lets the instances' `ReleaseSource` free source arrays once they are uploaded. Fetches the
    /// final data.
    virtual void AllowSourceRelease() = 0;
};

/// The model's bound with no transforms, all zero without a model: what a shader that draws its model
/// as it stands answers for its own bound.
inline void v3d_EngModelBound(v3d_CEngModelDef* modelDef, bool final, v3d_CUtilVec3<float>& centre,
                              v3d_CUtilVec3<float>& halfExtents) {
    centre = {};
    halfExtents = {};
    if (modelDef != nullptr) modelDef->GetBound(centre, halfExtents, {}, final);
}

/// The model's method bits, 0 without a model: what such a shader adds to its own methods.
inline std::uint32_t v3d_EngModelMethods(v3d_CEngModelDef* modelDef, bool final) {
    return modelDef != nullptr ? static_cast<std::uint32_t>(modelDef->GetMethodMask(final)) : 0u;
}

class v3d_CEngModelInst : public v3d_CEngObj {
public:
    ~v3d_CEngModelInst() override = default;

    /// Attaches the observer, which is told once when the geometry changes.
    virtual void AddNotify(v3d_CUtilNotify& observer) = 0;
    /// The instance's notice (`NotifyInstShader`), delivered before the shader instance's `Restart`;
    /// nothing in this base.
    virtual void Restart() {}
    /// Fetches the final data and, where the definition allowed it (`AllowSourceRelease`), frees the
    /// source arrays that consumers have uploaded by their stamps; freed arrays read as null.
    virtual void ReleaseSource() = 0;
    /// The geometry for one use, allocated from mem; null without data or without a variant for the
    /// purpose. Arrays it makes for this query (blends, morphs, bone poses, tree results) live in mem.
    virtual const v3d_CEngModelMesh* Query(v3d_CUtilMemStack& mem, const v3d_CEngModelQuery& query) = 0;
    /// Appends one record per paint or shadow variant, frame 0, unposed, with records and list in mem.
    virtual void EnumMeshes(v3d_CUtilMemStackArray<const v3d_CEngModelMesh*>& meshes, v3d_CUtilMemStack& mem) = 0;
    /// Whether a point in model space can be seen at all (a visibility-cell model answers whether its
    /// cell is open); true in this base.
    virtual bool IsPointVisible(v3d_CUtilMemStack& mem, bool final, const v3d_CUtilVec3<float>& point) {
        (void)mem;
        (void) final;
        (void)point;
        return true;
    }
    /// A bound test, allocated in mem, of what is potentially visible from a viewer at point (model
    /// space); instanceToModel carries world space into model space. Null (nothing is hidden) in this
    /// base.
    virtual v3d_CEngBoundTest* CreateBoundTest(v3d_CUtilMemStack& mem, bool final, const v3d_CUtilVec3<float>& point,
                                               const v3d_CUtilMat4x4<float>& instanceToModel) {
        (void)mem;
        (void) final;
        (void)point;
        (void)instanceToModel;
        return nullptr;
    }
    /// The collision tree stored with the model's collision geometry; empty in this base and without
    /// one.
    virtual v3d_CEngModelCollisionTree GetCollisionTree(bool final) {
        (void) final;
        return {};
    }
};
