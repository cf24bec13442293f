/*
 * Turns commands into changes of the link graph. The macro at the end gives each command in the
 * list a body that calls `Handle` with its code, and `Handle` chooses at compile time whether to
 * replace entries or to set a reference through `SetRef`, `SetRefAt` or `SetRefCount`. The first
 * two get their link from `MakeLink`, which enters it in the referenced object's list, and then
 * store it in the referring entry. The create, destroy, reset and set-parent branches also keep
 * `m_instParents` in step with the tables.
 */
#include "eng/emp/tracker.h"

#include "util/cont/range_error.h"

namespace {

using K = v3d_EngEmpKind;
using Code = v3d_EngEmpCode;
using Shader = v3d_CEngEmpDepShader;
using Model = v3d_CEngEmpDepModel;
using Wave = v3d_CEngEmpDepWave;
using PosGen = v3d_CEngEmpDepPosGen;
using Tex = v3d_CEngEmpDepTex;
using Mode = v3d_CEngEmpDepMode;
using Pos = v3d_CEngEmpDepPos;
using Inst = v3d_CEngEmpDepInst;
using Box = v3d_CEngEmpDepBox;
using Sound = v3d_CEngEmpDepSound;

}  // namespace

// Clearing an id past the end needs no growth, because `MayHaveInstChildren` already reads it as
// false. Setting grows the array just far enough: with 3 slots, turning on id 5 makes 6.
void v3d_CEngEmpDep::SetInstParentFlag(int id, bool on) {
    if (id < 0 || (!on && id >= m_instParents.GetCount())) return;
    if (m_instParents.GetCount() <= id) m_instParents.SetCount(id + 1);
    m_instParents.GetData()[id] = on ? 1 : 0;
}

bool v3d_CEngEmpDep::Has(v3d_EngEmpKind kind, int id) const noexcept {
    switch (kind) {
        case K::Shader: return GetShader(id) != nullptr;
        case K::Model: return GetModel(id) != nullptr;
        case K::Wave: return GetWave(id) != nullptr;
        case K::PosGen: return GetPosGen(id) != nullptr;
        case K::Tex: return GetTex(id) != nullptr;
        case K::Mode: return GetMode(id) != nullptr;
        case K::Pos: return GetPos(id) != nullptr;
        case K::Inst: return GetInst(id) != nullptr;
        case K::Box: return GetBox(id) != nullptr;
        case K::Sound: return GetSound(id) != nullptr;
    }
    return false;
}

template <v3d_EngEmpKind To>
v3d_CEngEmpDepLink v3d_CEngEmpDep::MakeLink(int id, int index, int value,
                                            v3d_CEngEmpDepList v3d_CEngEmpDepOf<To>::*list) {
    if (value <= 0) return nullptr;
    // Indexing throws for an id beyond the table, but both callers have already made the same
    // lookup, so it cannot interrupt a half-made change here.
    v3d_CEngEmpDepOf<To>* referenced = TableOf<To>()[value];
    if (referenced == nullptr) return nullptr;
    // The list strings together nodes inside the links and holds no count, so the returned pointer
    // is the only owner; dropping it takes the reference out of the list again.
    v3d_CEngEmpDepLink link(new v3d_CEngEmpDepEntry(id, index));
    (referenced->*list).Append(*link);
    return link;
}

template <v3d_EngEmpKind From, v3d_EngEmpKind To>
void v3d_CEngEmpDep::SetRef(v3d_CEngEmpDepLink v3d_CEngEmpDepOf<From>::*slot,
                            v3d_CEngEmpDepList v3d_CEngEmpDepOf<To>::*list, int id, int value) {
    v3d_CEngEmpDepOf<From>* dependent = TableOf<From>()[id];
    if (value > 0) (void)TableOf<To>()[value];  // the range error comes before any change
    if (dependent == nullptr) return;
    // The new link is appended before the assignment releases the old one. With dependents 4, 7 in
    // the list, setting the same reference on 4 again gives 4, 7, 4 for a moment, then 7, 4.
    dependent->*slot = MakeLink<To>(id, -1, value, list);
}

template <v3d_EngEmpKind From, v3d_EngEmpKind To>
void v3d_CEngEmpDep::SetRefAt(v3d_CEngEmpDepLinks v3d_CEngEmpDepOf<From>::*slots,
                              v3d_CEngEmpDepList v3d_CEngEmpDepOf<To>::*list, int id, int index, int value) {
    v3d_CEngEmpDepOf<From>* dependent = TableOf<From>()[id];
    if (index < 0) v3d_UtilPtrArrayThrowOutOfRange("SetAt", dependent ? (dependent->*slots).GetCount() : 0, index);
    if (value > 0) (void)TableOf<To>()[value];
    if (dependent == nullptr) return;
    // The local pointer keeps the link alive until the array holds it. A value of 0 gives a null
    // link, which still grows the list: index 2 on an empty list leaves 3 empty slots.
    const v3d_CEngEmpDepLink link = MakeLink<To>(id, index, value, list);
    (dependent->*slots).SetAtGrow(index, link.Get());
}

template <v3d_EngEmpKind From>
void v3d_CEngEmpDep::SetRefCount(v3d_CEngEmpDepLinks v3d_CEngEmpDepOf<From>::*slots, int id, int n) {
    v3d_CEngEmpDepOf<From>* dependent = TableOf<From>()[id];
    if (n < 0) v3d_UtilPtrArrayThrowOutOfRange("SetCount", dependent ? (dependent->*slots).GetCount() : 0, n);
    // Shrinking also removes the cut links from the referenced objects' lists: going from 3 to 1
    // drops indices 1 and 2.
    if (dependent != nullptr) (dependent->*slots).SetCount(n);
}

template <v3d_EngEmpCode C, class... A>
void v3d_CEngEmpDep::Handle(const A&... args) {
    constexpr v3d_CEngEmpCmdObject object = v3d_EngEmpCommandObject(C);
    constexpr K kind = object.kind;
    if constexpr (C == Code::Reset) {
        // Tables are emptied in kind order, shaders before the instances that link to them, so an
        // emptied list must leave such links intact for their owners to release.
        std::apply([](auto&... tables) { (tables.Reset(), ...); }, m_tables);
        m_instParents.Clear();
    } else if constexpr (object.role == v3d_EngEmpRole::Create) {
        const v3d_CUtilPtr<v3d_CEngEmpDepOf<kind>> entry(new v3d_CEngEmpDepOf<kind>);
        TableOf<kind>().SetAtGrow(v3d_EngEmpCommandId(args...), entry.Get());
        if constexpr (kind == K::Inst) SetInstParentFlag(v3d_EngEmpCommandId(args...), false);
    } else if constexpr (object.role == v3d_EngEmpRole::Destroy) {
        // An id beyond the end grows the table with empty slots, so later commands that name it
        // link nothing instead of throwing.
        TableOf<kind>().SetAtGrow(v3d_EngEmpCommandId(args...), nullptr);
        if constexpr (kind == K::Inst) SetInstParentFlag(v3d_EngEmpCommandId(args...), false);
    } else if constexpr (C == Code::SetPosPosGen) {
        SetRef<K::Pos, K::PosGen>(&Pos::posGen, &PosGen::poss, args...);
    } else if constexpr (C == Code::SetPosModel) {
        SetRef<K::Pos, K::Model>(&Pos::model, &Model::poss, args...);
    } else if constexpr (C == Code::SetPosParentCount) {
        SetRefCount<K::Pos>(&Pos::parents, args...);
    } else if constexpr (C == Code::SetPosParentAt) {
        SetRefAt<K::Pos, K::Pos>(&Pos::parents, &Pos::childPoss, args...);
    } else if constexpr (C == Code::SetPosModeCount) {
        SetRefCount<K::Pos>(&Pos::modes, args...);
    } else if constexpr (C == Code::SetPosModeAt) {
        SetRefAt<K::Pos, K::Mode>(&Pos::modes, &Mode::poss, args...);
    } else if constexpr (C == Code::SetInstPos) {
        SetRef<K::Inst, K::Pos>(&Inst::pos, &Pos::insts, args...);
    } else if constexpr (C == Code::SetInstParent) {
        SetRef<K::Inst, K::Inst>(&Inst::parent, &Inst::children, args...);
        const auto [id, parentId] = std::tuple(args...);
        // Without both entries no link was made. When a child moves away, the old parent's flag
        // stays set; only create, destroy and reset clear it.
        if (GetInst(id) != nullptr && GetInst(parentId) != nullptr) SetInstParentFlag(parentId, true);
    } else if constexpr (C == Code::SetInstModel) {
        SetRef<K::Inst, K::Model>(&Inst::model, &Model::insts, args...);
    } else if constexpr (C == Code::SetInstShader) {
        SetRef<K::Inst, K::Shader>(&Inst::shader, &Shader::insts, args...);
    } else if constexpr (C == Code::SetInstTexCount) {
        SetRefCount<K::Inst>(&Inst::texs, args...);
    } else if constexpr (C == Code::SetInstTexAt) {
        SetRefAt<K::Inst, K::Tex>(&Inst::texs, &Tex::insts, args...);
    } else if constexpr (C == Code::SetInstTexModeCount) {
        SetRefCount<K::Inst>(&Inst::texModes, args...);
    } else if constexpr (C == Code::SetInstTexModeAt) {
        // A mode needs a separate list for each use, because a link carries only id and index and
        // could not tell the uses apart.
        SetRefAt<K::Inst, K::Mode>(&Inst::texModes, &Mode::texModeInsts, args...);
    } else if constexpr (C == Code::SetInstAnimModeCount) {
        SetRefCount<K::Inst>(&Inst::animModes, args...);
    } else if constexpr (C == Code::SetInstAnimModeAt) {
        SetRefAt<K::Inst, K::Mode>(&Inst::animModes, &Mode::animModeInsts, args...);
    } else if constexpr (C == Code::SetInstAnimPosCount) {
        SetRefCount<K::Inst>(&Inst::animPoss, args...);
    } else if constexpr (C == Code::SetInstAnimPosAt) {
        SetRefAt<K::Inst, K::Pos>(&Inst::animPoss, &Pos::animInsts, args...);
    } else if constexpr (C == Code::SetBoxPos) {
        SetRef<K::Box, K::Pos>(&Box::pos, &Pos::boxes, args...);
    } else if constexpr (C == Code::SetSoundPos) {
        SetRef<K::Sound, K::Pos>(&Sound::pos, &Pos::sounds, args...);
    } else if constexpr (C == Code::SetSoundWave) {
        SetRef<K::Sound, K::Wave>(&Sound::wave, &Wave::sounds, args...);
    } else if constexpr (C == Code::SetSoundModeCount) {
        SetRefCount<K::Sound>(&Sound::modes, args...);
    } else if constexpr (C == Code::SetSoundModeAt) {
        SetRefAt<K::Sound, K::Mode>(&Sound::modes, &Mode::sounds, args...);
    } else {
        ((void)args, ...);  // values, not references
    }
}

#define V3D_ENG_EMP_DEP_DEFINE(name, code, R, params, args, kinds) \
    R v3d_CEngEmpDep::name params {                                \
        Handle<v3d_EngEmpCode::name> args;                         \
    }
// A command added to the list gets its body here; unless it creates, destroys or resets, it is
// ignored until `Handle` has a branch for it.
V3D_ENG_EMP_COMMANDS(V3D_ENG_EMP_DEP_DEFINE, V3D_ENG_EMP_SKIP)
#undef V3D_ENG_EMP_DEP_DEFINE
