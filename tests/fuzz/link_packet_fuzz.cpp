// Packets of a state link as a peer sends them, to a server link or a client link made alone, after
// the peer's true handshake; the client has an image and a binary channel open. The input is a side
// byte, then packets, each a 16-bit big-endian length and that many bytes of records; the checksum in
// front of each is made right (unless the side byte's bit 1 asks for the input's own), so that the
// records are read and not only the checksum.
#include <vector>

#include "eng/emp/block_checksum.h"
#include "eng/interf/client_binary.h"
#include "eng/interf/client_image.h"
#include "eng/link/client_link_imp.h"
#include "eng/link/serv_link_imp.h"
#include "fuzz/fuzz_input.h"
#include "util/stream/mem_stream.h"

namespace {

std::uint32_t Checksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t value = 0;
    for (std::uint8_t b : bytes)
        value = value * v3d_EngEmpChecksumMul + static_cast<std::uint32_t>(static_cast<std::int8_t>(b)) +
                v3d_EngEmpChecksumAdd;
    return value;
}

v3d_CUtilPtr<ByteStream> Packet(std::span<const std::uint8_t> records, bool ownChecksum) {
    std::vector<std::uint8_t> packet;
    if (!ownChecksum) {
        const std::uint32_t sum = Checksum(records);
        for (int shift = 24; shift >= 0; shift -= 8) packet.push_back(static_cast<std::uint8_t>(sum >> shift));
    }
    packet.insert(packet.end(), records.begin(), records.end());
    return new ByteStream(packet);
}

template <class Link>
v3d_CUtilPtr<v3d_CUtilMemStream> Flushed(Link& link) {
    v3d_CUtilPtr<v3d_CUtilMemStream> out = new v3d_CUtilMemStream(nullptr, "fuzz", "packet");
    link.Flush(out.Get());
    out->SetPos(0);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Each side's first packet as the other side's link sends it, its checksum left to the target.
    FuzzWriteSeeds([](const auto& put) {
        MsgRecorder rec;
        const v3d_CUtilPtr<v3d_CEngImpServLink> server =
            new v3d_CEngImpServLink(rec.Handler(), "serv", nullptr, nullptr, "game", "");
        const v3d_CUtilPtr<v3d_CEngImpClientLink> client =
            new v3d_CEngImpClientLink(rec.Handler(), "client", nullptr, nullptr, "game");
        server->Open();
        client->Open();
        for (const bool toClient : {false, true}) {
            const v3d_CUtilPtr<v3d_CUtilMemStream> packet = toClient ? Flushed(*server) : Flushed(*client);
            std::vector<std::uint8_t> bytes(std::size_t(packet->GetSize()));
            if (!bytes.empty()) packet->Read(int(bytes.size()), bytes.data());
            if (bytes.size() < 4) continue;
            const std::size_t records = bytes.size() - 4;
            std::vector<std::uint8_t> input = {std::uint8_t(toClient ? 1 : 0), std::uint8_t(records >> 8),
                                               std::uint8_t(records)};
            input.insert(input.end(), bytes.begin() + 4, bytes.end());
            put(toClient ? "to_client" : "to_server", input);
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool toClient = (data[0] & 1) != 0;
    const bool ownChecksum = (data[0] & 2) != 0;
    MsgRecorder rec;
    const v3d_CUtilPtr<v3d_CEngImpServLink> server =
        new v3d_CEngImpServLink(rec.Handler(), "serv", nullptr, nullptr, "game", "");
    const v3d_CUtilPtr<v3d_CEngImpClientLink> client =
        new v3d_CEngImpClientLink(rec.Handler(), "client", nullptr, nullptr, "game");
    server->Open();
    client->Open();
    // The client's image and binary channel (each id 1) take the image and binary data sent to them.
    const v3d_CUtilPtr<v3d_CEngClientImage> image =
        client->CreateImage("image", nullptr, v3d_EngImageFlag::None, v3d_CEngDefFactories{});
    const v3d_CUtilPtr<v3d_CEngClientBinary> binary = client->CreateBinary();
    try {
        if (toClient) {
            client->Receive(Flushed(*server).Get());
        } else {
            server->Receive(Flushed(*client).Get());
        }
    } catch (const v3d_CUtilMsg&) {
    }
    std::size_t at = 1;
    while (at + 2 <= size) {
        const std::size_t length = std::min<std::size_t>(std::size_t(data[at]) << 8 | data[at + 1], size - at - 2);
        const v3d_CUtilPtr<ByteStream> packet = Packet(FuzzBytes(data + at + 2, length), ownChecksum);
        at += 2 + length;
        try {
            if (toClient) {
                client->Receive(packet.Get());
                Flushed(*client);
            } else {
                server->Receive(packet.Get());
                Flushed(*server);
            }
        } catch (const v3d_CUtilMsg&) {
        }
    }
    return 0;
}
