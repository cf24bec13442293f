// The whole content of a store as text lines, one per object and one for the clocks, so that tests
// can compare two stores and see the first difference.
//
// Floats print with 9 digits and doubles with 17, so equal lines mean equal values. `Replayed` leaves
// out what a replay does not carry over, by the store's contract: position and mode jump counts, mode
// change counts and shader notice counts. `Streamed` leaves out the local clock too, which no stream
// carries, and with it the time of the modes that run on it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "eng/emp/store.h"

namespace {

enum class DumpAs { Exact, Replayed, Streamed };

// Builds one line at a time in m_line: Begin starts it, each Add appends " key=text" and End
// stores it. An Add outside such a pair would be lost at the next Begin.
class StoreDumper {
public:
    // Streamed also sets m_asReplayed, so it leaves out all that Replayed does. A new DumpAs value
    // would count as replayed unless this is changed.
    explicit StoreDumper(DumpAs as) : m_asReplayed(as != DumpAs::Exact), m_streamed(as == DumpAs::Streamed) {}

    // Clears the lines first, so a dumper can be used again. Kinds come in a fixed order and ids
    // ascend within each, so equal stores give equal lists.
    std::vector<std::string> Dump(const v3d_CEngEmpStore& s) {
        m_lines.clear();
        Begin("Clocks");
        Add("base", s.GetResBase());
        Add("sim", s.GetSimTime());
        if (!m_streamed) Add("local", s.GetLocalTime());
        End();
        Each(s.GetShaders(), "Shader", [&](const auto& r) { Res(r); });
        Each(s.GetModels(), "Model", [&](const auto& r) { Res(r); });
        Each(s.GetWaves(), "Wave", [&](const auto& r) { Res(r); });
        Each(s.GetTexs(), "Tex", [&](const v3d_CEngEmpStoreTex& r) {
            Res(r);
            Add("stop", r.stopPos);
            Add("start", r.start);
        });
        Each(s.GetModes(), "Mode", [&](const v3d_CEngEmpStoreMode& r) {
            Named(r);
            const EngEmp_ModeState& m = r.mode;
            if (!m_streamed || !EngEmp_ModeState_IsLocal(m)) Add("time", m.time);
            Add("bits", m.bits);
            Add("phase", m.phase);
            Add("enable", m.enable);
            Add("vel", m.velocity);
            Add("target", m.target);
            if (!m_asReplayed) {
                Add("changes", m.changeCount);
                Add("jumps", m.jumpCount);
            }
        });
        Each(s.GetPosGens(), "PosGen", [&](const auto& r) { Named(r); });
        Each(s.GetPositions(), "Pos", [&](const v3d_CEngEmpStorePos& r) {
            // Printed in all three forms, unlike the jump count below, so a replayed store must
            // match in it.
            Add("incarn", r.incarn);
            Named(r);
            Add("enable", r.enable);
            Add("transf", r.transf);
            Add("posGen", r.posGenId);
            if (!m_asReplayed) Add("jumps", r.jumpCount);
            Add("parents", r.parentIds);
            Add("modes", r.modeIds);
            Add("switches", r.switches);
            Add("model", r.modelId);
            Add("phys", r.phys);
            Add("physA", r.physA);
            Add("physB", r.physB);
        });
        Each(s.GetInsts(), "Inst", [&](const v3d_CEngEmpStoreInst& r) {
            Named(r);
            Add("kind", r.kindBits);
            Add("ilk", r.ilkInt);
            Add("ilkStr", r.ilkStr);
            Add("group", r.group);
            // The bytes go in as decimal numbers, each closed by a dot, so that 1, 23 ("1.23.")
            // and 12, 3 ("12.3.") stay apart.
            std::string bytes;
            for (std::uint8_t b : r.params.bytes) bytes += std::to_string(b) + ".";
            Add("params", bytes);
            Add("pos", r.posId);
            Add("parent", r.parentId);
            Add("prop", r.propBits);
            Add("model", r.modelId);
            Add("shader", r.shaderId);
            Add("texs", r.texIds);
            Add("texModes", r.texModeIds);
            Add("animModes", r.animModeIds);
            Add("animPos", r.animPosIds);
            if (!m_asReplayed) Add("notices", r.shaderNotices);
        });
        Each(s.GetBoxes(), "Box", [&](const v3d_CEngEmpStoreBox& r) {
            Named(r);
            Add("ilk", r.ilkInt);
            Add("ilkStr", r.ilkStr);
            Add("pos", r.posId);
            Add("center", r.center);
            Add("half", r.halfExtents);
        });
        Each(s.GetSounds(), "Sound", [&](const v3d_CEngEmpStoreSound& r) {
            Named(r);
            Add("pos", r.posId);
            Add("wave", r.waveId);
            Add("modes", r.modeIds);
            Add("range", r.range);
            Add("size", r.size);
            Add("volume", r.volume);
            Add("prop", r.propBits);
            Add("group", r.group);
            Add("effect", r.effect);
            Add("start", r.start);
            Add("end", r.end);
        });
        return m_lines;
    }

private:
    // Skips empty slots but keeps the slot index in the line. With slots 1 and 3 filled the lines
    // are "Pos 1" and "Pos 3", so a missing object does not rename the others.
    template <class Slots, class F>
    void Each(Slots slots, const char* kind, F dump) {
        for (std::size_t id = 0; id < slots.size(); ++id) {
            if (!slots[id]) continue;
            Begin(kind + std::string(" ") + std::to_string(id));
            dump(*slots[id]);
            End();
        }
    }
    template <class R>
    void Named(const R& r) {
        Add("context", r.context);
        Add("name", r.name);
    }
    // Tells only whether there is an object. Its address would differ between two stores of the
    // same content; on the other hand, two different objects look alike here.
    template <class R>
    void Res(const R& r) {
        Named(r);
        Add("object", r.object ? "obj" : "null");
    }

    void Begin(const std::string& head) { m_line = head; }
    void End() { m_lines.push_back(m_line); }
    void Add(const char* key, const std::string& text) { m_line += std::string(" ") + key + "=" + text; }
    // Without this overload a text literal would go to the bool one, because a pointer converts to
    // bool before any class conversion is tried, and "obj" and "null" would both print as 1.
    void Add(const char* key, const char* text) { Add(key, std::string(text)); }
    void Add(const char* key, const v3d_CUtilStr& text) { Add(key, "\"" + std::string(text.View()) + "\""); }
    void Add(const char* key, int v) { Add(key, std::to_string(v)); }
    void Add(const char* key, bool v) { Add(key, std::string(v ? "1" : "0")); }
    // 0.1f prints as 0.100000001. Minus zero prints as "-0", so it shows as a difference from 0
    // although the two compare equal.
    void Add(const char* key, float v) { Add(key, Num("%.9g", v)); }
    void Add(const char* key, double v) { Add(key, Num("%.17g", v)); }
    void Add(const char* key, const v3d_EngVec3f& v) {
        Add(key, Num("%.9g", v.x) + "," + Num("%.9g", v.y) + "," + Num("%.9g", v.z));
    }
    // Translation, a bar, then the quaternion with w last: no shift and no turn reads
    // "0,0,0|0,0,0,1".
    void Add(const char* key, const v3d_EngTranslQuatf& t) {
        Add(key, Num("%.9g", t.t.x) + "," + Num("%.9g", t.t.y) + "," + Num("%.9g", t.t.z) + "|" + Num("%.9g", t.q.x) +
                     "," + Num("%.9g", t.q.y) + "," + Num("%.9g", t.q.z) + "," + Num("%.9g", t.q.w));
    }
    // Order and length count: 3 and 7 give "[3;7;]", an empty array gives "[]", and zeros at the
    // end still show.
    void Add(const char* key, const v3d_CUtilArray<int>& a) {
        std::string text = "[";
        for (int v : a) text += std::to_string(v) + ";";
        Add(key, text + "]");
    }
    // The longest result is that of %.17g, such as "-1.7976931348623157e+308" with 24 characters,
    // so 40 is enough. A longer format would be cut off without notice.
    static std::string Num(const char* format, double v) {
        char text[40];
        std::snprintf(text, sizeof text, format, v);
        return text;
    }

    bool m_asReplayed;
    bool m_streamed;
    std::string m_line;
    std::vector<std::string> m_lines;
};

// The dumper is a temporary, so it matters that Dump returns its lines by value and not as a
// reference to its member.
inline std::vector<std::string> DumpStore(const v3d_CEngEmpStore& store, DumpAs as = DumpAs::Exact) {
    return StoreDumper(as).Dump(store);
}

}  // namespace
