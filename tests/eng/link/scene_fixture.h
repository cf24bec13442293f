// An engine state built with the pipeline's fake definitions, and links to show it: a pair joined in
// one process or two links made alone, with the state handed to every server image as it is made.
#pragma once

#include <gtest/gtest.h>

#include "eng/emp/fake_defs.h"
#include "eng/interf/eng_box.h"
#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_mode.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_sound.h"
#include "eng/link/link_fixture.h"
#include "eng/link/link_make.h"
#include "eng/state/state_imp.h"
#include "util/mem/mem_stack.h"
#include "util/stream/storage.h"

namespace {

using Transf = v3d_EngTranslQuatf;

// The quaternion 0, 0, 0, 1 is no rotation, so the result is a pure translation.
inline Transf Moved(float x, float y, float z) {
    return Transf{{x, y, z}, {0, 0, 0, 1}};
}

// Compares the numbers and not the rotation they stand for, so q and -q count as different. In a
// failure, components 0 to 2 are the translation and 3 to 6 the quaternion.
inline void ExpectNearTransf(const Transf& got, const Transf& want, const char* what = "") {
    const float g[7] = {got.t.x, got.t.y, got.t.z, got.q.x, got.q.y, got.q.z, got.q.w};
    const float w[7] = {want.t.x, want.t.y, want.t.z, want.q.x, want.q.y, want.q.z, want.q.w};
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(g[i], w[i], 1e-4F) << what << " component " << i;
}

// The constructor makes only the state. MakeJoined or MakeAlone must run before MakeImage or
// Frame, since both use the link pointers, which are null until then.
class SceneFixture : public ::testing::Test {
protected:
    // The state is assigned in the body because it needs the stack and the factories, whose
    // initializers have all run by then.
    SceneFixture() { state = MakeState(); }

    v3d_CUtilPtr<v3d_CEngImpState> MakeState() {
        return new v3d_CEngImpState(nullptr, stack.Get(), nullptr, Factories());
    }

    // One fake factory serves both models and position generators, so both kinds of object come
    // from the same place.
    v3d_CEngDefFactories Factories() const {
        v3d_CEngDefFactories factories;
        factories.model = objs.Get();
        factories.posGen = objs.Get();
        factories.shader = shaders.Get();
        factories.tex = texs.Get();
        factories.wave = waves.Get();
        return factories;
    }

    void MakeJoined() {
        v3d_CUtilPtr<v3d_CEngServLink> s;
        v3d_CUtilPtr<v3d_CEngClientLink> c;
        v3d_EngLinkMakeJoined(nullptr, "local", stack.Get(), storage.Get(), "game", s, c);
        // The locals s and c let go at the end of the function, and the members keep the links
        // alive. The casts are unchecked: a link of another type would give null and crash in
        // SetEval.
        serv = dynamic_cast<v3d_CEngImpServLink*>(s.Get());
        client = dynamic_cast<v3d_CEngImpClientLink*>(c.Get());
        serv->SetEval(&eval);
    }

    // The two protocol names are separate so that a test can make links that do not agree.
    void MakeAlone(const char* servProtocol = "game", const char* clientProtocol = "game") {
        // The pointer returned by the make function lives until the end of the statement, long
        // enough for the member to take its own hold.
        serv = dynamic_cast<v3d_CEngImpServLink*>(
            v3d_EngLinkMakeServ(nullptr, "serv", stack.Get(), storage.Get(), servProtocol, "base/").Get());
        client = dynamic_cast<v3d_CEngImpClientLink*>(
            v3d_EngLinkMakeClient(nullptr, "client", stack.Get(), storage.Get(), clientProtocol).Get());
        serv->SetEval(&eval);
    }

    v3d_CEngImpClientImage* MakeImage(v3d_EngImageFlag flags = v3d_EngImageFlag::None) {
        images.push_back(client->CreateImage("image", nullptr, flags, Factories()));
        // The raw pointer is borrowed: the images vector owns the image, so clearing the vector
        // ends it.
        return static_cast<v3d_CEngImpClientImage*>(images.back().Get());
    }

    /// One frame of a link made alone: the server side steps and sends, the packets cross.
    void Frame(float dt) {
        // The order matters: the time step must precede Send for this frame's changes to go out,
        // and the server's packet crosses first, so what the client answers to it can go back in
        // the same call.
        state->AdvanceTime(dt);
        for (const auto& image : eval.images) image->Send();
        Carry(*serv, *client);
        Carry(*client, *serv);
    }

    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<v3d_CUtilStorageMgr> storage{new v3d_CUtilStdStorageMgr(256)};
    v3d_CUtilPtr<FakeObjFactory> objs{new FakeObjFactory};
    v3d_CUtilPtr<FakeShaderFactory> shaders{new FakeShaderFactory};
    v3d_CUtilPtr<FakeTexFactory> texs{new FakeTexFactory};
    v3d_CUtilPtr<FakeWaveFactory> waves{new FakeWaveFactory};
    v3d_CUtilPtr<v3d_CEngImpState> state;
    // Declared before the links because they are given its address. Members are destroyed in
    // reverse order, so images, client and server go first and eval is still there while they do.
    LinkEval eval;
    v3d_CUtilPtr<v3d_CEngImpServLink> serv;
    v3d_CUtilPtr<v3d_CEngImpClientLink> client;
    std::vector<v3d_CUtilPtr<v3d_CEngClientImage>> images;
};

}  // namespace
