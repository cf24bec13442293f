/*
 * Passes the code to `_exit`, which does not return to the caller.
 */
#include "platform/immediate_exit.h"

#include <unistd.h>

namespace platform {

void ExitImmediately(int code) {
    _exit(code);
}

}  // namespace platform
