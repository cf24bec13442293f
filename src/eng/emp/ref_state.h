/// Reference state resources: a whole engine state recorded as a command stream in a resource file,
/// protected by the block checksum and stamped with the engine's version id, and the stage that makes
/// a client check that it holds the same resource.
///
/// Layout: 4 bytes, the big-endian block checksum of every following byte; the version id text
/// (`v3d_EngEmpRefStateVersion` and a zero byte); then the replay of a store as a command stream,
/// beginning with `Reset` (eng/emp/cmd_stream.h).
///
/// `v3d_CEngEmpExecBlock` is the first stage of a client image. It takes `ExecBlock` out of the
/// pipeline and checks it; every other command passes to its target as through the delegate. The
/// check opens the named resource through the resource manager (a counted reference given at
/// construction; without one nothing is checked) and throws, leaving the image as it was, when the
/// resource is missing (`kNotFound`), when the stored or the computed checksum is not the expected one
/// (`kChecksumMismatch`), or when the version id differs (`kIdentMismatch`). The resource's commands
/// are never executed: the state reaches the client as ordinary commands.
#pragma once

#include <cstdint>

#include "comp/core/res_mgr.h"
#include "eng/emp/delegate.h"
#include "util/base/msg.h"
#include "util/base/ptr.h"
#include "util/stream/stream.h"

class v3d_CEngEmpStore;

/// The engine's version id in every reference state resource.
inline constexpr const char* v3d_EngEmpRefStateVersion = "cvsds5o_h82m9b";

class v3d_CEngEmpExecBlock : public v3d_CEngEmpDelegate {
public:
    /// Arguments: 0 the command's context, 1 the resource name.
    static constexpr v3d_UtilMsgDef kNotFound{"eng/imp/emp/eng_emp_execblock.ref_res_not_found",
                                              "[0:]Reference state resource \"[1]\" not found."};
    static constexpr v3d_UtilMsgDef kChecksumMismatch{"eng/emp/eng_emp_execblock.checksum_mismatch",
                                                      "[0:]Checksum error in reference state resource \"[1]\"."};
    /// Further arguments: 2 the version found, 3 the version expected.
    static constexpr v3d_UtilMsgDef kIdentMismatch{
        "eng/emp/eng_emp_execblock.ident_mismatch",
        "[0:]Block execution version in reference state resource \"[1]\" does not match: found \"[2]\", "
        "expected \"[3]\"."};

    explicit v3d_CEngEmpExecBlock(v3d_CDrvResMgr* resMgr, v3d_CEngEmpBase* target = nullptr);
    ~v3d_CEngEmpExecBlock() override;

    /// An empty resource name checks nothing. Never passed on.
    void ExecBlock(const v3d_CUtilStr& context, const v3d_CUtilStr& resource, int checksum) override;

private:
    v3d_CUtilPtr<v3d_CDrvResMgr> m_resMgr;
};

/// Writes the store (none: no commands) as a reference state from the stream's position on, and
/// leaves the stream at the end. The stream must be readable as well, for the checksum. The store's
/// modes are brought to its clocks.
void EngEmp_WriteRefState(v3d_CUtilStream& stream, v3d_CEngEmpStore* store);
/// The checksum stored at the start of a reference state resource, read from position 0; what the
/// engine state keeps for the resource it names to its clients.
std::uint32_t EngEmp_ReadRefStateChecksum(v3d_CUtilStream& stream);
