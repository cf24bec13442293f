/// How an engine server link reports to the actor that owns it: every server binary channel and every
/// server image the link creates is handed to its evaluator once, as soon as it exists.
///
/// The link watches its evaluator through a weak reference (`v3d_CEngServLink::SetEval`); the owner
/// keeps the evaluator alive, and a link whose evaluator died reports to nobody. The objects handed
/// over are borrowed for the call; an evaluator that keeps one takes a counted reference. Images come
/// in creation order, image 0 first. Neither call fails. Main thread only.
#pragma once

#include "comp/core/comp_obj.h"
#include "util/base/eye.h"

class v3d_CEngServBinary;
class v3d_CEngServImage;

class v3d_CEngServLinkEval : public v3d_CCompObj, public v3d_CUtilEyeBase {
public:
    ~v3d_CEngServLinkEval() override = default;

    /// The channel that carries the link's named command streams.
    virtual void OnBinaryCreated(v3d_CEngServBinary& binary) = 0;
    virtual void OnImageCreated(v3d_CEngServImage& image) = 0;
};
