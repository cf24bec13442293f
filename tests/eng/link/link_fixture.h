// Helpers for link tests: packets as byte vectors, carried by hand between two links, the checksum
// folded independently of the code under test, and an evaluator that records what a server link
// makes and can attach a state to each new server image at once.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "eng/emp/block_checksum.h"
#include "eng/interf/eng_state.h"
#include "eng/interf/packet_eval.h"
#include "eng/interf/serv_binary.h"
#include "eng/interf/serv_image.h"
#include "eng/interf/serv_link_eval.h"
#include "eng/link/binary_imp.h"
#include "eng/link/client_image_imp.h"
#include "eng/link/client_link_imp.h"
#include "eng/link/serv_image_imp.h"
#include "eng/link/serv_link_imp.h"
#include "util/base/msg.h"
#include "util/stream/mem_stream.h"
#include "util/stream/stream_copy.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

/// The block checksum from its definition: each byte taken as signed, value = value * multiplier +
/// byte + addend, modulo 2^32.
inline std::uint32_t FoldByHand(std::uint32_t value, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes)
        value = value * v3d_EngEmpChecksumMul + static_cast<std::uint32_t>(static_cast<std::int8_t>(b)) +
                v3d_EngEmpChecksumAdd;
    return value;
}

inline void PutBE32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline std::uint32_t GetBE32(const Bytes& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | bytes.at(at + i);
    return v;
}

/// A packet of the given bodies, with its checksum right.
inline Bytes MakePacket(const std::vector<Bytes>& bodies) {
    Bytes rest;
    for (const Bytes& body : bodies) {
        PutBE32(rest, static_cast<std::uint32_t>(body.size()));
        rest.insert(rest.end(), body.begin(), body.end());
    }
    Bytes packet;
    PutBE32(packet, FoldByHand(0, rest));
    packet.insert(packet.end(), rest.begin(), rest.end());
    return packet;
}

/// A handshake body: the engine key and the protocol text, each zero-terminated.
inline Bytes Handshake(const std::string& engine, const std::string& protocol) {
    Bytes body(engine.begin(), engine.end());
    body.push_back(0);
    body.insert(body.end(), protocol.begin(), protocol.end());
    body.push_back(0);
    return body;
}

inline Bytes Typed(std::uint32_t code, std::uint32_t id, const Bytes& payload = {}) {
    Bytes body;
    PutBE32(body, code);
    PutBE32(body, id);
    body.insert(body.end(), payload.begin(), payload.end());
    return body;
}

inline v3d_CUtilPtr<v3d_CUtilMemStream> StreamOf(std::span<const std::uint8_t> bytes) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream(new v3d_CUtilMemStream(nullptr, "test", "packet"));
    if (!bytes.empty()) stream->Write(static_cast<int>(bytes.size()), bytes.data());
    stream->SetPos(0);
    return stream;
}

inline Bytes BytesOf(v3d_CUtilMemStream& stream) {
    const auto data = stream.GetData();
    return Bytes(data.begin(), data.end());
}

template <class Link>
Bytes Flushed(Link& link) {
    const v3d_CUtilPtr<v3d_CUtilMemStream> out(new v3d_CUtilMemStream(nullptr, "test", "out"));
    link.Flush(out.Get());
    return BytesOf(*out);
}

template <class Link>
void Deliver(Link& link, const Bytes& packet) {
    const v3d_CUtilPtr<v3d_CUtilMemStream> in = StreamOf(packet);
    link.Receive(in.Get());
}

/// Flushes one end and hands the packet to the other; a failed end flushes nothing to carry.
template <class From, class To>
Bytes Carry(From& from, To& to) {
    Bytes packet = Flushed(from);
    if (!packet.empty()) Deliver(to, packet);
    return packet;
}

/// The key of the message that f throws; empty when it throws none.
template <class F>
std::string ThrownKey(F f) {
    try {
        f();
    } catch (const v3d_CUtilMsg& msg) {
        return std::string(msg.m_Code.View());
    }
    return "";
}

/// Keeps the blocks that arrive, as bytes.
class BlockRecorder final : public v3d_CEngPacketEval {
public:
    void Receive(v3d_CUtilStream& block) override {
        Bytes bytes(static_cast<std::size_t>(block.GetRemain()));
        if (!bytes.empty()) block.Read(static_cast<int>(bytes.size()), bytes.data());
        blocks.push_back(bytes);
    }
    std::vector<Bytes> blocks;
};

/// Records the server objects a link makes, keeps them, and hands each new image the state (when
/// one is set) inside `OnImageCreated`, as the engine's own evaluator does.
class LinkEval final : public v3d_CEngServLinkEval {
public:
    void OnBinaryCreated(v3d_CEngServBinary& binary) override {
        binaries.push_back(&binary);
        binary.SetTargetEye(received.Get());
    }
    void OnImageCreated(v3d_CEngServImage& image) override {
        images.push_back(&image);
        if (state) image.SetState(state.Get());
    }

    v3d_CUtilPtr<v3d_CEngState> state;
    std::vector<v3d_CUtilPtr<v3d_CEngServBinary>> binaries;
    std::vector<v3d_CUtilPtr<v3d_CEngServImage>> images;
    v3d_CUtilPtr<BlockRecorder> received{new BlockRecorder};
};

}  // namespace
