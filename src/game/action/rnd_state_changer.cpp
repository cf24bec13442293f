/*
 * Flips a character between two meta states on a timer. InitActor reads the configuration,
 * resolves both state names to indices and only then activates the actor; Action adds up frame
 * time and, when the duration is reached, sets the other state and draws the next duration through
 * NextFraction. The generator behind NextFraction is shared by all changers, so a draw made by one
 * moves the sequence on for the others.
 */
#include "game/action/rnd_state_changer.h"

#include <cmath>

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "game/action/meta_state_engine.h"
#include "game/base/singletons.h"
#include "platform/clock.h"

namespace action {

namespace {

struct Generator {
    std::uint32_t counter = 0;
    // A separate flag, because 0 is a valid counter value and can't mean "not seeded yet".
    bool seeded = false;
};

Generator& Random() noexcept {
    return base::GameValue<Generator>();
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int year, int month, int day) {
    // Years are counted from March, which puts the leap day last. For 1970-01-01, y is 1969, era
    // 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
    const int y = year - (month <= 2 ? 1 : 0);
    // Subtracting 399 makes the truncating division round down for negative years: -1 gives era
    // -1, not 0, so yoe stays within 0 to 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

std::uint32_t CalendarSeconds() {
    const platform::CalendarTime now = platform::CalendarNow();
    const std::int64_t days = DaysFromCivil(now.year, now.month, now.day);
    // The sum is formed in 64 bits; the cast keeps the low 32, which is enough for a seed.
    return static_cast<std::uint32_t>(days * 86400 + now.hour * 3600 + now.minute * 60 + now.second);
}

}  // namespace

float RNDStateChanger::NextFraction() noexcept {
    Generator& random = Random();
    if (!random.seeded) SeedRandom(CalendarSeconds());
    // Unsigned arithmetic matters here, as the products are meant to wrap and signed overflow
    // would be undefined. Counter 0 gives r = 1376312589, a fraction of about 0.641.
    const std::uint32_t n = random.counter++;
    const std::uint32_t x = (n << 13) ^ n;
    const std::uint32_t r = (x * (x * x * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
    // In single precision the largest values round up to 2^31, which would give 1.
    const float f = static_cast<float>(r) * 0x1p-31f;
    return f < 1.0f ? f : std::nextafter(1.0f, 0.0f);
}

void RNDStateChanger::SeedRandom(std::uint32_t seed) noexcept {
    Generator& random = Random();
    random.counter = seed;
    random.seeded = true;
}

void RNDStateChanger::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CUtilStr engineName, engineInfo, offName, onName;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().ExtractStr(engineName, engineInfo, "metastateactor", true, {});
    cfg.Require("off_state", offName).Require("on_state", onName);
    cfg.Get("on_mintime", m_onMin, 0.0f).Require("on_maxtime", m_onMax, 0.0f);
    cfg.Get("off_mintime", m_offMin, 0.0f).Require("off_maxtime", m_offMax, 0.0f).Finish();
    cfg.Register(m_entry);
    m_duration = m_offMin;
    zt_CModMetaStateEngine* engine =
        v3d_CompCast<zt_CModMetaStateEngine>(v3d_FrmFindActorReq(scope, engineInfo, engineName));
    m_engine = engine;
    if (engine == nullptr) return;
    // The engine builds its tree once, so these indices stay valid. An unknown name gives -1,
    // which SetStateActive refuses.
    m_offState = engine->FindState(offName);
    m_onState = engine->FindState(onName);
    SetActorState(v3d_FrmActorState::Active);
}

void RNDStateChanger::Action(float frameTime) {
    if (!IsActive()) return;
    m_elapsed += frameTime;
    if (m_elapsed < m_duration) return;
    const bool toOn = !m_on;
    if (zt_CModMetaStateEngine* engine = m_engine.Get()) engine->SetStateActive(toOn ? m_onState : m_offState);
    m_elapsed = 0;
    m_on = toOn;
    const float min = toOn ? m_onMin : m_offMin;
    const float max = toOn ? m_onMax : m_offMax;
    // Uses the limits of the state just entered: with 0.1 to 0.2 and a fraction of 0.5 it lasts
    // 0.15.
    m_duration = min + NextFraction() * (max - min);
}

void RNDStateChanger::call(V3D_FRM_SLOT_PARAMS()) {
    // "trigger" changes only the flag; the elapsed time and duration stay, so the next switch
    // comes when it was already due.
    static constexpr v3d_FrmCmdRow<RNDStateChanger> kRows[] = {
        {"trigger", [](RNDStateChanger& self, v3d_FrmCaller) { self.m_on = true; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

v3d_FrmActorPtr RNDStateChanger::actorCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<RNDStateChanger, v3d_FrmActorPtr> kRows[] = {
        {"get_eyeblinker", [](RNDStateChanger& self, v3d_FrmCaller) -> v3d_FrmActorPtr { return &self; }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::actorCall(info, sender, cmd);
}

void RNDStateChanger::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry);
}

}  // namespace action
