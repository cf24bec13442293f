// Definition objects and factories for pipeline tests: they record what they were asked and make
// simple definitions whose behaviour a test can predict.
//
// `FakeObjFactory` makes, by the first letter of the name, a model ("m...", serving point tests when
// the name begins with "mvol"), a position generator
// ("g...") or an object of neither class ("x..."); any other name gives null. `FakePosGen` moves its
// position along x by its first mode phase (its world transform is the local one shifted by the
// phase, then the parents applied) and counts its generations.
#pragma once

#include <string>
#include <vector>

#include "eng/interf/model.h"
#include "eng/interf/pos_gen.h"
#include "eng/interf/shader.h"
#include "eng/interf/tex.h"
#include "eng/interf/wave_data.h"
#include "util/cont/notify.h"
#include "util/mem/mem_stack.h"

namespace {

// Joins the three texts with bars, so that a test compares one string: "a", "b" and "c" give
// "a|b|c". Empty parts keep their bars, so three empty texts give "||". A bar inside a text is not
// escaped.
std::string Request(const v3d_CUtilStr& info, const v3d_CUtilStr& base, const v3d_CUtilStr& name) {
    return std::string(info.View()) + "|" + std::string(base.View()) + "|" + std::string(name.View());
}

// A definition without content: its bound and method mask are zero, and CreateGfx leaves the
// caller's pointer as it was. Only its change notices work.
class FakeShaderDef final : public v3d_CEngShaderDef {
public:
    // The observer is attached to the public `changes`, through which a test holding the
    // definition can reach it.
    void AddNotify(v3d_CUtilNotify* notice) override { changes.Attach(notice); }
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock, v3d_CEngModelDef*,
                  bool) override {
        centre = {};
        halfExtents = {};
    }
    std::uint32_t GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef*, bool) override { return 0; }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>&, v3d_CUtilNotifyStore*, v3d_CEngGfxEnv*) override {}

    v3d_CUtilNotifyMgr changes;
};

// Makes a new definition for each request that has a type name. It shares nothing between
// requests, so the same name asked twice gives two different objects.
class FakeShaderFactory final : public v3d_CEngShaderFactory {
public:
    void SetEnv(v3d_CEngShaderEnv*, const v3d_CUtilStr&) override {}
    void CreateDef(v3d_CUtilPtr<v3d_CEngShaderDef>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& typeName, v3d_CEngShaderFactory*, const v3d_CUtilQlmChunk*) override {
        // Recorded before the result is decided, so a request that ends in null is in the list
        // too.
        requests.push_back(Request(info, resBase, typeName));
        // An empty type name overwrites the caller's pointer with null instead of leaving the old
        // definition in it.
        result = typeName.IsEmpty() ? nullptr : new FakeShaderDef;
    }
    std::vector<std::string> requests;
};

// A texture of extent 0 and length 0 that is not unique and has no aux object. CreateGfx writes
// nothing to its result.
class FakeTexDef final : public v3d_CEngTexDef {
public:
    bool IsUnique() override { return false; }
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>&, v3d_CEngGfxEnv*) override {}
    void GetExtent(int& width, int& height, int& depth) override { width = height = depth = 0; }
    float GetLength() override { return 0; }
    v3d_CCompObj* GetAux() override { return nullptr; }
};

// Follows the same rule as the shader factory: every request is recorded, and only an empty name
// gives null.
class FakeTexFactory final : public v3d_CEngTexFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) override {}
    void CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                      const v3d_CUtilStr& name) override {
        requests.push_back(Request(info, resBase, name));
        result = name.IsEmpty() ? nullptr : new FakeTexDef;
    }
    std::vector<std::string> requests;
};

// Wave data one unit long, the only one of its answers that is not empty. Observers are dropped,
// so no change can be announced through it.
class FakeWaveData final : public v3d_CEngWaveData {
public:
    float GetLength() override { return 1; }
    void CreateDrv(v3d_CUtilPtr<v3d_CEngWaveDrv>&, v3d_CDrvSoundEng*) override {}
    void AddNotify(v3d_CUtilNotify&) override {}
};

// Unlike the shader and texture factories it has no null case: an empty name also gets wave data.
class FakeWaveFactory final : public v3d_CEngWaveFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) override {}
    void CreateWaveData(v3d_CUtilPtr<v3d_CEngWaveData>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                        const v3d_CUtilStr& name) override {
        requests.push_back(Request(info, resBase, name));
        result = new FakeWaveData;
    }
    std::vector<std::string> requests;
};

class FakeModelInst final : public v3d_CEngModelInst {
public:
    void AddNotify(v3d_CUtilNotify&) override {}
    void ReleaseSource() override {}
    // Null stands for "no mesh", whatever the query asks; EnumMeshes agrees with it by adding
    // none.
    const v3d_CEngModelMesh* Query(v3d_CUtilMemStack&, const v3d_CEngModelQuery&) override { return nullptr; }
    void EnumMeshes(v3d_CUtilMemStackArray<const v3d_CEngModelMesh*>&, v3d_CUtilMemStack&) override {}
};

// The public fields are the answers that the methods give, so a test sets them on the definition
// before the code under test asks. Names, bones, textures and map extents are empty or zero.
class FakeModelDef final : public v3d_CEngModelDef {
public:
    // This interface hands the observer over by reference, while `Attach` takes a pointer, hence
    // the address.
    void AddNotify(v3d_CUtilNotify& observer) override { changes.Attach(&observer); }
    v3d_CUtilStr GetAuxText(bool) override { return {}; }
    int GetAuxCount(bool) override { return 0; }
    v3d_CUtilStr GetAuxName(bool, int) override { return {}; }
    float GetAuxValue(bool, int) override { return 0; }
    int GetBoneCount(bool) override { return 0; }
    v3d_CUtilStr GetBoneName(bool, int) override { return {}; }
    int GetTexCount(bool) override { return 0; }
    v3d_CUtilStr GetTexName(bool, int) override { return {}; }
    int GetMapExtCount(bool) override { return 0; }
    v3d_CUtilVec2<float> GetMapExt(bool, int) override { return {}; }
    void GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& extents,
                  std::span<const v3d_CUtilTranslQuat<float>>, bool) override {
        // The box is centred on the origin: with the default half extents of 1 it reaches from -1
        // to 1 on each axis.
        centre = {};
        extents = halfExtents;
    }
    v3d_EngModelMethod GetMethodMask(bool) override { return method; }
    v3d_CUtilPtr<v3d_CEngModelInst> CreateInst() override {
        // Counts every instance handed out, so a test can tell a reused instance from a new one.
        ++instsMade;
        return v3d_CUtilPtr<v3d_CEngModelInst>(new FakeModelInst);
    }
    // The world is not touched; the caller gets whatever `shapeId` holds, 0 unless a test sets it.
    int AddCollisionShape(v3d_CEngPhysWorld&) override { return shapeId; }
    void AllowSourceRelease() override {}

    v3d_CUtilVec3<float> halfExtents{1, 1, 1};
    v3d_EngModelMethod method = v3d_EngModelMethod::None;
    int shapeId = 0;
    int instsMade = 0;
    v3d_CUtilNotifyMgr changes;
};

// A generator whose output follows from its input alone, so a test can work out the expected place
// by hand, while the counter shows how often the caller really asked.
class FakePosGen final : public v3d_CEngPosGenDef {
public:
    void AddNotify(v3d_CUtilNotify* notice) override { changes.Attach(notice); }
    void Generate(v3d_CUtilMemStack& stack, v3d_CUtilMemStackArray<v3d_CUtilTranslQuat<float>>& out, bool finalData,
                  const v3d_CEngPosGenInput& input, v3d_CUtilPtr<v3d_CCompObj>&) override {
        // Counted first, so a call counts even when `outputs` is 0 and nothing is written.
        ++generations;
        lastFinalData = finalData;
        v3d_CUtilTranslQuat<float> t = input.local;
        // The phases may be empty, and reading the first element of an empty span is undefined.
        // The shift comes before the parents, so a parent's rotation turns it as well.
        if (!input.modePhases.empty()) t.t.x += input.modePhases[0];
        // Parents are applied from first to last, so the last one in the span is the outermost.
        // With local x 1, phase 0.5 and one unrotated parent at x 10 the result is x 11.5.
        for (const auto& parent : input.parents) t = parent.Concat(t);
        // Appends the same transform `outputs` times; entries already in the array stay.
        for (int i = 0; i < outputs; ++i) out.PushBack(stack, t);
    }
    int GetPosCount(bool) override { return 0; }
    v3d_CUtilStr GetPosName(bool, int) override { return {}; }
    // Announces a single mode, which matches the one phase that Generate reads. The name and
    // duration ignore the index.
    int GetModeCount(bool) override { return 1; }
    v3d_CUtilStr GetModeName(bool, int) override { return "phase"; }
    float GetModeDuration(bool, int) override { return 1; }

    /// How many world transforms each generation makes.
    int outputs = 1;
    int generations = 0;
    bool lastFinalData = false;
    v3d_CUtilNotifyMgr changes;
};

// A valid object that is neither a model nor a generator, for callers that must check the class
// and not just test for null.
class OtherObj final : public v3d_CEngObj {};

class FakeObjFactory final : public v3d_CEngObjFactory {
public:
    void SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) override {}
    void CreateObj(v3d_CUtilPtr<v3d_CEngObj>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                   const v3d_CUtilStr& name, v3d_CCompObj*, v3d_CCompObj*) override {
        requests.push_back(Request(info, resBase, name));
        // Cleared first, so that an unknown letter gives null and not the object the caller's
        // pointer held before.
        result = nullptr;
        switch (name.GetCharAt(0)) {
            case 'm': {
                // Kept as the derived type until `method` is set, because `result` only knows the
                // base class.
                auto* model = new FakeModelDef;
                if (name.View().starts_with("mvol")) model->method = v3d_EngModelMethod::PointTest;
                result = model;
                break;
            }
            case 'g': result = new FakePosGen; break;
            case 'x': result = new OtherObj; break;
            default: break;
        }
    }
    std::vector<std::string> requests;
};

}  // namespace
