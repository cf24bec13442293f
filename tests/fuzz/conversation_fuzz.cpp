// A level's conversation and speech as the game sets them up from their configuration chunk (text or
// binary Quilm) and plays them: the data never holds more lists, choices, records or lines than the
// chunk lists, a started conversation pushes the cinematic state at most once and stays within its
// lists and cut-scenes, a speech plays through to its end, and a load leaves both idle.
#include <cstdlib>
#include <string>

#include "app/game/modules.h"
#include "comp/util/factory_disp.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "fuzz/fuzz_input.h"
#include "game/base/reset.h"
#include "game/story/conversation.h"
#include "game/story/speech.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"
#include "util/quilm/load_store.h"

namespace {

/// Counts the "cinematic" pushes that reach "dispatch".
class CountingDispatch final : public v3d_CFrmActor {
public:
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override {
        v3d_FrmUnused(info, sender);
        if (cmd == "client_play_push_state" && param == "cinematic") ++pushes;
    }
    int pushes = 0;
    v3d_CFrmAdminEntry entry;
};

/// The sub-chunks of every field of that name (a name may be given twice).
int ChunkCount(const v3d_CUtilQlmChunk* chunk, const char* name) {
    int count = 0;
    if (chunk != nullptr)
        for (const v3d_CUtilQlmFieldPtr& field : chunk->m_Fields)
            if (field != nullptr && field->m_Name == name) count += field->m_Chunks.GetCount();
    return count;
}

/// The sub-chunks of inner, summed over the sub-chunks of outer.
int NestedCount(const v3d_CUtilQlmChunk* chunk, const char* outer, const char* inner) {
    int count = 0;
    if (chunk != nullptr)
        for (const v3d_CUtilQlmFieldPtr& field : chunk->m_Fields)
            if (field != nullptr && field->m_Name == outer)
                for (const v3d_CUtilQlmChunkPtr& child : field->m_Chunks) count += ChunkCount(child.Get(), inner);
    return count;
}

void Check(bool holds) {
    if (!holds) std::abort();
}

void PlayConversation(story::Conversation& talk, const v3d_CUtilQlmChunk* param, CountingDispatch& dispatch) {
    Check(static_cast<int>(talk.GetLists().size()) <= ChunkCount(param, "choicelists"));
    int choices = 0;
    for (const auto& list : talk.GetLists()) choices += static_cast<int>(list->choices.size());
    Check(choices <= NestedCount(param, "choicelists", "choices"));
    talk.Start(world::kNoIdentity);
    Check(dispatch.pushes <= 1);
    for (int frame = 0; frame < 16; ++frame) {
        talk.Update(0.1f);
        Check(talk.GetCurrentList() >= 0 && talk.GetCurrentList() <= static_cast<int>(talk.GetLists().size()));
        if (const story::conv::Action* action = talk.GetCurrentAction()) {
            Check(action->cutScene.next >= 0);
            Check(action->cutScene.next <= static_cast<int>(action->cutScene.actions.size()));
        }
    }
    Check(dispatch.pushes <= 1);
    talk.Load(*v3d_CUtilPtr<world::SaveGame>(new world::SaveGame(10)));
    Check(!talk.IsBusy());
}

void PlaySpeech(story::Speech& speech, const v3d_CUtilQlmChunk* param) {
    const int lines = static_cast<int>(speech.GetLines().size());
    Check(lines <= ChunkCount(param, "subtitles"));
    speech.Start();
    // Without voices every line is timed by its empty text: 3 s and its pause.
    for (int frame = 0; frame < 4 * lines + 4 && speech.IsActive(); ++frame) {
        speech.Action(1.0f);
        Check(speech.GetIndex() >= -1 && speech.GetIndex() < lines);
    }
    Check(!speech.IsActive());
    speech.Start();
    speech.Load(*v3d_CUtilPtr<world::SaveGame>(new world::SaveGame(10)));
    Check(!speech.IsActive() && speech.GetVoiceStream() == -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    base::ResetGameBase();
    {
        MsgRecorder rec;
        const v3d_CUtilPtr<ByteStream> stream = FuzzStream(data, size, rec.Handler());
        const v3d_CUtilQlmChunkPtr param = v3d_UtilQlmLoadChunk(rec.Handler(), "fuzz.qlm", stream.Get(), true);
        const v3d_CUtilPtr<v3d_CFrmEnv> env = new v3d_CFrmEnv;
        env->SetMsgHandler(rec.Handler());
        const v3d_CUtilPtr<v3d_CCompFactoryDisp> disp = new v3d_CCompFactoryDisp;
        disp->Admit(rec.Handler(), "fuzz", "mod_engobj_zantor", zt_ModEngObjZantorEntry, nullptr);
        env->SetFactoryDisp(disp.Get());
        const v3d_CUtilPtr<v3d_CFrmAdmin> top = new v3d_CFrmAdmin;
        top->SetEnv(env.Get());
        const v3d_CUtilPtr<v3d_CFrmAdmin> level = new v3d_CFrmAdmin;
        level->SetEnv(env.Get());
        level->SetParent(top.Get());
        const v3d_CUtilPtr<CountingDispatch> dispatch = new CountingDispatch;
        dispatch->SetEnv(env.Get());
        top->Register("fuzz", dispatch->entry, "dispatch", dispatch.Get());
        const v3d_FrmActorPtr manager =
            v3d_FrmCreateActor(env.Get(), "fuzz", "mod_engobj_zantor.objectmanager", top.Get(), nullptr);
        {
            const v3d_FrmActorPtr made =
                v3d_FrmCreateActor(env.Get(), "fuzz", "mod_engobj_zantor.conversation", level.Get(), param.Get());
            auto* talk = dynamic_cast<story::Conversation*>(made.Get());
            Check(talk != nullptr);
            PlayConversation(*talk, param.Get(), *dispatch);
        }
        {
            const v3d_FrmActorPtr made =
                v3d_FrmCreateActor(env.Get(), "fuzz", "mod_engobj_zantor.speech", level.Get(), param.Get());
            auto* speech = dynamic_cast<story::Speech*>(made.Get());
            Check(speech != nullptr);
            PlaySpeech(*speech, param.Get());
        }
    }
    base::ResetGameBase();
    return 0;
}
