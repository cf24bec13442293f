#include "drv/interf/input_mgr.h"

v3d_CDrvInputMgr::~v3d_CDrvInputMgr() = default;
