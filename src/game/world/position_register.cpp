/*
 * Records how each engine position stood when its object registered it, writes only the
 * differences into a save, and rebuilds positions from those differences on a load. Saving walks
 * the initial states and appends to parallel value fields, so the readers must take values in the
 * same order as the records. Loading runs in stages that must keep their order: old handles are
 * dropped, records are read and their handles bound, then each record restores its transformation
 * and enable state and then its parent. The stages meet in the handle map, which stays filled
 * afterwards for objects that look up their position by handle.
 */
#include "game/world/position_register.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/base/singletons.h"
#include "game/world/save_game.h"
#include "util/base/number_text.h"
#include "util/quilm/tree.h"

namespace world {

namespace {

constexpr int kHandleRange = 0x7FFFFFFF;

const v3d_EngTranslQuatf kIdentity{{0, 0, 0}, {0, 0, 0, 1}};

// Compares exactly, without a tolerance, so the smallest move counts as a change. A quaternion and
// its negation count as different although they turn alike, which only costs a saved
// transformation.
bool SameTransf(const v3d_EngTranslQuatf& a, const v3d_EngTranslQuatf& b) {
    return a.t.x == b.t.x && a.t.y == b.t.y && a.t.z == b.t.z && a.q.x == b.q.x && a.q.y == b.q.y && a.q.z == b.q.z &&
           a.q.w == b.q.w;
}

// The order, translation x, y, z and then rotation x, y, z, w, is the saved layout. `TransfAt`
// reads the same order, so the two must change together.
void AppendTransf(v3d_CUtilArray<float>& out, const v3d_EngTranslQuatf& t) {
    for (const float f : {t.t.x, t.t.y, t.t.z, t.q.x, t.q.y, t.q.z, t.q.w}) out.PushBack(f);
}

v3d_EngTranslQuatf TransfAt(const v3d_CUtilArray<float>& values, int at) {
    const float* f = values.GetData() + at;
    return {{f[0], f[1], f[2]}, {f[3], f[4], f[5], f[6]}};
}

/// Takes values of one saved field in order and never past its end.
class Cursor {
public:
    explicit Cursor(const v3d_CUtilQlmField* field) : m_field(field) {}

    // A failed take leaves the cursor where it was and the output untouched.
    bool TakeInt(int& out) {
        if (m_field == nullptr || !m_field->m_Ints.IsValidIdx(m_next)) return false;
        out = m_field->m_Ints.GetData()[m_next++];
        return true;
    }
    // Takes all seven floats or none. With 15 floats, two takes use indices 0 to 6 and 7 to 13; a
    // third fails because one float is left.
    bool TakeTransf(v3d_EngTranslQuatf& out) {
        if (m_field == nullptr || m_field->m_Floats.GetCount() - m_next < 7) return false;
        out = TransfAt(m_field->m_Floats, m_next);
        m_next += 7;
        return true;
    }

private:
    const v3d_CUtilQlmField* m_field;
    int m_next = 0;
};

/// Reads the chunk's optional int field into out and sets has; false when the field is present but holds
/// no int, which makes its record incomplete.
bool OptionalInt(const v3d_CUtilQlmChunk& chunk, const char* name, int& out, bool& has) {
    // An absent field is no error: `has` keeps its false, and the initial value applies later.
    if (chunk.FindField(name) == nullptr) return true;
    has = QlmReadInt(&chunk, name, out);
    return has;
}

}  // namespace

/// One position record of a load.
struct PositionRegister::LoadedPos {
    Identity id;
    int handle = 0;
    v3d_EngTranslQuatf transform;
    bool enable = false;
    int link = 0;
    bool hasTransform = false;
    bool hasEnable = false;
    bool hasLink = false;
};

PositionRegister* PositionRegister::Get() {
    return base::GameSingleton<PositionRegister>::Get();
}

PositionRegister* PositionRegister::Find() noexcept {
    return base::GameSingleton<PositionRegister>::Find();
}

int PositionRegister::HandleOf(const v3d_CEngPos* pos) noexcept {
    if (pos == nullptr) return 0;
    // Maps serials from 1 upwards onto 1 to 2147483647, which keeps 0 free for "no position".
    // Serial 1 gives 1, serial 2147483647 gives itself, and serial 2147483648 wraps round to 1.
    return static_cast<int>((pos->GetSerial() - 1) % kHandleRange) + 1;
}

void PositionRegister::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
}

void PositionRegister::DumpInfo(v3d_FrmLines& lines) {
    lines.PushBack(v3d_CUtilStr(std::string(80, '-')));
    v3d_CUtilArray<const v3d_CEngState*> states;
    for (const auto& node : m_initial) {
        v3d_CEngPos* pos = node.value.position.Get();
        if (pos == nullptr) continue;
        const v3d_CEngState* state = pos->GetState();
        // The linear search gives a state the index at which it was first seen. Positions in
        // states A, B, A therefore print 1, 2, 1.
        int stateNumber = 0;
        while (stateNumber < states.GetCount() && states[stateNumber] != state) ++stateNumber;
        if (stateNumber == states.GetCount()) states.PushBack(state);
        lines.PushBack(v3d_CUtilStr("Pointer: ") + v3d_UtilIntToStr(HandleOf(pos)) +
                       " Posid: " + v3d_UtilIntToStr(pos->GetId()) + "  State: " + v3d_UtilIntToStr(stateNumber + 1) +
                       " ID: " + Identity::ToStr(node.key));
    }
}

void PositionRegister::callObj(V3D_FRM_SLOT_PARAMS(, v3d_CCompObj* param)) {
    static constexpr v3d_FrmCmdRow<PositionRegister, v3d_CCompObj*> kRows[] = {
        {"save",
         [](PositionRegister& self, v3d_FrmCaller, v3d_CCompObj* obj) {
             if (SaveGame* game = AsSaveGame(obj)) self.Save(*game);
         }},
        {"load",
         [](PositionRegister& self, v3d_FrmCaller, v3d_CCompObj* obj) {
             if (SaveGame* game = AsSaveGame(obj)) self.Load(*game);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callObj(info, sender, cmd, param);
}

void PositionRegister::RegisterInitial(v3d_CEngPos* position, Identity id) {
    // The first registration of an id wins, even when its position is gone by now; a new one needs
    // `RemoveInitial` first.
    if (position == nullptr || m_initial.Contains(id)) return;
    OrgPosEntry entry;
    entry.position = position;
    entry.serial = position->GetSerial();
    entry.transform = position->GetTransf();
    entry.enable = position->GetEnable();
    entry.link = position->GetParentAt(0);
    m_initial.Insert(id, std::move(entry));
    // Counted rather than merely noted, because several ids may register the same position.
    ++m_registeredSerials[position->GetSerial()];
}

void PositionRegister::RemoveInitial(Identity id) {
    auto* node = m_initial.Find(id);
    if (node == nullptr) return;
    // Uses the stored serial, since the position may be gone already, and must run before the
    // entry holding that serial is erased. With two ids on one position the count falls from 2 to
    // 1 and the position still counts as registered; the second removal drops it.
    if (auto* count = m_registeredSerials.Find(node->value.serial); count != nullptr && --count->value <= 0)
        m_registeredSerials.EraseNode(count);
    m_initial.EraseNode(node);
}

bool PositionRegister::IsRegistered(const v3d_CEngPos* position) const {
    return position != nullptr && IsRegisteredSerial(position->GetSerial());
}

bool PositionRegister::IsRegisteredSerial(std::int64_t serial) const {
    // A serial is never reused, so a live position with a recorded serial is the recorded position.
    return m_registeredSerials.Contains(serial);
}

v3d_CEngPos* PositionRegister::GetInitial(Identity id) const {
    const OrgPosEntry* entry = m_initial.FindValue(id);
    return entry != nullptr ? entry->position.Get() : nullptr;
}

v3d_CEngPos* PositionRegister::GetPosition(int handle) const {
    const v3d_CUtilEye<v3d_CEngPos>* bound = m_positions.FindValue(handle);
    return bound != nullptr ? bound->Get() : nullptr;
}

void PositionRegister::BindHandle(int handle, Identity id) {
    const OrgPosEntry* entry = m_initial.FindValue(id);
    // Handle 0 is refused because a saved link of 0 means "detached", so it must never resolve to
    // a position.
    if (entry == nullptr || handle == 0) return;
    m_positions.InsertUnique(handle, entry->position);
}

void PositionRegister::Save(SaveGame& game) const {
    v3d_CUtilQlmChunk* chunk = game.GetChunk();
    v3d_CUtilQlmField* list = nullptr;
    for (const auto& node : m_initial) {
        const OrgPosEntry& entry = node.value;
        v3d_CEngPos* pos = entry.position.Get();
        if (pos == nullptr) continue;
        // Made only for the first live position, so a save without any has no "list" and loads as
        // no records.
        if (list == nullptr) list = QlmChunk_GetOrAddField(chunk, "list");
        int flags = 0;
        if (const v3d_EngTranslQuatf now = pos->GetTransf(); !SameTransf(now, entry.transform)) {
            AppendTransf(QlmChunk_GetOrAddField(chunk, "pos")->m_Floats, now);
            flags |= Transform;
        }
        if (const bool enable = pos->GetEnable(); enable != entry.enable) {
            QlmChunk_GetOrAddField(chunk, "enable")->m_Ints.PushBack(enable ? 1 : 0);
            flags |= Enable;
        }
        v3d_CEngPos* parent = pos->GetParentAt(0);
        // If the initial parent is gone, its link reads null, so a position without a parent now
        // counts as unchanged.
        const bool keepsParent = parent == entry.link.Get();
        // A parent that is no registered position is not saved; a position detached from a parent that
        // still exists is, as link 0, or it would load attached again.
        if (!keepsParent && (parent == nullptr || IsRegistered(parent))) {
            QlmChunk_GetOrAddField(chunk, "link")->m_Ints.PushBack(HandleOf(parent));
            flags |= Parent;
        }
        // Written last because the flags are known only now. A position that was moved and
        // disabled gets 2 + 8 = 10, having added seven floats to "pos" and one int to "enable".
        for (const int value : {game.WriteId(node.key), HandleOf(pos), flags}) list->m_Ints.PushBack(value);
    }
}

void PositionRegister::Load(SaveGame& game) {
    // Handles have meaning only within one save, and `BindHandle` keeps an existing binding, so
    // leftovers from an earlier load would win over the new ones.
    m_positions.RemoveAll();
    v3d_CUtilArray<LoadedPos> records;
    if (game.GetChunk()->FindField("positions") != nullptr) {
        ReadOldForm(game, records);
    } else {
        ReadList(game, records);
    }
    // A parent that would close a cycle may be freed by a later record; such parents are tried once more.
    v3d_CUtilArray<int> again;
    for (int i = 0; i < records.GetCount(); ++i) {
        RestoreState(records[i]);
        if (!RestoreParent(records[i])) again.PushBack(i);
    }
    // Example: A starts under B, and the save has A detached and B under A. If B's record comes
    // first, A still depends on B and the attempt fails; A's record then detaches A, and this
    // second try succeeds. A parent that still fails here is left unset.
    for (const int i : again) RestoreParent(records[i]);
}

void PositionRegister::ReadList(const SaveGame& game, v3d_CUtilArray<LoadedPos>& records) {
    const v3d_CUtilQlmChunk& chunk = *game.GetChunk();
    const v3d_CUtilQlmField* list = chunk.FindField("list");
    if (list == nullptr) return;
    Cursor pos(chunk.FindField("pos"));
    Cursor enable(chunk.FindField("enable"));
    Cursor link(chunk.FindField("link"));
    const int* values = list->m_Ints.GetData();
    // An incomplete group at the end is ignored: seven ints give two records.
    for (int at = 0; at + 3 <= list->m_Ints.GetCount(); at += 3) {
        LoadedPos record;
        record.id = game.LoadId(values[at]);
        record.handle = values[at + 1];
        const int flags = values[at + 2];
        bool complete = true;
        // The values are taken in the order "pos", "enable", "link", and the first one missing
        // stops the record. Such a record is neither bound nor restored.
        if ((flags & Transform) != 0) complete = record.hasTransform = pos.TakeTransf(record.transform);
        int value = 0;
        if ((flags & Enable) != 0 && complete) {
            complete = record.hasEnable = enable.TakeInt(value);
            record.enable = value != 0;
        }
        if ((flags & Parent) != 0 && complete) complete = record.hasLink = link.TakeInt(record.link);
        if (!complete) continue;
        BindHandle(record.handle, record.id);
        records.PushBack(record);
    }
}

void PositionRegister::ReadOldForm(const SaveGame& game, v3d_CUtilArray<LoadedPos>& records) {
    const v3d_CUtilQlmField* positions = game.GetChunk()->FindField("positions");
    for (const v3d_CUtilQlmChunkPtr& chunk : positions->m_Chunks) {
        if (!chunk) continue;
        LoadedPos record;
        int id = 0;
        // Both ints are required here. For the other fields, their presence does the work of the
        // flags in the newer form.
        if (!QlmReadInt(chunk.Get(), "id", id) || !QlmReadInt(chunk.Get(), "ptr", record.handle)) continue;
        record.id = game.LoadId(id);
        bool complete = true;
        if (const v3d_CUtilQlmField* posrot = chunk->FindField("posrot"))
            complete = record.hasTransform = Cursor(posrot).TakeTransf(record.transform);
        int enable = 0;
        complete = complete && OptionalInt(*chunk, "enable", enable, record.hasEnable);
        record.enable = enable != 0;
        complete = complete && OptionalInt(*chunk, "link", record.link, record.hasLink);
        if (!complete) continue;
        BindHandle(record.handle, record.id);
        records.PushBack(record);
    }
}

void PositionRegister::RestoreState(const LoadedPos& record) {
    v3d_CEngPos* pos = GetPosition(record.handle);
    if (pos == nullptr) return;
    // The id can lack an initial state when an earlier record bound the same handle under another
    // id; the position then starts from identity and enabled.
    const OrgPosEntry* initial = m_initial.FindValue(record.id);
    v3d_EngTranslQuatf transform = initial != nullptr ? initial->transform : kIdentity;
    bool enable = initial != nullptr ? initial->enable : true;
    // Saved values replace the initial ones singly. A record with only an enable change still puts
    // the transformation back to its initial value, undoing moves made since.
    if (record.hasTransform) transform = record.transform;
    if (record.hasEnable) enable = record.enable;
    pos->SetTransf(transform);
    pos->IncJumpCount();
    pos->SetEnable(enable);
}

// True means that no second try is needed, not that a parent was set.
bool PositionRegister::RestoreParent(const LoadedPos& record) {
    v3d_CEngPos* pos = GetPosition(record.handle);
    if (pos == nullptr) return true;
    if (record.hasLink && record.link == 0) {
        pos->SetParentCount(0);
        return true;
    }
    const OrgPosEntry* initial = m_initial.FindValue(record.id);
    v3d_CEngPos* parent =
        record.hasLink ? GetPosition(record.link) : (initial != nullptr ? initial->link.Get() : nullptr);
    if (parent == nullptr) {
        // Without a saved link the initial parent applies; if there was none or it is gone, a
        // parent gained since is removed. A saved link that resolves to nothing leaves the present
        // parent alone.
        if (!record.hasLink && pos->GetParentAt(0) != nullptr) pos->SetParentCount(0);
        return true;
    }
    // Either would throw: a damaged save must not stop the load.
    if (parent->GetState() != pos->GetState()) return true;
    // The only case worth repeating, as a later record may still move the parent out from under
    // this position.
    if (parent->DependsOn(pos)) return false;
    pos->SetParentAt(0, parent);
    return true;
}

}  // namespace world
