/// The sim-time filter: makes a client image's local clock follow its simulation clock.
///
/// Every simulation step is passed on as itself followed by a local step of the same length; local
/// steps that reach the filter are dropped; all other commands pass as through the delegate. The owner
/// sets the target before the first command.
#pragma once

#include "eng/emp/delegate.h"

class v3d_CEngEmpOnlySimTime : public v3d_CEngEmpDelegate {
public:
    using v3d_CEngEmpDelegate::v3d_CEngEmpDelegate;

    void AdvanceSimTime(float dt) override;
    void AdvanceLocalTime(float dt) override;
};
