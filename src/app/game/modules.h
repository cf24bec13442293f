/// The game's four modules: `eng_posgen_zantor` (the game's position generators), `eng_shader_zantor`
/// (the game's shaders), `mod_action_zantor` (the action module's actors) and `mod_engobj_zantor` (every
/// other game actor, the pack-file manager and the preferences), each an entry function that the
/// application shell registers under the module's name after the engine's modules.
///
/// Each factory is a component table (comp/core/comp_table.h) with the convention of every module: a
/// wrong build tag gives no entry, a wrong build key reports the version error and then the unknown
/// type, names are compared exactly and in table order, and a name the table does not hold reports
/// the unknown type and gives null. The tables in modules.cpp are the one place where the game's
/// component names are listed; the factory of `mod_engobj_zantor` keeps the module environment.
#pragma once

#include "comp/core/comp_table.h"
#include "comp/core/module.h"

v3d_CCompModuleEntry* zt_EngPosGenZantorEntry(const char* buildTag);
v3d_CCompModuleEntry* zt_EngShaderZantorEntry(const char* buildTag);
v3d_CCompModuleEntry* zt_ModActionZantorEntry(const char* buildTag);
v3d_CCompModuleEntry* zt_ModEngObjZantorEntry(const char* buildTag);

/// The tables, in the order their names are compared.
v3d_CompTable zt_EngPosGenZantorComponents();
v3d_CompTable zt_EngShaderZantorComponents();
v3d_CompTable zt_ModActionZantorComponents();
v3d_CompTable zt_ModEngObjZantorComponents();

/// Lets the game reach what the shell owns: the level packages and the loading screen's pictures among
/// the pack files; and connects the ports that game parts serve to one another without an actor: the
/// display of the interface renderer, the loading screen and the converter's inputs shown in texts.
/// The program calls it once the packs are open; it may be called again.
void zt_ConnectGamePorts();
