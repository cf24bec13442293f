/// How many C++ allocations the test program has made so far. The OpenGL implementation allocates
/// with malloc, which is not counted: its memory is its own business.
#pragma once

long CountedAllocations();
