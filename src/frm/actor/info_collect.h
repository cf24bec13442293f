/// A shared carrier of information text: the information display of the I/O layer hands one out, and
/// every actor that contributes to the display appends its text to it. Whoever fetched it holds it
/// counted; the text is freed with the object.
#pragma once

#include "comp/core/comp_obj.h"
#include "util/base/str_buf.h"

class v3d_CFrmInfoCollect : public v3d_CCompObj {
public:
    v3d_CFrmInfoCollect() = default;

    /// Empty after construction.
    v3d_CUtilStrBuf m_Text;
};
