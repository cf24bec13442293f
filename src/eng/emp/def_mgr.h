/// The definition managers: stages of the state pipeline that turn each created shader, texture,
/// wave, model and position-generator id into its definition object, and each instance into the model
/// instance of its model, and hold them while the id lives.
///
/// A create command that carries a ready definition stores that very object, so a locally connected
/// client image shares the engine state's definitions; without one (a command read from a stream) the
/// manager asks its factory, with the command's context as info, the current resource base and the
/// name. `Reset` releases every definition and empties the resource base; `SetResBase` sets the base
/// for definitions made afterwards. Lookups (`GetAt`) answer a borrowed pointer, null for an id
/// outside the array or without a definition.
///
/// Each manager holds counted references to its message handler, its factory (either may be null: no
/// factory makes no definitions) and its definitions. Factories report their own failures and give
/// null, which leaves the slot empty. The model and position-generator managers check the class of
/// what their factory makes and report another class as "comp/core/comp_obj.factory.wrong_type" to the
/// handler (thrown without one), leaving the slot empty. Destroying an id beyond the array throws the
/// pointer array's out-of-range error, except in the model manager, which grows; a negative id does so
/// everywhere. Single-threaded.
#pragma once

#include "eng/interf/emp_base.h"
#include "eng/interf/eng_obj.h"
#include "eng/interf/model.h"
#include "eng/interf/pos_gen.h"
#include "eng/interf/shader.h"
#include "eng/interf/tex.h"
#include "eng/interf/wave_data.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/ptr_array.h"

/// What every definition manager keeps: definitions by id and the resource base.
template <class Def, class Factory>
class v3d_CEngEmpDefMgrBase : public v3d_CEngEmpBase {
public:
    Def* GetAt(int id) const { return m_defs.IsValidIdx(id) ? m_defs.GetAt(id) : nullptr; }
    const v3d_CUtilStr& GetResBase() const noexcept { return m_resBase; }

    void Reset() override {
        m_resBase = {};
        m_defs.Reset();
    }
    void SetResBase(const v3d_CUtilStr& name) override { m_resBase = name; }

protected:
    v3d_CEngEmpDefMgrBase(v3d_CUtilMsgHandler* handler, Factory* factory) : m_handler(handler), m_factory(factory) {}

    /// The ready object when there is one, else what the factory makes. A file the factory finds
    /// damaged throws its report: it is handed to the handler and the slot stays empty, as for a
    /// missing file, so that the state goes on without the object.
    template <class Make>
    void Create(int id, Def* object, Make make) {
        v3d_CUtilPtr<Def> def(object);
        if (!def && m_factory) {
            try {
                def = make(*m_factory);
            } catch (const v3d_CUtilMsg& msg) {
                if (m_handler) m_handler->Error(msg);
            }
        }
        m_defs.SetAtGrow(id, def.Get());
    }
    void Drop(int id) { m_defs.SetAt(id, nullptr); }
    void DropGrow(int id) { m_defs.SetAtGrow(id, nullptr); }

    v3d_CUtilMsgHandler* GetHandler() const noexcept { return m_handler.Get(); }

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<Factory> m_factory;
    v3d_CUtilStr m_resBase;
    v3d_CUtilPtrArrayBase<Def> m_defs;
};

class v3d_CEngEmpShaderDefMgr : public v3d_CEngEmpDefMgrBase<v3d_CEngShaderDef, v3d_CEngShaderFactory> {
public:
    v3d_CEngEmpShaderDefMgr(v3d_CUtilMsgHandler* handler, v3d_CEngShaderFactory* factory)
        : v3d_CEngEmpDefMgrBase(handler, factory) {}

    void CreateShader(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name,
                      v3d_CEngShaderDef* object) override;
    void DestroyShader(int id) override { Drop(id); }
};

class v3d_CEngEmpTexDefMgr : public v3d_CEngEmpDefMgrBase<v3d_CEngTexDef, v3d_CEngTexFactory> {
public:
    v3d_CEngEmpTexDefMgr(v3d_CUtilMsgHandler* handler, v3d_CEngTexFactory* factory)
        : v3d_CEngEmpDefMgrBase(handler, factory) {}

    void CreateTex(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name, v3d_CEngTexDef* object) override;
    void DestroyTex(int id) override { Drop(id); }
};

class v3d_CEngEmpWaveDataMgr : public v3d_CEngEmpDefMgrBase<v3d_CEngWaveData, v3d_CEngWaveFactory> {
public:
    v3d_CEngEmpWaveDataMgr(v3d_CUtilMsgHandler* handler, v3d_CEngWaveFactory* factory)
        : v3d_CEngEmpDefMgrBase(handler, factory) {}

    void CreateWave(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name, v3d_CEngWaveData* object) override;
    void DestroyWave(int id) override { Drop(id); }
};

class v3d_CEngEmpModelDefMgr : public v3d_CEngEmpDefMgrBase<v3d_CEngModelDef, v3d_CEngObjFactory> {
public:
    v3d_CEngEmpModelDefMgr(v3d_CUtilMsgHandler* handler, v3d_CEngObjFactory* factory)
        : v3d_CEngEmpDefMgrBase(handler, factory) {}

    void CreateModel(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name, v3d_CEngModelDef* object) override;
    void DestroyModel(int id) override { DropGrow(id); }
};

class v3d_CEngEmpPosGenDefMgr : public v3d_CEngEmpDefMgrBase<v3d_CEngPosGenDef, v3d_CEngObjFactory> {
public:
    v3d_CEngEmpPosGenDefMgr(v3d_CUtilMsgHandler* handler, v3d_CEngObjFactory* factory)
        : v3d_CEngEmpDefMgrBase(handler, factory) {}

    /// Always made by the factory: position generators come with no ready object.
    void CreatePosGen(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) override;
    void DestroyPosGen(int id) override { Drop(id); }
};

/// One model instance per instance, made by the definition of the instance's model.
class v3d_CEngEmpModelInstMgr : public v3d_CEngEmpBase {
public:
    /// modelDefs (counted) is the manager the instances' model ids are looked up in.
    v3d_CEngEmpModelInstMgr(v3d_CUtilMsgHandler* handler, v3d_CEngEmpModelDefMgr* modelDefs)
        : m_handler(handler), m_modelDefs(modelDefs) {}

    /// By instance id; null outside the array or without a model.
    v3d_CEngModelInst* GetAt(int id) const { return m_insts.IsValidIdx(id) ? m_insts.GetAt(id) : nullptr; }

    void Reset() override { m_insts.Reset(); }
    void CreateInst(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) override;
    void DestroyInst(int id) override { m_insts.SetAtGrow(id, nullptr); }
    /// A new instance of that model's definition; none when the model id has no definition.
    void SetInstModel(int id, int modelId) override;

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    v3d_CUtilPtr<v3d_CEngEmpModelDefMgr> m_modelDefs;
    v3d_CUtilPtrArrayBase<v3d_CEngModelInst> m_insts;
};
