/*
 * Builds driver programs from description files and shares them by graphics environment and name.
 * The cache holds uncounted pointers, and a program loads itself once, in its constructor. It is
 * not reloaded in place: when something it was built from changes, it leaves the cache and tells
 * its users, whose next request builds a new one.
 */
#include "frm/eng/res/shader_prog_factory.h"

#include "util/quilm/load_store.h"

v3d_CEngFrmStdShaderProgFactory::v3d_CEngFrmStdShaderProgFactory(v3d_CUtilMsgHandler* handler, v3d_CDrvResMgr* resMgr)
    : m_handler(handler), m_resMgr(resMgr) {}

v3d_CEngFrmStdShaderProgFactory::~v3d_CEngFrmStdShaderProgFactory() {
    for (auto& [key, prog] : m_cache) prog->m_factory = nullptr;
}

void v3d_CEngFrmStdShaderProgFactory::CreateProgGfx(v3d_CUtilPtr<v3d_CEngShaderProgGfx>& result,
                                                    const v3d_CUtilStr& info, v3d_CUtilNotifyStore* changes,
                                                    v3d_CEngGfxEnv* gfxEnv, const v3d_CUtilStr& name) {
    result = nullptr;
    if (name.IsEmpty()) return;
    v3d_CUtilPtr<v3d_CEngFrmStdShaderProgGfx> prog;
    Key key{gfxEnv, std::string(name.View())};
    if (const auto found = m_cache.find(key); found != m_cache.end()) {
        prog = found->second;
    } else {
        prog = new v3d_CEngFrmStdShaderProgGfx(m_handler.Get(), info, gfxEnv, m_resMgr.Get(), name);
        m_cache.emplace(std::move(key), prog.Get());
        prog->m_factory = this;
    }
    // The entry joins both sides: it hangs on the program's change list and is kept in the
    // caller's store.
    if (changes != nullptr && prog->HasDependencies()) {
        v3d_CUtilPtr<v3d_CEngFrmStdShaderProgEntry> entry(new v3d_CEngFrmStdShaderProgEntry(prog.Get()));
        prog->GetChangeList().Attach(entry.Get());
        changes->Store(entry.Get());
    }
    result = prog.Get();
}

v3d_CEngFrmStdShaderProgGfx::v3d_CEngFrmStdShaderProgGfx(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                                         v3d_CEngGfxEnv* gfxEnv, v3d_CDrvResMgr* resMgr,
                                                         const v3d_CUtilStr& name)
    : m_key(gfxEnv, std::string(name.View())),
      m_gfxEnv(gfxEnv),
      m_name(name),
      m_store(this, &v3d_CEngFrmStdShaderProgGfx::OnChanged) {
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    v3d_CUtilPtr<v3d_CUtilNotifyEntry> entry(new v3d_CUtilNotifyEntry);
    bool final = false;
    if (resMgr != nullptr)
        resMgr->GetResource(stream, final, entry.Get(), info, name, true, v3d_DrvResGenerosity::WantFinal);
    // The same store goes to CreateProg, so a change of the description and of whatever the driver
    // adds to it both end in OnChanged.
    m_store.Store(entry.Get());
    const v3d_CUtilQlmChunkPtr desc = stream ? v3d_UtilQlmLoadChunk(handler, info, stream.Get(), false) : nullptr;
    if (m_gfxEnv && m_gfxEnv->gfxEng && desc) m_progId = m_gfxEnv->gfxEng->CreateProg(name, desc.Get(), &m_store);
}

v3d_CEngFrmStdShaderProgGfx::~v3d_CEngFrmStdShaderProgGfx() {
    // Leaving first means that no lookup can find a program that is being destroyed.
    LeaveCache();
    m_store.Clear();
    if (m_gfxEnv && m_gfxEnv->gfxEng && m_progId > 0) m_gfxEnv->gfxEng->DestroyProg(m_progId);
}

void v3d_CEngFrmStdShaderProgGfx::LeaveCache() {
    if (m_factory == nullptr) return;
    const auto found = m_factory->m_cache.find(m_key);
    // The key may meanwhile belong to a newer program, which must stay cached.
    if (found != m_factory->m_cache.end() && found->second == this) m_factory->m_cache.erase(found);
    m_factory = nullptr;
}

bool v3d_CEngFrmStdShaderProgGfx::IsValid() {
    // Only an existing program is asked. True is also the answer without one, so it does not prove
    // that m_progId is usable.
    if (m_gfxEnv && m_gfxEnv->gfxEng && m_progId > 0) return m_gfxEnv->gfxEng->IsProgValid(m_progId);
    return true;
}

void v3d_CEngFrmStdShaderProgGfx::OnChanged() {
    // Must come before the notification: a user that asks again while being told would otherwise
    // get this outdated program from the cache.
    LeaveCache();
    // Users may let the program go while they are told, so nothing of it is touched afterwards.
    m_changes.NotifyAll();
}
