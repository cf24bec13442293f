/// The six resource factories that a link actor hands to every client image it makes, read from the
/// configuration keys "modelfactory", "posgenfactory", "physfactory", "shaderfactory", "texfactory"
/// and "wavefactory" and fetched from the actors they name.
///
///     v3d_CModEngBaseLinkFactories factories;
///     factories.Read(cfg);                 // inside InitActor, at the keys' place in the order
///     factories.Fetch(*this, scope);       // after the extraction is finished
///     link->CreateImage(name, resMgr, flags, factories.Get());
///
/// Every key is required: a missing one is reported by the extractor and finds nothing. A path that
/// does not resolve and an answer of the wrong class are reported with the key's position and leave
/// that factory null; the images are then made without it. Main thread only.
#pragma once

#include "eng/interf/client_link.h"
#include "eng/interf/eng_obj.h"
#include "eng/interf/phys_world.h"
#include "eng/interf/shader.h"
#include "eng/interf/wave_data.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/extract.h"

class v3d_CModEngBaseLinkFactories {
public:
    void Read(v3d_CUtilQlmExtract& cfg);
    void Fetch(v3d_CFrmActor& self, const v3d_CFrmAdmin* scope);
    /// Borrowed pointers for the length of one call.
    v3d_CEngDefFactories Get() const noexcept;

private:
    struct Key {
        v3d_CUtilStr path;
        v3d_CUtilStr info;
    };

    Key m_keys[6];
    v3d_CUtilPtr<v3d_CEngObjFactory> m_model;
    v3d_CUtilPtr<v3d_CEngObjFactory> m_posGen;
    v3d_CUtilPtr<v3d_CEngPhysFactory> m_phys;
    v3d_CUtilPtr<v3d_CEngShaderFactory> m_shader;
    v3d_CUtilPtr<v3d_CEngTexFactory> m_tex;
    v3d_CUtilPtr<v3d_CEngWaveFactory> m_wave;
};
