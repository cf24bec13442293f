/*
 * Loads a navigation graph while its actor is being set up, then answers path, sight and sweep
 * questions on demand. InitActor reads the parameters, finds the state actor and loads the graph
 * before the actor goes Active. Path queries then run on that one graph through one finder, while
 * sight and sweep queries go to the watched engine state and work on a memory stack picked for
 * each call. The second actor goes through the same setup without a file.
 */
#include "game/nav/navigation_graph_actor.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "comp/core/res_mgr.h"
#include "frm/actor/config.h"
#include "frm/actor/env.h"
#include "frm/eng/coll/frm_coll.h"
#include "game/nav/world_collision.h"
#include "mod/engobj/actor_refs.h"
#include "util/base/msg.h"
#include "util/math/mat3x3.h"
#include "util/mem/mem_stack.h"

namespace nav {

namespace {

constexpr v3d_UtilMsgDef kInit{"vorak_ext/mod/engobj/navigationgraphactor.init",
                               "[0:]NavigationGraphActor initialized."};
constexpr v3d_UtilMsgDef kNotFound{"NavigationGraphActor::LoadNavigationGraph", "[0:] Resource not found. \"[1]\"."};
constexpr v3d_UtilMsgDef kMakeGraphInit{"vorak_ext/mod/engobj/pathfindermakegraph.init",
                                        "[0:]PathfinderMakeGraph initialized."};

/// The sweep sees the instances whose kind word has bit 2 clear.
constexpr int kSweepKindMask = 4;
constexpr int kSweepKindValue = 0;

// Prefers the stack of the actor's environment and falls back to the engine state's. The result
// can still be null, so both callers test it before use.
v3d_CUtilMemStack* StackOf(const v3d_CFrmActor& actor, v3d_CEngState& state) {
    const v3d_CFrmEnv* env = actor.GetEnv();
    if (env != nullptr && env->GetMemStack() != nullptr) return env->GetMemStack();
    return state.GetMemStack();
}

/// The whole stream; empty for a stream that tells no size.
std::vector<std::uint8_t> ReadAll(v3d_CUtilStream& stream) {
    const std::int64_t size = stream.GetSize();
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!bytes.empty()) stream.ReadBytes(std::as_writable_bytes(std::span(bytes)));
    return bytes;
}

}  // namespace

// Both objects exist from construction on, because GetGraph and FindPath dereference them without
// a check.
NavigationGraphActor::NavigationGraphActor() : m_graph(new DynamicNavGraph), m_finder(new PathFinder) {}

void NavigationGraphActor::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr stateName;
    cfg.Name().Require("filename", m_fileName);
    // Taken straight after the filename is read, since the next Require replaces the last info;
    // loading passes it on with the request and the error message.
    m_fileInfo = cfg.GetLastInfo();
    cfg.Require("state", stateName);
    const v3d_CUtilStr stateInfo = cfg.GetLastInfo();
    cfg.Finish();
    cfg.Register(m_entry);
    m_state = v3d_ModEngObjStateOf(*this, stateInfo, v3d_FrmFindActorReq(scope, stateInfo, stateName)).Get();
    v3d_UtilMsgInfo(GetMsgHandler(), kInit, cfg.GetConfigNameInfo());
    // Loads before the actor goes Active, so the graph is filled by then. A failed load does not
    // stop the setup.
    LoadNavigationGraph();
    SetActorState(v3d_FrmActorState::Active);
}

void NavigationGraphActor::LoadNavigationGraph() {
    if (m_fileName.IsEmpty()) return;
    const v3d_CUtilStr path = v3d_CUtilStr(kFolder) + m_fileName;
    v3d_CDrvResMgr* resMgr = GetEnv() != nullptr ? GetEnv()->GetResMgr() : nullptr;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool final = false;
    if (resMgr != nullptr) {
        resMgr->GetResource(stream, final, nullptr, m_fileInfo, path, true, v3d_DrvResGenerosity::WantFinal);
    }
    // A missing environment or resource manager also ends here, because the stream was then never
    // set.
    if (!stream) {
        v3d_UtilMsgError(GetMsgHandler(), kNotFound, m_fileInfo, path);
        return;
    }
    // The bytes are copied out first, so the stream can be closed before parsing starts.
    const std::vector<std::uint8_t> bytes = ReadAll(*stream);
    stream->Close();
    NavGraph_Read(bytes, *m_graph, GetMsgHandler(), path);
    // Pieces cut around obstacles count up from the highest loaded index from the start.
    m_graph->Reset();
}

v3d_CUtilPtr<Path> NavigationGraphActor::FindPath(NavGraphNode& start, NavGraphNode& goal) {
    return m_finder->FindPath(*m_graph, start, goal, kNodeLimit);
}

float NavigationGraphActor::LineOfSight(const NavVec3f& a, const NavVec3f& b) {
    v3d_CEngState* state = m_state.Get();
    // The state is fetched anew on each call because it may have gone since InitActor.
    if (m_scope == nullptr || state == nullptr || !a.IsFinite() || !b.IsFinite()) return -1.0f;
    v3d_CUtilMemStack* stack = StackOf(*this, *state);
    if (stack == nullptr) return -1.0f;
    const NavVec3f up{0, 0, 1.0f};
    float distance = 0;
    // The 1.0 for a free line is a flag, not a length.
    if (CollisionSegmentDistance(a + up, b + up, {*state, *stack}, distance)) return 1.0f;
    return distance;
}

bool NavigationGraphActor::SweepTest(const NavVec3f& a, const NavVec3f& b, float w, float d, int walkerPos,
                                     int aimPos) {
    v3d_CEngState* state = m_state.Get();
    if (m_scope == nullptr || state == nullptr) return false;
    v3d_CUtilMemStack* stack = StackOf(*this, *state);
    if (stack == nullptr) return false;
    const NavVec3f u = NormalisedOrZero(b - a);
    if (u.IsZero()) return true;
    v3d_CUtilMat3x3<float> axes{};
    axes.At(0, 0) = w;
    axes.At(1, 1) = d;
    axes.At(2, 2) = std::max(w, d);
    // The centre starts w along the move and the sweep is 2 w shorter, so the body's ends match a
    // and b. From (0,0,0) to (4,0,0) with w 0.5, the centre goes from x 0.5 to 3.5 and the body
    // covers x 0 to 4.
    NavVec3f position = a + u * w + NavVec3f{0, 0, 0.5f};
    NavVec3f displacement;
    // Declared before the touches, so it is destroyed after them and gives back the stack memory
    // last.
    v3d_CUtilMemStackFrame frame(*stack);
    v3d_CEngFrmCollTouches touches;
    return FrmColl_QueryA(touches, displacement, *stack, position, *state, -1, 0, {0, 0, 0}, axes, walkerPos, aimPos,
                          kSweepKindMask, kSweepKindValue, (b - a) - u * (2 * w));
}

PathFinderMakeGraph::PathFinderMakeGraph() : m_graph(new NavGraph) {}

void PathFinderMakeGraph::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr stateName;
    cfg.Name().Require("state", stateName);
    const v3d_CUtilStr stateInfo = cfg.GetLastInfo();
    // Both parameters must be read before this call, as in the other InitActor.
    cfg.Finish();
    cfg.Register(m_entry);
    m_state = v3d_ModEngObjStateOf(*this, stateInfo, v3d_FrmFindActorReq(scope, stateInfo, stateName)).Get();
    v3d_UtilMsgInfo(GetMsgHandler(), kMakeGraphInit, cfg.GetConfigNameInfo());
    SetActorState(v3d_FrmActorState::Active);
}

}  // namespace nav
