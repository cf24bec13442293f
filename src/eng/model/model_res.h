/// One standard model file, loaded once for every model object named in it (`v3d_CEngModelStdModelRes`).
///
/// The factory makes a resource for the first name that needs its file; the resource lives while a
/// definition of one of its objects lives, and loads when the first definition is made. It listens to
/// the resource manager for changes of the file: a change loads the file again (also preliminary
/// data), and every definition that took data from the old load is told, drops its data and fetches
/// the new one at its next access. A caller asking for final data makes a preliminary load final.
///
/// Ownership: definitions hold their resource; the factory's list and the resource's list of live
/// definitions hold nothing, their members leave on their own destruction. Failure: a missing or
/// empty file leaves every object without data and reports nothing; an object that the complete file
/// lacks is reported at each fetch. A format error in the file throws out of the load that met it,
/// which is the definition's first fetch or a later one asking for final data; a reload after a change
/// of the file reports it instead, and the definitions keep what they had.
#pragma once

#include "comp/core/res_mgr.h"
#include "eng/interf/file_res.h"
#include "eng/model/model_read.h"
#include "util/base/msg_handler.h"
#include "util/base/str.h"
#include "util/quilm/seq.h"

class v3d_CEngModelStdModelDef;
class v3d_CEngModelStdModelFactory;

class v3d_CEngModelStdModelRes;
extern template class v3d_TEngFileRes<v3d_CEngModelStdModelData, v3d_CEngModelStdModelDef,
                                      v3d_CEngModelStdModelFactory>;

class v3d_CEngModelStdModelRes final
    : public v3d_TEngFileRes<v3d_CEngModelStdModelData, v3d_CEngModelStdModelDef, v3d_CEngModelStdModelFactory> {
public:
    /// fullName is the file's name in the resource manager; info (the caller's location) is argument
    /// 0 of every message.
    v3d_CEngModelStdModelRes(v3d_CEngModelStdModelFactory* factory, v3d_CUtilMsgHandler* handler,
                             v3d_CDrvResMgr* resMgr, const v3d_CUtilStr& info, const v3d_CUtilStr& fullName);

private:
    /// Null for an empty name.
    v3d_CEngModelStdModelDef* NewDef(const v3d_CUtilStr& objectName) override;
    void Read(v3d_CUtilQlmSeqRead& reader, DataMap& objects) override;
};
