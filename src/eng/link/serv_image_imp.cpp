/*
 * Shows one engine state to a client image, in a way fixed at construction. A direct image passes
 * the state pointer to the joined client's image. Any other image builds a pipeline in `SetState`:
 * on `Send` the delta puts its commands into one distributor, which feeds both the copy of what
 * was sent and the sender that fills the command buffer. `Disconnect` takes the pipeline apart,
 * and without one `Send` does nothing.
 */
#include "eng/link/serv_image_imp.h"

#include "eng/link/client_image_imp.h"
#include "eng/link/client_link_imp.h"
#include "eng/link/serv_link_imp.h"
#include "eng/link/state_stages.h"

v3d_CEngImpServImage::v3d_CEngImpServImage(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                           v3d_CUtilMemStack* memStack, v3d_CEngImpServLink* link, int id, bool direct)
    : m_state(this, &v3d_CEngImpServImage::Disconnect),
      m_handler(handler),
      m_info(info),
      m_memStack(memStack),
      m_link(link),
      m_id(id),
      m_direct(direct) {}

// Members go in reverse order: the delta first, before the copies and stages it reads.
v3d_CEngImpServImage::~v3d_CEngImpServImage() = default;

void v3d_CEngImpServImage::SetState(v3d_CEngState* state) {
    // Setting the state already shown must change nothing: a rebuild would start from an empty
    // sent copy and lose track of what the client has.
    if (m_attached && state == m_state.Get()) return;
    Disconnect();
    auto* imp = dynamic_cast<v3d_CEngImpState*>(state);
    // Null and a state of another class both end here, with the old state already detached.
    if (imp == nullptr) return;
    m_state = state;
    m_attached = true;
    if (!m_link) return;
    if (m_direct) {
        AttachToClient(state);
    } else {
        BuildSending(*imp);
    }
}

void v3d_CEngImpServImage::Disconnect() {
    m_state.Reset();
    if (!m_attached) return;
    m_attached = false;
    if (m_direct && m_link) AttachToClient(nullptr);
    m_update.Reset();
    // The block lives on until the next `BuildSending` replaces it, so it lets go of the sent copy
    // before that is released. The delta went first because it reads both the copy and the stages.
    if (m_execBlock) m_execBlock->SetTarget(nullptr);
    m_sentDistrib.Reset();
    m_sentStore.Reset();
    m_sentDep.Reset();
    m_sender.Reset();
    m_stateStages = {};
}

void v3d_CEngImpServImage::AttachToClient(v3d_CEngState* state) {
    v3d_CEngImpClientLink* client = m_link->GetJoinedClient();
    if (client == nullptr) return;
    if (v3d_CEngImpClientImage* image = client->GetImage(m_id)) image->AttachState(state);
}

void v3d_CEngImpServImage::BuildSending(v3d_CEngImpState& state) {
    v3d_EngLinkGetStateStages(state, m_stateStages);
    // A state that lacks one of these stages stays attached but gets no delta, so `Send` skips it.
    if (!m_stateStages.HasScene() || !m_stateStages.dep || !m_stateStages.watch) return;

    m_distrib = new v3d_CEngEmpDistrib;
    m_execBlock = new v3d_CEngEmpExecBlock(state.GetResMgr());
    m_distrib->AddTarget(m_execBlock.Get());
    m_sentDistrib = new v3d_CEngEmpDistrib;
    m_execBlock->SetTarget(m_sentDistrib.Get());
    m_sentStore = new v3d_CEngEmpStore;
    m_sentDep = new v3d_CEngEmpDep;
    m_sentDistrib->AddTarget(m_sentStore.Get());
    m_sentDistrib->AddTarget(m_sentDep.Get());

    m_commands = m_link->GetEnd().NewStream();
    m_sender = new v3d_CEngEmpSend(m_commands.Get());
    // These two calls go straight to the sender, before it joins the distributor, so the sent copy
    // does not see them.
    m_sender->Reset();
    m_sender->SetResBase(m_link->GetResBase());
    m_distrib->AddTarget(m_sender.Get());

    m_update = new v3d_CEngEmpUpdate(m_stateStages.store.Get(), m_stateStages.dep.Get(), m_stateStages.watch.Get());
    m_update->SetOutput(m_distrib.Get(), m_sentStore.Get(), m_sentDep.Get());
    // The setters reach only an existing delta, so values set earlier are applied here: a time
    // limit of 2 set before `SetState` takes effect now.
    m_update->SetSelective(m_smartUpdate);
    m_update->SetDropIdle(m_compactUpdate);
    m_update->SetDropTimeout(m_relaxTimeLimit);
    m_update->Connect(state.GetRefStateInfo(), state.GetRefStateName(), static_cast<int>(state.GetRefStateChecksum()));
}

void v3d_CEngImpServImage::SetSmartUpdate(bool on) {
    m_smartUpdate = on;
    if (m_update) m_update->SetSelective(on);
}

void v3d_CEngImpServImage::SetCompactUpdate(bool on) {
    m_compactUpdate = on;
    if (m_update) m_update->SetDropIdle(on);
}

void v3d_CEngImpServImage::SetRelaxTimeLimit(float seconds) {
    m_relaxTimeLimit = seconds;
    if (m_update) m_update->SetDropTimeout(seconds);
}

// With smart update off the preload and the requests are dropped, not remembered; turning it on
// later does not bring them back.
v3d_CEngEmpUpdate* v3d_CEngImpServImage::SelectiveUpdate() const {
    return m_smartUpdate ? m_update.Get() : nullptr;
}

void v3d_CEngImpServImage::Preload() {
    if (v3d_CEngEmpUpdate* update = SelectiveUpdate()) update->QueueAll();
}

void v3d_CEngImpServImage::RequestPos(int id) {
    if (v3d_CEngEmpUpdate* update = SelectiveUpdate()) update->QueuePos(id);
}

void v3d_CEngImpServImage::RequestInst(int id) {
    if (v3d_CEngEmpUpdate* update = SelectiveUpdate()) update->QueueInst(id);
}

void v3d_CEngImpServImage::RequestBox(int id) {
    if (v3d_CEngEmpUpdate* update = SelectiveUpdate()) update->QueueBox(id);
}

void v3d_CEngImpServImage::RequestSound(int id) {
    if (v3d_CEngEmpUpdate* update = SelectiveUpdate()) update->QueueSound(id);
}

void v3d_CEngImpServImage::Send() {
    if (m_direct || !m_link || !m_update) return;
    m_update->Flush();
    // This runs even when the flush wrote no commands. The message then waits in the link's packet
    // for the link's own `Flush`.
    m_link->GetEnd().AppendTyped(v3d_EngLinkCode::ImageData, m_id, m_commands.Get());
    // Empties the buffer; otherwise the next message would repeat these commands.
    m_commands->SetPos(0);
    m_commands->Truncate();
}

void v3d_CEngImpServImage::Unlink() {
    // The notice needs the id, so it is written before the link and the id are cleared.
    if (!m_direct && m_link) m_link->GetEnd().AppendTyped(v3d_EngLinkCode::DestroyImage, m_id);
    m_link = nullptr;
    m_id = 0;
}
