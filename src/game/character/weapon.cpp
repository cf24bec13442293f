/*
 * Reads weapons from configuration chunks and answers the questions a fight asks of them: which
 * input matches, which move to play and whether an attack reaches. ReadWeapons hands each chunk to
 * ReadWeapon, which reads the moves, stances and nested inputs and turns their words into enum
 * values through small tables. In play, an input is looked up by its bits and stance, the entry's
 * normalMove is an id that GetMove can resolve, and FindMove chooses by type and score instead.
 * The lookups return plain pointers into the weapon's own containers, so the weapon must outlive
 * their use.
 */
#include "game/character/weapon.h"

#include <cmath>
#include <string_view>

#include "platform/random.h"
#include "util/quilm/extract.h"
#include "util/quilm/tree.h"

using nav::NavVec3f;

namespace character {

namespace {

struct Word {
    std::string_view text;
    int value;
};

int Lookup(std::span<const Word> words, const v3d_CUtilStr& text) {
    for (const Word& w : words)
        if (text.View() == w.text) return w.value;
    return 0;
}

// The numbers must agree with CombatMoveType, because CombatMoveTypeOf casts them unchecked. The
// other tables depend on their enums in the same way.
constexpr Word kMoveTypes[] = {{"none", 0},   {"movement", 1}, {"attack", 2}, {"block", 3},
                               {"injure", 4}, {"wield", 5},    {"sheat", 6},  {"death", 7}};
// The word "none" gives the same value as "light"; only a word outside the table gives 0, Unknown.
constexpr Word kAttackTypes[] = {{"light", 1}, {"heavy", 2}, {"area", 3}, {"none", 1}};
constexpr Word kImpactTypes[] = {{"none", 0}, {"blue", 1}, {"red", 2}, {"fast", 3}};
constexpr Word kTrackings[] = {{"none", 0}, {"slow", 1}, {"fast", 2}};
constexpr Word kStances[] = {{"none", 0}, {"idle", 1}, {"defensive", 2}};
// The whole text is compared, so one entry can name a single button; "none" is not listed and
// gives no bit.
constexpr Word kButtons[] = {{"button_1", 0x2}, {"button_2", 0x4}, {"button_3", 0x8}, {"button_4", 0x10}};

v3d_CUtilPtr<CombatMove> ReadMove(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkPtr& chunk) {
    v3d_CUtilPtr<CombatMove> m = new CombatMove;
    v3d_CUtilQlmExtract f(handler, chunk);
    m->id = f.ExtractInt("id", true, 0);
    m->time = f.ExtractFloat("time", false, 0.0f);
    m->state = f.ExtractStr("state", false, {});
    m->deltaX = f.ExtractFloat("deltax", false, 0.0f);
    m->deltaY = f.ExtractFloat("deltay", false, 0.0f);
    m->deltaPhaseBegin = f.ExtractFloat("delta_phase_begin", false, 0.0f);
    m->deltaPhaseEnd = f.ExtractFloat("delta_phase_end", false, 1.0f);
    m->tracking = CombatTrackingOf(f.ExtractStr("tracking", true, {}));
    m->impactType = CombatImpactTypeOf(f.ExtractStr("impact_type", false, "none"));
    m->moveType = CombatMoveTypeOf(f.ExtractStr("move_type", true, {}));
    m->completeTime = f.ExtractFloat("complete_time", false, 0.0f);
    m->damage = f.ExtractFloat("damage", false, 0.0f);
    m->range = f.ExtractFloat("range", false, 0.0f);
    m->attackType = CombatAttackTypeOf(f.ExtractStr("attack_type", false, "light"));
    m->recoveryMove = f.ExtractInt("recovery_move", false, -1);
    m->attackHitTime = f.ExtractFloat("attack_hit_time", false, 0.0f);
    m->hitPhase = f.ExtractFloat("hit_phase", false, 1.0f);
    m->hitRadius = f.ExtractFloat("hit_radius", false, 0.25f);
    m->nextStance = CombatStanceOf(f.ExtractStr("next_stance", true, {}));
    // No stance is ever held as None, so a move must not lead there; a missing or unknown word
    // ends as idle.
    if (m->nextStance == CombatStanceNone) m->nextStance = CombatStanceIdle;
    m->areaAttackArc = f.ExtractFloat("area_attack_arc", false, 0.0f);
    // ReachTest compares half the arc with an angle of 0 to 180 degrees, so 360 already gives the
    // widest limit it needs.
    if (m->areaAttackArc > 360.0f) m->areaAttackArc = 360.0f;
    m->impactEvent = f.ExtractInt("impact_event", false, 0);
    m->blockEvent = f.ExtractInt("block_event", false, 0);
    f.Finish();
    // A window outside [0, 1] or empty (also one with a NaN end) is the whole animation.
    if (m->deltaPhaseBegin < 0.0f || m->deltaPhaseEnd > 1.0f || !(m->deltaPhaseBegin < m->deltaPhaseEnd)) {
        // Both ends are reset together: a window of -0.2 to 0.5 becomes 0 to 1, not 0 to 0.5.
        m->deltaPhaseBegin = 0.0f;
        m->deltaPhaseEnd = 1.0f;
    }
    return m;
}

v3d_CUtilPtr<CombatStance> ReadStance(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkPtr& chunk) {
    v3d_CUtilPtr<CombatStance> s = new CombatStance;
    v3d_CUtilQlmExtract f(handler, chunk);
    s->id = f.ExtractInt("id", true, 0);
    s->state = f.ExtractStr("state", false, {});
    s->stanceType = CombatStanceOf(f.ExtractStr("stance_type", true, {}));
    f.Finish();
    return s;
}

/// Input trees nest to any depth in the data; deeper than this they are cut, so that a hostile
/// resource cannot exhaust the stack.
constexpr int kMaxInputDepth = 64;

void ReadInputs(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkArray& chunks, InputArray& out, int depth) {
    for (const v3d_CUtilQlmChunkPtr& chunk : chunks) {
        AttackInput input;
        v3d_CUtilQlmExtract f(handler, chunk);
        const v3d_CUtilStr buttons = f.ExtractStr("input_buttons", false, "none");
        const v3d_CUtilStr direction = f.ExtractStr("input_direction", false, "none");
        const int pressed = f.ExtractInt("input_pressed", false, 0);
        // For example, "button_1" with "forward" and input_pressed 1 gives 0x2 | 0x20 | 0x1 =
        // 0x23. Any input_pressed other than 1 leaves the event bit clear, which changes how Match
        // compares the entry.
        input.mask = Lookup(kButtons, buttons) | CombatDirectionBits(direction) | (pressed == 1 ? 0x1 : 0);
        input.stance = CombatStanceOf(f.ExtractStr("input_stance", false, "none"));
        input.held = f.ExtractInt("input_held", false, 0) == 1;
        input.normalMove = f.ExtractInt("normal_move", true, -1);
        input.id = f.ExtractInt("id", true, -1);
        v3d_CUtilQlmChunkArray followUps;
        f.ExtractChunkArray(followUps, "input", true);
        f.Finish();
        // The top list has depth 0, and a list at depth 64 is still read but its entries get no
        // follow-ups. The subtree is filled in the local entry first and then moves into the list
        // together with it.
        if (depth < kMaxInputDepth) ReadInputs(handler, followUps, input.followUps, depth + 1);
        out.entries.push_back(std::move(input));
    }
}

v3d_CUtilPtr<Weapon> ReadWeapon(v3d_CUtilMsgHandler* handler, const v3d_CUtilQlmChunkPtr& chunk) {
    v3d_CUtilPtr<Weapon> w = new Weapon;
    v3d_CUtilQlmExtract f(handler, chunk);
    w->id = f.ExtractInt("id", true, -1);
    w->name = f.ExtractStr("name", true, {});
    w->res = f.ExtractStr("res", false, {});
    w->activateScript = f.ExtractInt("activate_script", false, -1);
    w->deactivateScript = f.ExtractInt("deactivate_script", false, -1);
    w->aggressiveness = f.ExtractFloat("aggressiveness", true, 0.0f);
    w->effectiveness = f.ExtractFloat("effectiveness", true, 0.0f);
    w->canMoveInCombat = f.ExtractBool("can_move_in_combat", false, true);
    v3d_CUtilQlmChunkArray moves, stances, inputs;
    f.ExtractChunkArray(moves, "moves", true);
    f.ExtractChunkArray(stances, "stances", true);
    f.ExtractChunkArray(inputs, "input", true);
    f.Finish();
    for (const v3d_CUtilQlmChunkPtr& m : moves) {
        v3d_CUtilPtr<CombatMove> move = ReadMove(handler, m);
        // The weapon's reach is the largest range plus hit radius among its attacks, such as 1.2 +
        // 0.25 = 1.45. Forward displacement is not counted, and a weapon without attacks keeps 0.
        if (move->IsAttack()) {
            const float reach = move->range + move->hitRadius;
            if (reach > w->reach) w->reach = reach;
        }
        w->moves[move->id] = move;
    }
    for (const v3d_CUtilQlmChunkPtr& s : stances) {
        v3d_CUtilPtr<CombatStance> stance = ReadStance(handler, s);
        // Stances are keyed by their type, not by their id as moves are, so a weapon holds at most
        // one per type.
        w->stances[stance->stanceType] = stance;
    }
    ReadInputs(handler, inputs, w->inputs, 0);
    return w;
}

}  // namespace

CombatMoveType CombatMoveTypeOf(const v3d_CUtilStr& text) {
    return static_cast<CombatMoveType>(Lookup(kMoveTypes, text));
}
CombatAttackType CombatAttackTypeOf(const v3d_CUtilStr& text) {
    return static_cast<CombatAttackType>(Lookup(kAttackTypes, text));
}
CombatImpactType CombatImpactTypeOf(const v3d_CUtilStr& text) {
    return static_cast<CombatImpactType>(Lookup(kImpactTypes, text));
}
CombatTracking CombatTrackingOf(const v3d_CUtilStr& text) {
    return static_cast<CombatTracking>(Lookup(kTrackings, text));
}
// An unknown word gives None, which in an input entry means any stance; ReadMove replaces it with
// idle for a next stance.
CombatStanceType_e CombatStanceOf(const v3d_CUtilStr& text) {
    return static_cast<CombatStanceType_e>(Lookup(kStances, text));
}

float CombatRandomUnit() {
    // Both sides are converted before dividing; an integer division would give 0 for nearly every
    // draw.
    return static_cast<float>(platform::NextRandom()) / static_cast<float>(platform::kRandomMax);
}

// Looks for words inside the text, unlike the exact table lookups, so "forward_left" gives 0x20 |
// 0x80 = 0xA0 and "none" gives 0.
int CombatDirectionBits(const v3d_CUtilStr& text) {
    const std::string_view t = text.View();
    int bits = 0;
    if (t.find("forward") != std::string_view::npos) bits |= CombatInputBits::kForward;
    if (t.find("back") != std::string_view::npos) bits |= CombatInputBits::kBack;
    if (t.find("left") != std::string_view::npos) bits |= CombatInputBits::kLeft;
    if (t.find("right") != std::string_view::npos) bits |= CombatInputBits::kRight;
    return bits;
}

// Uses two shapes. An area attack tests the distance in space and the angle from the facing
// direction; any other attack tests how near the target lies, in the x-y plane, to a line drawn
// forward from the attacker.
bool CombatMove::ReachTest(const v3d_CUtilTranslQuat<float>& attacker, const NavVec3f& target, bool useDeltaY) const {
    float reach = range;
    if (useDeltaY && deltaY > 0.0f) reach += deltaY;
    const v3d_CUtilQuat<float>& q = attacker.q;
    // This is the attacker's local y axis turned by q; the identity rotation gives (0, 1, 0). Its
    // length is divided out below, so q need not be exactly of unit length.
    const NavVec3f f{2.0f * (q.x * q.y - q.w * q.z), q.w * q.w + q.y * q.y - q.z * q.z - q.x * q.x,
                     2.0f * (q.y * q.z + q.x * q.w)};
    const NavVec3f& p = attacker.t;
    if (attackType == CombatAttackType::Area) {
        const NavVec3f to = target - p;
        const float distance = to.GetLength();
        // Negated so that a NaN distance counts as out of reach.
        if (!(distance < hitRadius + reach)) return false;
        const float lengths = distance * f.GetLength();
        // A target on the attacker's own point lies in every direction of the arc.
        float angle = 0.0f;
        if (lengths > 0.0f) {
            float c = (f.x * to.x + f.y * to.y + f.z * to.z) / lengths;
            // Rounding can carry the cosine slightly past 1 or -1, where acos would return NaN.
            c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
            angle = std::acos(c) * (180.0f / 3.14159265f);
        }
        // The arc is centred on the facing direction: 90 degrees covers less than 45 to each side,
        // and an arc of 0 hits nothing.
        return angle < areaAttackArc * 0.5f;
    }
    // The length includes z, so an attacker pitched up or down covers less ground: tilted by 60
    // degrees, a reach of 1.2 spans 0.6 in the plane.
    const float flat = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    NavVec3f end{p.x, p.y, 0.0f};
    if (flat > 0.0f) end = {p.x + reach * f.x / flat, p.y + reach * f.y / flat, 0.0f};
    const NavVec3f point{target.x, target.y, 0.0f};
    const NavVec3f closest = nav::ClosestPointOnSegment({p.x, p.y, 0.0f}, end, point);
    // Facing +y from the origin with reach 1.2 and radius 0.25, a target at (0.1, 1.4) is about
    // 0.22 from the line's end and is hit.
    return (point - closest).GetLength() < hitRadius;
}

const AttackInput* InputArray::Match(int mask, int stance, bool held) const {
    for (const AttackInput& e : entries) {
        // An input without a new event can match only entries marked held; an input with one can
        // match both kinds.
        if (!(e.held || !held)) continue;
        if (e.stance != CombatStanceNone && e.stance != stance) continue;
        // An entry with the event bit needs exactly its own buttons and directions: 0x3 matches
        // input 0x3 but not 0x23. An entry without it matches while none of its bits are in the
        // input, so an empty mask fits every input. The event bit itself lies outside kHeldBits
        // and is not compared.
        const int x = (e.mask & CombatInputBits::kEvent) != 0 ? (mask ^ e.mask) : (mask & e.mask);
        if ((x & CombatInputBits::kHeldBits) == 0) return &e;
    }
    return nullptr;
}

const AttackInput* InputArray::FindInput(int mask, int stance, bool held) const {
    if (const AttackInput* found = Match(mask, stance, held)) return found;
    // Because pressed entries need an exact match, input 0x23 misses an entry of 0x3 at first and
    // finds it here once forward is removed.
    if ((mask & CombatInputBits::kDirections) != 0) return Match(mask & ~CombatInputBits::kDirections, stance, held);
    return nullptr;
}

const AttackInput* InputArray::RandomEntry() const {
    if (entries.empty()) return nullptr;
    const auto count = static_cast<long long>(entries.size());
    // The product is formed in long long, as a draw times the count may not fit an int. A draw
    // equal to kRandomMax gives an index equal to the count, which the next line wraps to 0.
    long long index = static_cast<long long>(platform::NextRandom()) * count / platform::kRandomMax;
    if (index >= count) index = 0;
    return &entries[static_cast<std::size_t>(index)];
}

CombatMove* Weapon::FindMove(CombatMoveType type, CombatAttackType attack, CombatImpactType impact) const {
    // The attack type gives 5 for a match, 4 for the listed substitutes and 1 otherwise, so a move
    // of the right type always scores above 0. Asking for Heavy and Red, a heavy red move gets 7,
    // a heavy one without impact 6 and a light fast one 5.
    const auto scoreOf = [&](const CombatMove& move) {
        int score = 1;
        if (move.attackType == attack)
            score = 5;
        else if ((attack == CombatAttackType::Heavy && move.impactType == CombatImpactType::Fast) ||
                 (attack == CombatAttackType::Area && move.impactType == CombatImpactType::Red))
            score = 4;
        // Asking for Blue adds 2 for a blue move, 1 for none or fast and nothing for red; asking
        // for None adds nothing.
        if (impact != CombatImpactType::None && move.impactType == impact)
            score += 2;
        else if ((impact == CombatImpactType::Blue && move.impactType != CombatImpactType::Red) ||
                 (impact == CombatImpactType::Red && move.impactType != CombatImpactType::Blue))
            score += 1;
        return score;
    };
    // Two passes over the map, so that a choice made in every hit of a fight takes no memory: the best
    // score and how many moves share it, then the drawn one of them in map order.
    int bestScore = 0;
    std::size_t count = 0;
    for (const auto& [moveId, move] : moves) {
        if (move->moveType != type) continue;
        const int score = scoreOf(*move);
        if (score > bestScore) {
            // A new best score restarts the count, and the test below then counts the move itself:
            // scores 5, 6, 6 end with a count of 2.
            bestScore = score;
            count = 0;
        }
        if (score == bestScore) ++count;
    }
    // Must come before the draw, since the remainder by a count of zero is undefined.
    if (count == 0) return nullptr;
    std::size_t drawn = static_cast<std::size_t>(platform::NextRandom()) % count;
    for (const auto& [moveId, move] : moves) {
        // The filter has to pick the same moves as the first pass; only then is the drawn number
        // sure to fall on one of them.
        if (move->moveType != type || scoreOf(*move) != bestScore) continue;
        if (drawn == 0) return move.Get();
        --drawn;
    }
    return nullptr;
}

// Searches without inserting, so an id that no move bears gives null.
CombatMove* Weapon::GetMove(int moveId) const {
    const auto found = moves.find(moveId);
    return found != moves.end() ? found->second.Get() : nullptr;
}

CombatStance* Weapon::GetStance(int stanceType) const {
    const auto found = stances.find(stanceType);
    return found != stances.end() ? found->second.Get() : nullptr;
}

std::vector<v3d_CUtilPtr<Weapon>> ReadWeapons(v3d_CUtilMsgHandler* handler, v3d_CUtilQlmChunk* root) {
    std::vector<v3d_CUtilPtr<Weapon>> weapons;
    v3d_CUtilQlmExtract f(handler, root);
    v3d_CUtilQlmChunkArray chunks;
    f.ExtractChunkArray(chunks, "weapons", true);
    f.Finish();
    // Weapons are kept in chunk order with no merging by id, so two chunks with the same id give
    // two weapons.
    for (const v3d_CUtilQlmChunkPtr& chunk : chunks) weapons.push_back(ReadWeapon(handler, chunk));
    return weapons;
}

}  // namespace character
