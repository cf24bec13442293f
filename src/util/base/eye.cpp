#include "util/base/eye.h"

v3d_CUtilEyeBase::~v3d_CUtilEyeBase() {
    // Loops until empty: a notified eye may attach others, or itself again, to this object.
    while (v3d_CUtilEyeRef* eye = m_firstEye) {
        eye->Unlink();
        eye->OnTargetLost();
    }
}

void v3d_CUtilEyeRef::Set(v3d_CUtilEyeBase* target) noexcept {
    Unlink();
    if (target == nullptr) return;
    m_target = target;
    m_prev = target->m_lastEye;
    if (m_prev != nullptr) {
        m_prev->m_next = this;
    } else {
        target->m_firstEye = this;
    }
    target->m_lastEye = this;
}

void v3d_CUtilEyeRef::Unlink() noexcept {
    if (m_target == nullptr) return;
    if (m_prev != nullptr) {
        m_prev->m_next = m_next;
    } else {
        m_target->m_firstEye = m_next;
    }
    if (m_next != nullptr) {
        m_next->m_prev = m_prev;
    } else {
        m_target->m_lastEye = m_prev;
    }
    m_target = nullptr;
    m_prev = nullptr;
    m_next = nullptr;
}

void v3d_CUtilEyeRef::TakePlaceOf(v3d_CUtilEyeRef& other) noexcept {
    m_target = other.m_target;
    m_prev = other.m_prev;
    m_next = other.m_next;
    if (m_target == nullptr) return;
    if (m_prev != nullptr) {
        m_prev->m_next = this;
    } else {
        m_target->m_firstEye = this;
    }
    if (m_next != nullptr) {
        m_next->m_prev = this;
    } else {
        m_target->m_lastEye = this;
    }
    other.m_target = nullptr;
    other.m_prev = nullptr;
    other.m_next = nullptr;
}
