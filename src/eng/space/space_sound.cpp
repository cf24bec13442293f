/*
 * Keeps sounds in the tree while they can be heard. Setters, play and stop mark a sound pending;
 * Place then reads the source, observes the position, inserts the tree entry and, for a finite
 * end, queues the sound through Enqueue. AdvanceSimTime works from the front of that queue. The
 * queue's nodes lie inside the records, so the queue must be emptied before the records go.
 */
#include "eng/space/space_sound.h"

#include "eng/interf/emp_values.h"
#include "util/cont/key_tree.h"

struct v3d_CEngEmpSpaceSound::Sound final : v3d_CEngSpaceRecord {
    Sound(v3d_CEngEmpSpaceSound& registry, int id)
        : v3d_CEngSpaceRecord(id), posNotice(registry, &v3d_CEngSpaceRegistry::MarkPending, id) {}

    void DetachNotices() override { posNotice.Detach(); }

    struct QueueNode : v3d_CUtilTreeNode {
        double endTime = 0;
        Sound* sound = nullptr;
    };

    v3d_CEngSpaceNotice<v3d_CEngSpaceRegistry> posNotice;
    QueueNode queued;
};

v3d_CEngEmpSpaceSound::~v3d_CEngEmpSpaceSound() {
    // The records, members of the base, outlive this tree: leave them unqueued first.
    m_endQueue.Reset();
}

void v3d_CEngEmpSpaceSound::Reset() {
    m_endQueue.Reset();
    v3d_CEngSpaceRegistry::Reset();
}

void v3d_CEngEmpSpaceSound::AdvanceSimTime(float) {
    const double now = m_source.GetSimTime();
    // The queue is sorted by end time, so the first sound still running ends the loop. With ends
    // 2, 5 and 9 at time 5, the sounds ending at 2 and 5 leave and 9 stays.
    while (!m_endQueue.IsEmpty()) {
        auto* first = static_cast<Sound::QueueNode*>(m_endQueue.GetFirst());
        if (first->endTime > now) break;
        m_endQueue.Remove(first);
        Unplace(*first->sound);
    }
}

void v3d_CEngEmpSpaceSound::CreateSound(int id, const v3d_CUtilStr&, const v3d_CUtilStr&) {
    AddRecord(new Sound(*this, id));
}

void v3d_CEngEmpSpaceSound::DestroySound(int id) {
    ReleaseRecord(id);
}
// The new value is not kept here, nor in the setters below: Place reads the current one from the
// source.
void v3d_CEngEmpSpaceSound::SetSoundPos(int id, int) {
    MarkPending(id);
}
void v3d_CEngEmpSpaceSound::SetSoundWave(int id, int) {
    MarkPending(id);
}
void v3d_CEngEmpSpaceSound::SetSoundProperty(int id, int) {
    MarkPending(id);
}
void v3d_CEngEmpSpaceSound::SetSoundGroup(int id, int) {
    MarkPending(id);
}
void v3d_CEngEmpSpaceSound::SetSoundEffect(int id, const v3d_CUtilStr&) {
    MarkPending(id);
}
void v3d_CEngEmpSpaceSound::SetSoundModeCount(int id, int) {
    MarkPending(id);
}
void v3d_CEngEmpSpaceSound::SetSoundModeAt(int id, int, int) {
    MarkPending(id);
}
void v3d_CEngEmpSpaceSound::SetSoundRangeSizeVolume(int id, float, float, float) {
    MarkPending(id);
}
void v3d_CEngEmpSpaceSound::PlaySound(int id, float, float) {
    MarkPending(id);
}
void v3d_CEngEmpSpaceSound::StopSound(int id) {
    MarkPending(id);
}

void v3d_CEngEmpSpaceSound::Place(v3d_CEngSpaceRecord& record) {
    auto& sound = static_cast<Sound&>(record);
    Unplace(sound);
    // With entry, notice and queue node all released, each early return below leaves the sound
    // wholly unplaced.
    sound.queued.Unlink();
    v3d_CEngSpaceSoundData data;
    if (!m_source.GetSound(sound.GetId(), data)) return;
    // The negated comparison also turns away a NaN range. An end equal to the current time counts
    // as over, as in AdvanceSimTime.
    if (m_source.GetSimTime() >= data.endTime || !(data.range > 0) || data.posId == 0) return;
    // Observing comes before the transform test, so a sound whose position has no usable transform
    // yet is queued again once that changes.
    if (data.posId > 0) m_source.AddPosNotify(data.posId, sound.posNotice);
    const v3d_EngTranslQuatf world = m_source.GetPosTotalTransf(data.posId);
    if (world.q.IsZero()) return;
    if (data.endTime != v3d_EngEmpNoTime) Enqueue(sound, data.endTime);
    // Range 10 with a quaternion of length 2 gives r = 10 * 4 = 40, a cube 80 wide.
    const float r = data.range * world.q.GetSquaredLength();
    m_tree.Insert(sound.GetEntry(), sound.GetId(), world.t, v3d_EngQuatf::Identity(), {r, r, r}, 0xFFFFFFFFu);
}

void v3d_CEngEmpSpaceSound::Enqueue(Sound& sound, double endTime) {
    sound.queued.endTime = endTime;
    sound.queued.sound = &sound;
    // The upper bound puts a sound behind those with the same end: a new 5 among 3, 5, 5, 8 goes
    // before the 8.
    auto* next = v3d_UtilTreeUpperBound<Sound::QueueNode>(m_endQueue, endTime,
                                                          [](const Sound::QueueNode& node) { return node.endTime; });
    m_endQueue.InsertBefore(next, &sound.queued);
}
