/// The dependency tracker: for every object of the scene state, which objects refer to it and where.
///
/// A leaf stage: it listens to the commands that create and destroy objects and to those that set
/// references between them, and forwards nothing. Each reference is one link, owned by the referring
/// object's entry and listed, in the order the references were set, in one of the referenced object's
/// dependent lists (`v3d_CEngEmpDepList`); a link names the referring id and, for a reference held in
/// a list, its index there (-1 for a single reference). Setting a reference again moves it to the end
/// of its list; releasing an entry (destroy, reset, a new create of its id) releases the links it
/// holds and empties its own lists, so an object created later under the same id starts with none.
/// Commands that set values rather than references are ignored.
///
/// The change delta reads the lists to clear every reference to an object before destroying it and
/// to spread its marks; the tree enumeration reads the child instances of each instance.
///
/// Failures: an id outside a table, as referring or as referred object, throws the pointer array's
/// range error ("operator[]"); a create or destroy with a negative id throws it naming "SetAt"; a
/// negative list index throws it naming "SetAt" too, a negative list count naming "SetCount". All are
/// thrown before anything changes, as the store refuses them, so that the two agree whichever sees a
/// command first. A reference set on an object that does not exist links nothing and changes
/// nothing; a reference to an object that does not exist drops the old link and makes none.
/// Single-threaded.
#pragma once

#include <cstdint>
#include <tuple>

#include "eng/emp/obj_kind.h"
#include "eng/interf/emp_base.h"
#include "util/cont/array.h"
#include "util/cont/dlist.h"
#include "util/cont/ptr_array.h"

/// One reference: listed by the referenced object, owned by the referring one.
class v3d_CEngEmpDepEntry : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpDepEntry(int dependentId, int index) noexcept
        : m_node(this), m_dependentId(dependentId), m_index(index) {}

    int GetDependentId() const noexcept { return m_dependentId; }
    /// The place in the referring object's list; -1 for a single reference.
    int GetIndex() const noexcept { return m_index; }

private:
    friend class v3d_CEngEmpDepList;

    v3d_CUtilDListNode m_node;
    int m_dependentId;
    int m_index;
};

/// The links that refer to one object from one kind of place, oldest first.
class v3d_CEngEmpDepList {
public:
    class Iterator {
    public:
        explicit Iterator(const v3d_CUtilDListNode* node) noexcept : m_node(node) {}
        const v3d_CEngEmpDepEntry& operator*() const noexcept { return *m_node->GetOwner<v3d_CEngEmpDepEntry>(); }
        Iterator& operator++() noexcept {
            m_node = m_node->GetNext();
            return *this;
        }
        bool operator==(const Iterator&) const noexcept = default;

    private:
        const v3d_CUtilDListNode* m_node;
    };

    bool IsEmpty() const noexcept { return m_list.IsEmpty(); }
    int GetCount() const noexcept { return m_list.GetCount(); }
    /// Null when empty.
    const v3d_CEngEmpDepEntry* GetFirst() const noexcept {
        return m_list.IsEmpty() ? nullptr : m_list.GetFirst()->GetOwner<v3d_CEngEmpDepEntry>();
    }

    // Clearing the reference of the link being visited unlinks it: walk a list that way through
    // `GetFirst` until it is empty.
    Iterator begin() const noexcept { return Iterator(m_list.GetFirst()); }
    Iterator end() const noexcept { return Iterator(nullptr); }

private:
    friend class v3d_CEngEmpDep;

    void Append(v3d_CEngEmpDepEntry& link) noexcept { m_list.Append(&link.m_node); }

    v3d_CUtilDList m_list;
};

using v3d_CEngEmpDepLink = v3d_CUtilPtr<v3d_CEngEmpDepEntry>;
using v3d_CEngEmpDepLinks = v3d_CUtilPtrArrayBase<v3d_CEngEmpDepEntry>;

// The entries, one class per kind. Links are the references the object holds; lists name those who
// refer to it.
class v3d_CEngEmpDepShader : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpDepList insts;
};
class v3d_CEngEmpDepWave : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpDepList sounds;
};
class v3d_CEngEmpDepPosGen : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpDepList poss;
};
class v3d_CEngEmpDepTex : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpDepList insts;  ///< index = texture slot
};
class v3d_CEngEmpDepModel : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpDepList insts;
    v3d_CEngEmpDepList poss;
};
class v3d_CEngEmpDepMode : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpDepList poss;           ///< index = mode slot
    v3d_CEngEmpDepList texModeInsts;   ///< index = texture-mode slot
    v3d_CEngEmpDepList animModeInsts;  ///< index = animation-mode slot
    v3d_CEngEmpDepList sounds;         ///< index = mode slot
};
class v3d_CEngEmpDepPos : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpDepLink posGen;
    v3d_CEngEmpDepLinks parents;
    v3d_CEngEmpDepLinks modes;
    v3d_CEngEmpDepLink model;

    v3d_CEngEmpDepList childPoss;  ///< index = parent slot
    v3d_CEngEmpDepList insts;
    v3d_CEngEmpDepList animInsts;  ///< index = animation-position slot
    v3d_CEngEmpDepList boxes;
    v3d_CEngEmpDepList sounds;
};
class v3d_CEngEmpDepInst : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpDepLink pos;
    v3d_CEngEmpDepLink parent;
    v3d_CEngEmpDepLink model;
    v3d_CEngEmpDepLink shader;
    v3d_CEngEmpDepLinks texs;
    v3d_CEngEmpDepLinks texModes;
    v3d_CEngEmpDepLinks animModes;
    v3d_CEngEmpDepLinks animPoss;

    v3d_CEngEmpDepList children;
};
class v3d_CEngEmpDepBox : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpDepLink pos;
};
class v3d_CEngEmpDepSound : public v3d_CUtilPtrBase {
public:
    v3d_CEngEmpDepLink pos;
    v3d_CEngEmpDepLink wave;
    v3d_CEngEmpDepLinks modes;
};

/// The entry class of a kind.
template <v3d_EngEmpKind K>
using v3d_CEngEmpDepOf = std::tuple_element_t<
    static_cast<std::size_t>(K),
    std::tuple<v3d_CEngEmpDepShader, v3d_CEngEmpDepModel, v3d_CEngEmpDepWave, v3d_CEngEmpDepPosGen, v3d_CEngEmpDepTex,
               v3d_CEngEmpDepMode, v3d_CEngEmpDepPos, v3d_CEngEmpDepInst, v3d_CEngEmpDepBox, v3d_CEngEmpDepSound>>;

class v3d_CEngEmpDep : public v3d_CEngEmpBase {
public:
    v3d_CEngEmpDep() noexcept = default;
    ~v3d_CEngEmpDep() override = default;

    /// The entry of the object, null when the id is outside the table or names no object.
    template <v3d_EngEmpKind K>
    v3d_CEngEmpDepOf<K>* Find(int id) const noexcept {
        const auto& table = TableOf<K>();
        return table.IsValidIdx(id) ? table.GetAt(id) : nullptr;
    }
    bool Has(v3d_EngEmpKind kind, int id) const noexcept;

    v3d_CEngEmpDepShader* GetShader(int id) const noexcept { return Find<v3d_EngEmpKind::Shader>(id); }
    v3d_CEngEmpDepModel* GetModel(int id) const noexcept { return Find<v3d_EngEmpKind::Model>(id); }
    v3d_CEngEmpDepWave* GetWave(int id) const noexcept { return Find<v3d_EngEmpKind::Wave>(id); }
    v3d_CEngEmpDepPosGen* GetPosGen(int id) const noexcept { return Find<v3d_EngEmpKind::PosGen>(id); }
    v3d_CEngEmpDepTex* GetTex(int id) const noexcept { return Find<v3d_EngEmpKind::Tex>(id); }
    v3d_CEngEmpDepMode* GetMode(int id) const noexcept { return Find<v3d_EngEmpKind::Mode>(id); }
    v3d_CEngEmpDepPos* GetPos(int id) const noexcept { return Find<v3d_EngEmpKind::Pos>(id); }
    v3d_CEngEmpDepInst* GetInst(int id) const noexcept { return Find<v3d_EngEmpKind::Inst>(id); }
    v3d_CEngEmpDepBox* GetBox(int id) const noexcept { return Find<v3d_EngEmpKind::Box>(id); }
    v3d_CEngEmpDepSound* GetSound(int id) const noexcept { return Find<v3d_EngEmpKind::Sound>(id); }
    /// False when no child instance has linked to the instance since its entry was made, so that a
    /// walk that visits children need not read the entry; true may still mean an empty list.
    bool MayHaveInstChildren(int id) const noexcept {
        return id >= 0 && id < m_instParents.GetCount() && m_instParents.GetData()[id] != 0;
    }

#define V3D_ENG_EMP_DEP_DECLARE(name, code, R, params, args, kinds) R name params override;
    V3D_ENG_EMP_COMMANDS(V3D_ENG_EMP_DEP_DECLARE, V3D_ENG_EMP_SKIP)
#undef V3D_ENG_EMP_DEP_DECLARE

private:
    template <v3d_EngEmpKind K>
    using Table = v3d_CUtilPtrArrayBase<v3d_CEngEmpDepOf<K>>;

    template <v3d_EngEmpKind K>
    Table<K>& TableOf() noexcept {
        return std::get<static_cast<std::size_t>(K)>(m_tables);
    }
    template <v3d_EngEmpKind K>
    const Table<K>& TableOf() const noexcept {
        return std::get<static_cast<std::size_t>(K)>(m_tables);
    }

    template <v3d_EngEmpCode C, class... A>
    void Handle(const A&... args);

    // Each takes the referring entry's link (or link list) and the referenced kind's list, then the
    // command's arguments.
    template <v3d_EngEmpKind From, v3d_EngEmpKind To>
    void SetRef(v3d_CEngEmpDepLink v3d_CEngEmpDepOf<From>::*slot, v3d_CEngEmpDepList v3d_CEngEmpDepOf<To>::*list,
                int id, int value);
    template <v3d_EngEmpKind From, v3d_EngEmpKind To>
    void SetRefAt(v3d_CEngEmpDepLinks v3d_CEngEmpDepOf<From>::*slots, v3d_CEngEmpDepList v3d_CEngEmpDepOf<To>::*list,
                  int id, int index, int value);
    template <v3d_EngEmpKind From>
    void SetRefCount(v3d_CEngEmpDepLinks v3d_CEngEmpDepOf<From>::*slots, int id, int n);
    /// The link to the referenced object, null for a value of 0 or below or an absent object.
    template <v3d_EngEmpKind To>
    v3d_CEngEmpDepLink MakeLink(int id, int index, int value, v3d_CEngEmpDepList v3d_CEngEmpDepOf<To>::*list);
    void SetInstParentFlag(int id, bool on);

    std::tuple<Table<v3d_EngEmpKind::Shader>, Table<v3d_EngEmpKind::Model>, Table<v3d_EngEmpKind::Wave>,
               Table<v3d_EngEmpKind::PosGen>, Table<v3d_EngEmpKind::Tex>, Table<v3d_EngEmpKind::Mode>,
               Table<v3d_EngEmpKind::Pos>, Table<v3d_EngEmpKind::Inst>, Table<v3d_EngEmpKind::Box>,
               Table<v3d_EngEmpKind::Sound>>
        m_tables;
    /// By instance id, dense: a child has linked to the entry (see `MayHaveInstChildren`).
    v3d_CUtilArray<std::uint8_t> m_instParents;
};
