/// The sound registry: places every audible sound of the scene in its fractal tree, as the cube of its
/// range around its position (the range scaled by the squared length of the position's quaternion),
/// with all kind bits set.
///
/// A sound stays out of the tree while its range is 0 or less, it has no position, its position has no
/// world transform with a non-zero quaternion, or its end time has come. Sounds with a finite end are
/// queued by end time and taken out eagerly at the first `AdvanceSimTime` that reaches it; endless
/// sounds stay while playing. Lazy placement and ownership as for every registry (space_registry.h).
#pragma once

#include "eng/space/space_registry.h"
#include "util/cont/tree.h"

class v3d_CEngEmpSpaceSound : public v3d_CEngSpaceRegistry {
public:
    explicit v3d_CEngEmpSpaceSound(v3d_CEngSpaceSource& source) noexcept : v3d_CEngSpaceRegistry(source) {}
    ~v3d_CEngEmpSpaceSound() override;

    void Reset() override;
    void AdvanceSimTime(float dt) override;
    void CreateSound(int id, const v3d_CUtilStr& context, const v3d_CUtilStr& name) override;
    void DestroySound(int id) override;
    void SetSoundPos(int id, int posId) override;
    void SetSoundWave(int id, int waveId) override;
    void SetSoundProperty(int id, int bits) override;
    void SetSoundGroup(int id, int group) override;
    void SetSoundEffect(int id, const v3d_CUtilStr& effect) override;
    void SetSoundModeCount(int id, int n) override;
    void SetSoundModeAt(int id, int index, int modeId) override;
    void SetSoundRangeSizeVolume(int id, float range, float size, float volume) override;
    void PlaySound(int id, float elapsed, float remaining) override;
    void StopSound(int id) override;

    /// Sounds waiting for their end time.
    int GetQueuedCount() const noexcept { return m_endQueue.GetCount(); }

private:
    struct Sound;

    void Place(v3d_CEngSpaceRecord& record) override;
    void Enqueue(Sound& sound, double endTime);

    v3d_CUtilTree m_endQueue;
};
