/*
 * Reads six factory paths from a configuration and later turns them into held factories, which
 * `Get` lends out as a record. `Read` must come before `Fetch`, which uses the stored paths and
 * positions, and `Get` gives nulls until `Fetch` has run.
 */
#include "mod/engbase/link_factories.h"

#include <type_traits>

#include "mod/engbase/obj_actor.h"

namespace {

// The position in this list is the index into `m_keys` and also the number passed to `fetch`
// below, so all three must change together.
constexpr const char* kKeyNames[6] = {"modelfactory",  "posgenfactory", "physfactory",
                                      "shaderfactory", "texfactory",    "wavefactory"};

}  // namespace

void v3d_CModEngBaseLinkFactories::Read(v3d_CUtilQlmExtract& cfg) {
    for (int i = 0; i < 6; ++i) cfg.ExtractStr(m_keys[i].path, m_keys[i].info, kKeyNames[i], true, {});
}

void v3d_CModEngBaseLinkFactories::Fetch(v3d_CFrmActor& self, const v3d_CFrmAdmin* scope) {
    // The wanted class is deduced from the destination member: passing `m_phys` makes `T`
    // `v3d_CEngPhysFactory`. The command string is not tied to that type and has to be matched by
    // hand.
    const auto fetch = [&](int i, v3d_CFrmCmd cmd, auto& into) {
        using T = typename std::remove_reference_t<decltype(into)>::element_type;
        into = v3d_ModEngBaseFetchObj<T>(self, scope, m_keys[i].info, m_keys[i].path, cmd);
    };
    fetch(0, "get_objfactoryobj", m_model);
    fetch(1, "get_objfactoryobj", m_posGen);
    fetch(2, "get_physfactoryobj", m_phys);
    fetch(3, "get_shaderfactoryobj", m_shader);
    fetch(4, "get_texfactoryobj", m_tex);
    fetch(5, "get_wavefactoryobj", m_wave);
}

v3d_CEngDefFactories v3d_CModEngBaseLinkFactories::Get() const noexcept {
    v3d_CEngDefFactories out;
    out.model = m_model.Get();
    out.posGen = m_posGen.Get();
    out.phys = m_phys.Get();
    out.shader = m_shader.Get();
    out.tex = m_tex.Get();
    out.wave = m_wave.Get();
    return out;
}
