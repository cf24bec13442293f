#include "mod/engbase/obj_actor.h"
