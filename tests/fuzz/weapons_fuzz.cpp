// The weapons resource as a combat control reads it (Quilm, text or binary): every weapon read must
// answer its move and input look-ups, choose moves of every kind and walk its input tree to the end.
#include <cmath>
#include <cstdlib>

#include "fuzz/fuzz_input.h"
#include "game/character/weapon.h"
#include "util/quilm/load_store.h"
#include "util/quilm/tree.h"

namespace {

void Walk(const character::InputArray& inputs, const character::Weapon& weapon, int depth) {
    if (depth > 64) std::abort();
    for (const character::AttackInput& input : inputs.entries) {
        weapon.GetMove(input.normalMove);
        inputs.FindInput(input.mask, input.stance, input.held);
        Walk(input.followUps, weapon, depth + 1);
    }
    inputs.RandomEntry();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    v3d_CUtilPtr<ByteStream> stream = FuzzStream(data, size, rec.Handler());
    try {
        const v3d_CUtilQlmChunkPtr root = v3d_UtilQlmLoadChunk(rec.Handler(), "weapons.qlm", stream.Get(), true);
        if (!root) return 0;
        for (const v3d_CUtilPtr<character::Weapon>& weapon : character::ReadWeapons(rec.Handler(), root.Get())) {
            for (const auto& [id, move] : weapon->moves) {
                if (!(move->deltaPhaseBegin >= 0.0f && move->deltaPhaseBegin < move->deltaPhaseEnd &&
                      move->deltaPhaseEnd <= 1.0f))
                    std::abort();
                if (move->areaAttackArc > 360.0f) std::abort();
                move->ReachTest({{0, 0, 0}, {0, 0, 0, 1}}, {0.5f, 1.0f, 0.0f}, true);
            }
            for (int type = 0; type <= 7; ++type)
                weapon->FindMove(static_cast<character::CombatMoveType>(type), character::CombatAttackType::Heavy,
                                 character::CombatImpactType::Blue);
            Walk(weapon->inputs, *weapon, 0);
        }
    } catch (const v3d_CUtilMsg&) {
    }
    return 0;
}
