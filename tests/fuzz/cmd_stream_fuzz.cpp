// The engine's command streams, as recorded and replayed, into an engine base that takes nothing.
#include "eng/emp/cmd_stream.h"
#include "eng/interf/emp_base.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A few commands of each argument kind, as the writer sends them.
    FuzzWriteSeeds([](const auto& put) {
        v3d_CUtilPtr<ByteStream> stream = new ByteStream;
        v3d_CEngEmpSend writer(stream.Get());
        writer.Reset();
        writer.SetResBase("data/world");
        writer.ExecBlock("fuzz", "init.cdr", 100001);
        writer.AdvanceSimTime(0.02f);
        writer.CreatePosGen(100002, "fuzz", "figure.skl");
        writer.TexGoto(100003, 0.5f);
        writer.DestroyPosGen(100002);
        put("commands", stream->Bytes());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    v3d_CUtilPtr<ByteStream> in = FuzzStream(data, size, nullptr);
    v3d_CEngEmpBase sink;
    try {
        EngEmp_ReadAllCommands("fuzz", sink, *in);
    } catch (const v3d_CUtilMsg&) {
    }
    return 0;
}
