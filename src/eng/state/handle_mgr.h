/// The handle managers of an engine state: one per kind, each with its own id space, handing out ids
/// from 1 (0 means none), the most recently freed first.
///
/// A scene-object manager (modes, positions, instances, boxes, sounds) also finds the live handle of
/// an id; the table holds no references, so a handle lives only as long as somebody holds it, and it
/// leaves the table when it dies. A resource manager (textures, shaders, models, waves, position
/// generators) finds the handle of a name instead; names compare byte for byte, and a handle made
/// without a name is never entered. The state owns the managers and outlives every handle. Nothing
/// here fails. Single-threaded.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "util/base/str.h"
#include "util/cont/handle_pool.h"

template <class H>
class v3d_CEngImpObjMgr {
public:
    int AllocId() { return m_pool.Alloc(); }
    /// Enters a live handle under its id, growing the table as needed.
    void Enter(int id, H* handle) {
        if (static_cast<std::size_t>(id) >= m_table.size())
            m_table.resize(std::max(2 * m_table.size(), static_cast<std::size_t>(id) + 1), nullptr);
        m_table[static_cast<std::size_t>(id)] = handle;
    }
    /// Clears the entry and frees the id.
    void Leave(int id) {
        if (id > 0 && static_cast<std::size_t>(id) < m_table.size()) m_table[static_cast<std::size_t>(id)] = nullptr;
        m_pool.Free(id);
    }
    /// Null for a negative id, one beyond the table or a free entry.
    H* Find(int id) const {
        return id > 0 && static_cast<std::size_t>(id) < m_table.size() ? m_table[static_cast<std::size_t>(id)]
                                                                       : nullptr;
    }
    /// The position manager's creation serial: every position gets a new one.
    int NextIncarn() { return m_incarn++; }

private:
    v3d_CUtilHandlePool m_pool;
    std::vector<H*> m_table;
    int m_incarn = 0;
};

template <class H>
class v3d_CEngImpResMgr {
public:
    int AllocId() { return m_pool.Alloc(); }
    void FreeId(int id) { m_pool.Free(id); }
    H* Find(const v3d_CUtilStr& name) const {
        const auto found = m_byName.find(name.View());
        return found != m_byName.end() ? found->second : nullptr;
    }
    void Link(const v3d_CUtilStr& name, H* handle) { m_byName[std::string(name.View())] = handle; }
    /// Only when the name still leads to that handle.
    void Unlink(const v3d_CUtilStr& name, const H* handle) {
        const auto found = m_byName.find(name.View());
        if (found != m_byName.end() && found->second == handle) m_byName.erase(found);
    }

private:
    v3d_CUtilHandlePool m_pool;
    std::map<std::string, H*, std::less<>> m_byName;
};
