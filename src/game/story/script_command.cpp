/*
 * Reads a text field and derives an identity from it by name, with empty text as the default.
 */
#include "game/story/script_command.h"

#include "util/quilm/extract.h"

namespace story {

world::Identity ReadIdentityField(v3d_CUtilQlmExtract& fields, const char* name, bool required) {
    v3d_CUtilStr text;
    if (required) {
        fields.Require(name, text, v3d_CUtilStr());
    } else {
        fields.Get(name, text, v3d_CUtilStr());
    }
    return world::Identity::FromName(text.View());
}

}  // namespace story
