/// An actor for the command benchmarks: it does a little with each of three commands ("go" by `call`,
/// "add" by `callInt`, "label" by `callStr`) and counts what it received; any other command goes to the
/// base, which reports it. Programs that include it link the actor framework (vorak_frm_actor).
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/str.h"

namespace bench {

class WorkerActor : public v3d_CFrmActor {
public:
    void call(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd) override {
        if (cmd != "go") return v3d_CFrmActor::call(info, sender, cmd);
        ++received;
        total += info.GetLength();
    }
    void callInt(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, int param) override {
        if (cmd != "add") return v3d_CFrmActor::callInt(info, sender, cmd, param);
        ++received;
        total += param;
    }
    void callStr(const v3d_CUtilStr& info, v3d_CFrmActor* sender, v3d_CFrmCmd cmd, const v3d_CUtilStr& param) override {
        if (cmd != "label") return v3d_CFrmActor::callStr(info, sender, cmd, param);
        ++received;
        label = param;
        total += label.GetLength();
    }

    /// The registration under a name, for those that find it in a scope.
    v3d_CFrmAdminEntry entry;
    v3d_CUtilStr label;
    long long total = 0;
    long long received = 0;
};

}  // namespace bench
