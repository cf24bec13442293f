#include "util/base/ptr.h"

#include <limits>

void v3d_CUtilPtrBase::Destroy() {
    // Derived destructors may still hand the object to code that takes a counted pointer on it (an
    // eye is still readable there). A count far from 0 keeps that pointer's release from destroying
    // the object a second time.
    m_refCount = std::numeric_limits<int>::max() / 2;
    delete this;
}

void v3d_UtilPtrRelease(v3d_CUtilPtrBase* object) {
    if (object != nullptr) object->Release();
}
