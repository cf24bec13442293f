/*
 * Feeds one sound driver from an image's pipeline through a stage that Connect builds. The
 * constructor puts the port on the host's list and connects at once; a later Connect swaps the
 * stage, and Update and StopAll go to the current one.
 */
#include "eng/view/sound_port_imp.h"

#include "eng/interf/enum_job.h"

void v3d_CEngImpSoundPort::Sounds::EnumerateSounds(v3d_CEngEnumJob& job, std::uint32_t kindMask) {
    if (query) return query->EnumSounds(job, static_cast<int>(kindMask));
    if (!store) return;
    const auto sounds = store->GetSounds();
    // The index is the sound id; empty slots are skipped, and kindMask has no effect on this path.
    for (std::size_t id = 0; id < sounds.size(); ++id)
        if (sounds[id]) job.ProcessInst(static_cast<int>(id));
}

v3d_CEngImpSoundPort::v3d_CEngImpSoundPort(v3d_CEngViewHost& host, v3d_CDrvSoundEng* driver, int excludeMask)
    : m_image(&host.GetHostImage()), m_host(host), m_node(this), m_driver(driver), m_excludeMask(excludeMask) {
    // Checked before the node is listed, so a throw leaves the host's list untouched.
    if (!m_driver) v3d_UtilMsgThrow(kNoSoundEng);
    host.GetSoundPortList().Append(&m_node);
    Connect();
}

// The stage goes first: it ends its voices on the driver and reads the stages it borrows.
v3d_CEngImpSoundPort::~v3d_CEngImpSoundPort() {
    m_stage.Reset();
    m_node.Unlink();
}

void v3d_CEngImpSoundPort::Connect() {
    const v3d_CEngSceneStages& stages = m_host.GetHostStages();
    if (!stages.HasScene()) return;
    const v3d_CUtilPtr<v3d_CEngEmpSoundPort> stage(new v3d_CEngEmpSoundPort(
        m_driver.Get(), stages.store.Get(), stages.sim.Get(), stages.waveDefs.Get(), &m_sounds, m_excludeMask));
    // The old stage reads the stages it was made with until it is gone.
    m_stage = stage;
    m_stages = stages;
    // The new stage already points at m_sounds, so both members are filled before the replay
    // starts.
    m_sounds.query = stages.query;
    m_sounds.store = stages.store;
    stages.store->Replay(*m_stage);
    if (stages.distrib) stages.distrib->AddTarget(m_stage.Get());
}

void v3d_CEngImpSoundPort::Update(const v3d_EngTranslQuatf& listener, int /*flags*/) {
    v3d_CUtilMemStack* stack = m_image->GetMemStack();
    if (m_stage && stack != nullptr) m_stage->Update(*stack, listener);
}

void v3d_CEngImpSoundPort::StopAll() {
    if (m_stage) m_stage->StopAll();
}
