// Serializable components for the state tests, the module that re-creates them, and the fixture
// pieces every state test needs: a dispatcher with that module, and builders of expected bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string_view>
#include <vector>

#include "comp/core/comp_table.h"
#include "comp/state/ser_helpers.h"
#include "comp/test_module.h"
#include "comp/util/factory_disp.h"
#include "util/base/eye.h"

namespace {

enum class SerKind { Idle = 0, Busy = 7 };

/// A node of a test graph: plain values, a chunk, an owned child (strong), a peer it only names
/// (weak, may form cycles) and a reference to an object both sides know.
class SerNode : public v3d_CCompSerObj, public v3d_CUtilEyeBase {
public:
    SerNode() { Live().insert(this); }
    ~SerNode() override { Live().erase(this); }

    void SetCompType(const v3d_CUtilStr& typeName, const v3d_CUtilStr& typeVersion) override {
        m_type = typeName;
        m_version = typeVersion;
    }
    void GetCompType(v3d_CUtilStr& typeName, v3d_CUtilStr& typeVersion) const override {
        typeName = m_type;
        typeVersion = m_version;
    }
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        v3d_CompSer(ctx, info, m_name, m_int, m_float, m_flag, m_kind, m_chunk, m_values, m_tags);
        v3d_CompSerObj(ctx, info, m_child, true);
        SerPeer(ctx, info);
        v3d_CompSerObjRef(ctx, info, m_known);
    }

    /// Damaged input can make nodes own each other (as children or as the known object); tests break
    /// such rings before they end.
    static std::set<SerNode*>& Live() {
        static std::set<SerNode*> live;
        return live;
    }
    static void DropAllRefs() {
        const std::set<SerNode*> live = Live();
        for (SerNode* n : live) {
            if (Live().count(n) != 0) n->m_child = nullptr;
            if (Live().count(n) != 0) n->m_known = nullptr;
        }
    }

    v3d_CUtilStr m_type = "sertest.node";
    v3d_CUtilStr m_version = v3d_CompBuildKey;
    v3d_CUtilStr m_name;
    int m_int = 0;
    float m_float = 0;
    bool m_flag = false;
    SerKind m_kind = SerKind::Idle;
    v3d_CUtilQlmChunkPtr m_chunk;
    v3d_CUtilArray<int> m_values;
    v3d_CUtilSet<v3d_CUtilStr> m_tags;
    v3d_CUtilPtr<SerNode> m_child;
    v3d_CUtilEye<SerNode> m_peer;
    v3d_CUtilPtr<v3d_CCompObj> m_known;

private:
    void SerPeer(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
        if (ctx.IsWriting()) {
            v3d_CompSerWriteObj(ctx, info, m_peer.Get(), false);
        } else {
            m_peer = v3d_CompObjCast<SerNode>(nullptr, info, v3d_CompSerReadObj(ctx, info).Get());
        }
    }
};

/// Holds one child strongly and nothing else, for nesting tests.
class SerChain : public v3d_CCompSerObj {
public:
    void GetCompType(v3d_CUtilStr& typeName, v3d_CUtilStr& typeVersion) const override {
        typeName = "sertest.chain";
        typeVersion = v3d_CompBuildKey;
    }
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override {
        v3d_CompSerObj(ctx, info, m_child, true);
    }
    v3d_CUtilPtr<SerChain> m_child;
};

/// What both sides know before a store or load.
class SerKnown : public v3d_CCompObj {};

inline constexpr v3d_CompTableEntry kSerComponents[] = {
    v3d_CompEntry<SerNode>("node"),
    v3d_CompEntry<SerChain>("chain"),
    v3d_CompEntry<TestPlain>("plain"),
};

inline v3d_CCompModuleEntry* SerModuleEntry(const char* buildTag) {
    static v3d_CCompTableModule module("sertest", kSerComponents);
    return module.Admit(buildTag);
}

inline v3d_CUtilPtr<v3d_CCompFactoryDisp> MakeSerDispatcher() {
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
    disp->Admit(nullptr, "", "sertest", SerModuleEntry, nullptr);
    return disp;
}

/// Expected bytes, written the way a reader of the format would spell them out.
class Bytes {
public:
    Bytes& U8(std::uint8_t b) {
        m_bytes.push_back(b);
        return *this;
    }
    Bytes& U32(std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) U8(static_cast<std::uint8_t>(v >> shift));
        return *this;
    }
    /// The text's bytes and a zero byte.
    Bytes& Z(std::string_view text) {
        for (const char c : text) U8(static_cast<std::uint8_t>(c));
        return U8(0);
    }
    /// A string element: the first occurrence carries the text.
    Bytes& NewStr(std::uint32_t id, std::string_view text) { return U8(0xC0).U32(id).Z(text); }
    Bytes& OldStr(std::uint32_t id) { return U8(0xC0).U32(id); }
    Bytes& Append(const Bytes& other) {
        m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
        return *this;
    }
    const std::vector<std::uint8_t>& Get() const noexcept { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

}  // namespace
