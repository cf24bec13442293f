#include "drv/interf/net_eng.h"

v3d_CDrvNetEng::~v3d_CDrvNetEng() = default;
