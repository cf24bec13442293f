/*
 * Defines the abstract manager's destructor out of line; the class declares no fields.
 */
#include "drv/interf/gfx_mgr.h"

v3d_CDrvGfxMgr::~v3d_CDrvGfxMgr() = default;
