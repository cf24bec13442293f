#include "drv/interf/input_dev.h"

v3d_CDrvInputDev::~v3d_CDrvInputDev() = default;
