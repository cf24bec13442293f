/// The sound port (eng/interf/sound_port.h): makes the sounds of a client image audible on one sound
/// driver through a sound-port stage (eng/emp/sound_port_stage.h) on the image's last fan-out.
///
/// Each time the stages that answer for the image change, `Connect` makes a new stage, replays the
/// image's store into it (so it knows every sound that plays already) and adds it to the fan-out;
/// the previous stage goes with its last reference, ending its voices. While the image has no scene a
/// stage made before stays, and without one `Update` and `StopAll` do nothing. The stage finds the
/// sounds near the listener through the image's scene query object; where the pipeline has none it
/// considers every sound of the store and judges the range itself.
///
/// Ownership: the port holds its image, its driver and its stage (counted); the image lists it
/// through the embedded node. Construction without a driver throws "SoundPort has no sound eng."
/// (`kNoSoundEng`) and makes no port. Main thread only.
#pragma once

#include "eng/emp/sound_port_stage.h"
#include "eng/interf/client_image.h"
#include "eng/interf/sound_eng.h"
#include "eng/interf/sound_port.h"
#include "eng/view/scene_stages.h"
#include "util/base/msg.h"
#include "util/cont/dlist.h"

class v3d_CEngImpSoundPort final : public v3d_CEngSoundPort {
public:
    static constexpr v3d_UtilMsgDef kNoSoundEng{"eng/user_imp/eng_port_imp.soundport_no_eng",
                                                "SoundPort has no sound eng."};

    v3d_CEngImpSoundPort(v3d_CEngViewHost& host, v3d_CDrvSoundEng* driver, int excludeMask);
    ~v3d_CEngImpSoundPort() override;

    void Update(const v3d_EngTranslQuatf& listener, int flags) override;
    void StopAll() override;

    /// A new stage for the stages that answer for the image now; nothing without a scene.
    void Connect();
    bool HasStage() const noexcept { return static_cast<bool>(m_stage); }

private:
    /// Finds the sounds through the scene query object, or every sound of the store without one.
    class Sounds final : public v3d_CEngEmpSoundSpace {
    public:
        void EnumerateSounds(v3d_CEngEnumJob& job, std::uint32_t kindMask) override;
        v3d_CUtilPtr<v3d_CEngEmpAccess> query;
        v3d_CUtilPtr<v3d_CEngEmpStore> store;
    };

    v3d_CUtilPtr<v3d_CEngClientImage> m_image;
    v3d_CEngViewHost& m_host;
    v3d_CUtilDListNode m_node;
    v3d_CUtilPtr<v3d_CDrvSoundEng> m_driver;
    int m_excludeMask;
    Sounds m_sounds;
    v3d_CEngSceneStages m_stages;
    v3d_CUtilPtr<v3d_CEngEmpSoundPort> m_stage;
};
