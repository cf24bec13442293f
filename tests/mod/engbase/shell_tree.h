// What the trees booted by the application shell over the fake drivers share: the configuration file
// with a windowed mode on the fake graphics manager, the root group that opens with the configuration,
// window context, graphics and graphics environment actors, the state and view port actors, and a
// fixture that starts from those modules and shuts the tree down after the test.
#pragma once

#include <span>
#include <string>

#include "app/shell/shell_fixture.h"
#include "mod/io/fake_drivers.h"

namespace {

/// The configuration entries of the window context, graphics and graphics environment.
constexpr const char* kShellTreeGfxConfig = R"(
context { type "iotest.ctx" param { } }
gfx { type "iotest.gfxmgr" param { } device "" width 720 height 480 depth 32 frequency 0 reportinfo 0 fullscreen 0
      quality 0 singlebuffer 0 software 0 synch 0 noextensions 0 nostencil 0 nobatchobj 0 reportfullscr 0 }
info { gfxbase 0 gfxstat 0 }
view { gfxmodepat "*" texscale 1.0 texcompress 0 }
)";

/// The configuration entries a view port reads, after those of kShellTreeGfxConfig.
constexpr const char* kShellTreeViewConfig = R"(proj_world { open_x 0.0 open_y 0.0 center_x 0.0 center_y 0.0 }
viewport { meshwire 0 boundwire 0 collwire 0 wiredepthtest 0 fillwire 0 hide 0 visibtest 0 strictvisib 0
           loginstnames 0 render_cull_pix 0.0 render_mesh_pix 0.0 visib_mesh_pix 0.0 }
)";

/// The root group, its graphics first ("cfg" over cfg.qlm, "ctx", "gfxeng", "gfxenv"), then the children.
inline std::string ShellTreeRoot(const std::string& children) {
    return std::string(R"(scope "root" name "root" deleg_target "gfxeng" child_type "mod_core.group"
child_param { children
  { type "mod_qlm.data" param { name "cfg" res "cfg.qlm" } }
  { type "mod_io.ctx" param { name "ctx" src_actor "" src_cmd "" extconfig_actor "cfg" extconfig_entry_param "context" } }
  { type "mod_io.gfxeng" param { name "gfxeng" ctx "ctx" extconfig_actor "cfg" extconfig_entry_param "gfx"
                                 extconfig_entry_info_base "info.gfxbase" extconfig_entry_info_stat "info.gfxstat" } }
  { type "mod_engbase.gfxenv" param { name "gfxenv" gfxeng "gfxeng" feature_array extconfig_actor "cfg"
        extconfig_entry_gfxmodepat "view.gfxmodepat" extconfig_entry_texscale "view.texscale"
        extconfig_entry_texcompress "view.texcompress" } }
)") + children +
           "}\n";
}

/// The shader program factory "prog", the batch manager "batch", the standard shader factory "shf" over
/// them and the texture factory "tex", and the shader manager "shm" over "shf".
constexpr const char* kShellTreeShaders = R"(  { type "mod_engbase.stdshaderprogfactory" param { name "prog" } }
  { type "mod_engbase.stdgfxbatchmgr" param { name "batch" } }
  { type "mod_engbase.stdshaderfactory" param { name "shf" bitmapparser "" texfactory "tex"
        shaderprogfactory "prog" gfxbatchmgr "batch" } }
  { type "mod_engbase.shadermgr" param { name "shm" shaderfactory "shf" } }
)";

/// The object and engine factories "obj" and "eng", the state factory "sf" over the factories given
/// (after its engine factory) and the state "state_world".
inline std::string ShellTreeState(const std::string& factories) {
    return R"(  { type "mod_engbase.stdobjfactory" param { name "obj" } }
  { type "mod_engbase.engfactory" param { name "eng" factory_type "eng_imp.eng_factory" } }
  { type "mod_engbase.statefactory" param { name "sf" engfactory "eng" )" +
           factories + R"( } }
  { type "mod_engbase.state" param { name "state_world" statefactory_actor "sf" statefactory_cmd "create_stateobj" } }
)";
}

/// The view port "viewport_world" over kShellTreeViewConfig and the view context "vc" that targets it.
constexpr const char* kShellTreeViewPort =
    R"(  { type "mod_engbase.viewport" param { name "viewport_world" target_neg_x 0.0 target_neg_y 0.0 target_neg_z 0.0
        target_pos_x 1.0 target_pos_y 1.0 target_pos_z 1.0 next "" coupled 0 extconfig_actor "cfg"
        extconfig_entry_proj "proj_world" extconfig_entry_param "viewport" renderstat "" proj_ortho 0
        proj_open_x 0.0 proj_open_y 0.0 proj_center_x 0.0 proj_center_y 0.0 proj_neg_z 0.1 proj_pos_z 100.0 } }
  { type "mod_engbase.viewctx" param { name "vc" gfxenv "gfxenv" targets "viewport_world" } }
)";

// The shell's helpers for trees of probes are of no use here.
[[maybe_unused]] const auto kUnusedProbeChild = &ProbeChild;
[[maybe_unused]] const auto kUnusedRootFile = &RootFile;

/// A player of the given modules with the configuration in cfg.qlm; the tree is shut down after the test.
class ShellTreeTest : public ShellTest {
protected:
    ShellTreeTest(std::span<const v3d_AppModule> modules, const std::string& config) {
        program.modules = modules;
        FakeGfxMgr::lastEngine = nullptr;
        MemFiles()["cfg.qlm"] = config;
    }
    ~ShellTreeTest() override {
        if (player && player->m_root) App_Shutdown(*player);
        FakeGfxMgr::lastEngine = nullptr;
    }

    v3d_CFrmActor* Find(const char* name) const { return player->m_root->GetInner()->GetScope()->FindActor(name); }
};

}  // namespace
