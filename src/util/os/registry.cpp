#include "util/os/registry.h"

int v3d_UtilRegOpenKey(v3d_UtilRegKey, std::string_view, v3d_UtilRegKey&) {
    return kUtilRegNotFound;
}

int v3d_UtilRegQueryValue(v3d_UtilRegKey, std::string_view, v3d_UtilRegValue&) {
    return kUtilRegNotFound;
}

int v3d_UtilRegReadStr(v3d_UtilRegKey, std::string_view, v3d_CUtilStr&) {
    return kUtilRegNotFound;
}

int v3d_UtilRegReadDword(v3d_UtilRegKey, std::string_view, std::uint32_t&) {
    return kUtilRegNotFound;
}

int v3d_UtilRegEnumKey(v3d_UtilRegKey, int, v3d_CUtilStr&, v3d_CUtilStr&) {
    return kUtilRegNotFound;
}
