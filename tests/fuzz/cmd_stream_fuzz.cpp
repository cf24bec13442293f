// The engine's command streams, as recorded and replayed, into an engine base that takes nothing.
#include "eng/emp/cmd_stream.h"
#include "eng/interf/emp_base.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    v3d_CUtilPtr<ByteStream> in = FuzzStream(data, size, nullptr);
    v3d_CEngEmpBase sink;
    try {
        EngEmp_ReadAllCommands("fuzz", sink, *in);
    } catch (const v3d_CUtilMsg&) {
    }
    return 0;
}
