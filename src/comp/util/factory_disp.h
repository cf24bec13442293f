/// The factory dispatcher: the one factory through which every component of the system is created.
/// It routes a type name "module.component" to the factory registered under the module's name and
/// hands it the part after the first dot (which may hold further dots).
///
/// The dispatcher holds one reference to each registered factory for its whole life; factories are
/// never removed. Module names are compared as exact byte strings. Failures are reported as errors
/// to the request's handler (thrown without one) and answer null; the module factory has normally
/// reported its own reason first, so one failed creation gives two or three reports.
#pragma once

#include "comp/core/factory.h"
#include "comp/core/module.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/cont/map.h"

class v3d_CCompFactoryDisp : public v3d_CCompFactory {
public:
    /// Adds the factory under the name. A null factory is ignored without a report (the module's
    /// admission has reported why); a name already registered is reported and keeps its factory.
    void Register(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& moduleName,
                  v3d_CCompFactory* factory);
    /// Asks the module's entry for a factory (comp/util/module_access.h) and registers it under the name.
    void Admit(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const v3d_CUtilStr& moduleName,
               v3d_CompModuleEntryFn entryFn, v3d_CCompModuleEnv* env);

    /// Null without a report for an empty type name.
    v3d_CUtilPtr<v3d_CCompObj> Create(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info,
                                      const v3d_CUtilStr& typeName, const v3d_CUtilStr& buildKey) override;

    /// The factory registered under the name, or null.
    v3d_CCompFactory* GetFactory(const v3d_CUtilStr& moduleName) const;

private:
    v3d_CUtilMap<v3d_CUtilStr, v3d_CUtilPtr<v3d_CCompFactory>> m_factories;
};
