/// An observer that tells its registry which object it belongs to: when the observed position,
/// definition or kind changes, it calls a member of the registry with the object's id.
///
/// The notice is a member of the object's record and dies with it, leaving whatever it observes. Like
/// every observer it is one-shot (util/cont/notify.h): the registry attaches it again when it wants to
/// hear of the next change.
#pragma once

#include "util/cont/notify.h"

template <class Owner>
class v3d_CEngSpaceNotice final : public v3d_CUtilNotify {
public:
    using Callback = void (Owner::*)(int id);

    v3d_CEngSpaceNotice(Owner& owner, Callback callback, int id) noexcept
        : m_owner(owner), m_callback(callback), m_id(id) {}

    void OnNotify() override { (m_owner.*m_callback)(m_id); }

private:
    Owner& m_owner;
    Callback m_callback;
    int m_id;
};
