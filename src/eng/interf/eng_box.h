/// The box handle: an axis-aligned bound volume at a position, classified by an ilk (an int and a
/// text). Its bound is a center in the frame of the box's position and half extents along that frame's
/// axes, as stored, never a minimum and maximum. Every setter sends its command always; the handle keeps
/// a counted reference to its position.
#pragma once

#include "eng/interf/emp_commands.h"
#include "eng/interf/eng_handle.h"

class v3d_CEngPos;

class v3d_CEngBox : public v3d_CEngHandle {
public:
    virtual void SetIlkInt(int value) = 0;
    virtual int GetIlkInt() const = 0;
    virtual void SetIlkStr(const v3d_CUtilStr& value) = 0;
    virtual v3d_CUtilStr GetIlkStr() const = 0;
    virtual void SetPos(v3d_CEngPos* pos) = 0;
    virtual v3d_CEngPos* GetPos() const = 0;
    virtual void SetBounds(const v3d_EngVec3f& center, const v3d_EngVec3f& halfExtents) = 0;
    virtual void GetBounds(v3d_EngVec3f& center, v3d_EngVec3f& halfExtents) const = 0;
};
