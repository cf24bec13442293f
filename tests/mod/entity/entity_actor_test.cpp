#include "mod/entity/entity_actor.h"

#include "mod/engbase/pos_base.h"
#include "mod/entity/entity_fixture.h"

namespace {

/// The smallest position component on the module's shape: a name and nothing of its own.
class PosShaped final : public v3d_CModEntityActor<v3d_CModEngUtilPosBase> {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override {
        v3d_CFrmConfig cfg(*this, scope, param);
        cfg.Name();
        cfg.Finish();
        Register(cfg);
    }
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override { SerializeShape(ctx, info); }
};

constexpr v3d_CompTableEntry kShapeActors[] = {v3d_CompEntry<PosShaped>("posshaped")};

v3d_CCompModuleEntry* ShapeModule(const char* buildTag) {
    static v3d_CCompTableModule module("shape", kShapeActors);
    return module.Admit(buildTag);
}

using EntityActorTest = EntityTest;

TEST_F(EntityActorTest, APositionComponentStoresItsSelectedSlotAndRegistration) {
    disp->Admit(rec.Handler(), "shell", "shape", ShapeModule, nullptr);
    v3d_CUtilPtr<PosShaped> actor = MakeAs<PosShaped>("shape.posshaped", "name \"p\"", "p");
    actor->callInt("c", nullptr, "select_slot", 3);
    ASSERT_EQ(actor->GetSelectedSlot(), 3);
    std::vector<v3d_FrmActorPtr> loaded = RoundTrip({actor});
    ASSERT_EQ(rec.ErrorCount(), 0);
    auto& back = dynamic_cast<PosShaped&>(*loaded[0]);
    EXPECT_EQ(back.GetSelectedSlot(), 3);
    EXPECT_EQ(loadedScope->FindActor("p"), &back);
}

}  // namespace
