// A loop-back network driver for the link tests: listening points and connections inside one
// process. Connect finds the listener of the address and queues the server end for Accept; every
// packet sent on one end is copied whole into the other end's queue. `Cut` fails both ends, as a
// dropped connection does; the driver counts the closes per id.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "drv/interf/net_eng.h"
#include "util/stream/mem_stream.h"

namespace {

// Argument [0] is the id of the listening or link that failed.
constexpr v3d_UtilMsgDef kLoopCut{"test/loop_net.cut", "[0:]Connection cut."};
constexpr v3d_UtilMsgDef kLoopNoListener{"test/loop_net.no_listener", "[0:]Nobody listens at [1]."};

// Listenings and links share one id counter, so an id is unique across both and 0 stays free to
// mean none. A failed entry stays in its map until it is closed, so the owner can still ask about
// it.
class LoopNet final : public v3d_CDrvNetEng {
public:
    void Init(v3d_CUtilMsgHandler*, const v3d_CUtilStr&, v3d_CCompFactoryDisp*, v3d_CUtilMemStack*,
              v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CFrmAdmin*, v3d_CUtilQlmChunk*) override {}

    int Listen(const v3d_CUtilStr&, const v3d_CUtilStr& address) override {
        const int id = ++m_nextId;
        m_listens[id].address = std::string(address.View());
        return id;
    }
    // The count check comes first, since operator[] would create an entry for an unknown id, and
    // new entries start out valid.
    bool IsListenValid(int id) override { return m_listens.count(id) != 0 && m_listens[id].valid; }
    v3d_CUtilMsg GetListenError(int id) override { return v3d_CUtilMsg(kLoopCut, std::to_string(id).c_str()); }
    // Counts ids that are already gone too, so a double close shows as 2.
    void CloseListen(int id) override {
        ++closedListens[id];
        m_listens.erase(id);
    }
    // Hands out one waiting connection per call, oldest first, or 0. Calls on a closed id count as
    // well, which lets a test show that polling has ended.
    int Accept(int id, const v3d_CUtilStr&) override {
        ++accepts[id];
        auto found = m_listens.find(id);
        if (found == m_listens.end() || found->second.waiting.empty()) return 0;
        const int link = found->second.waiting.front();
        found->second.waiting.pop_front();
        return link;
    }
    int Connect(const v3d_CUtilStr&, const v3d_CUtilStr& address) override {
        const int client = ++m_nextId;
        // The reference stays valid while the server end is added below, because a std::map does
        // not move its elements.
        Link& c = m_links[client];
        for (auto& [id, listen] : m_listens) {
            if (listen.address != address.View()) continue;
            // With one listener under id 1, the first connection gets client 2 and server 3. Each
            // names the other as its peer, and 3 waits for Accept.
            const int server = ++m_nextId;
            c.peer = server;
            m_links[server].peer = client;
            listen.waiting.push_back(server);
            return client;
        }
        // With no listener the caller still gets an id, but of a link that has already failed and
        // carries the error.
        c.valid = false;
        c.error = v3d_CUtilMsg(kLoopNoListener, "loop", address);
        return client;
    }
    bool IsLinkValid(int id) override { return m_links.count(id) != 0 && m_links[id].valid; }
    v3d_CUtilMsg GetLinkError(int id) override { return m_links[id].error; }
    void CloseLink(int id) override {
        ++closedLinks[id];
        // Removes this end only. The other end stays as it was, and what it sends from then on is
        // dropped for want of a peer.
        m_links.erase(id);
    }
    v3d_CUtilStr GetLocalAddr(int id) override { return ("loop#" + std::to_string(id)).c_str(); }
    v3d_CUtilStr GetPeerAddr(int id) override { return ("loop#" + std::to_string(m_links[id].peer)).c_str(); }
    void SendPacket(int id, v3d_CUtilStream& packet) override {
        auto found = m_links.find(id);
        if (found == m_links.end() || !found->second.valid) return;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(packet.GetSize()));
        // The copy starts at the beginning, wherever the caller left the position.
        packet.SetPos(0);
        if (!bytes.empty()) packet.Read(static_cast<int>(bytes.size()), bytes.data());
        sentBytes[id] += bytes.size();
        auto peer = m_links.find(found->second.peer);
        if (peer != m_links.end()) peer->second.queue.push_back(std::move(bytes));
    }
    v3d_CUtilPtr<v3d_CUtilStream> ReceivePacket(int id) override {
        auto found = m_links.find(id);
        // Validity is not asked, so packets that arrived before a Cut can still be fetched.
        if (found == m_links.end() || found->second.queue.empty()) return nullptr;
        const std::vector<std::uint8_t> bytes = std::move(found->second.queue.front());
        found->second.queue.pop_front();
        v3d_CUtilPtr<v3d_CUtilStream> stream = new v3d_CUtilMemStream(nullptr, "loop", "packet");
        if (!bytes.empty()) stream->Write(static_cast<int>(bytes.size()), bytes.data());
        // Writing moved the position to the end, and the receiver reads from the start.
        stream->SetPos(0);
        return stream;
    }
    v3d_CDrvNetLinkStats GetLinkStats(int) override { return stats; }
    bool IsSendBusy(int) override { return busy; }

    /// Fails both ends of the connection.
    void Cut(int id) {
        // Both ids are copied into the list before the loop changes anything. The entries remain,
        // so each end can still read its error and be closed.
        for (const int end : {id, m_links[id].peer}) {
            m_links[end].valid = false;
            m_links[end].error = v3d_CUtilMsg(kLoopCut, std::to_string(end).c_str());
        }
    }
    /// Fails the listening.
    void FailListen(int id) { m_listens[id].valid = false; }

    // The counters outlive the entries they count for, so tests can read them after a close.
    std::map<int, int> closedListens;
    std::map<int, int> closedLinks;
    std::map<int, int> accepts;
    std::map<int, std::size_t> sentBytes;
    v3d_CDrvNetLinkStats stats;
    bool busy = false;

private:
    struct ListenPoint {
        std::string address;
        bool valid = true;
        // Server ends made by Connect and not yet accepted, oldest first.
        std::deque<int> waiting;
    };
    struct Link {
        // Id of the other end, or 0 when nobody listened.
        int peer = 0;
        bool valid = true;
        v3d_CUtilMsg error;
        // Packets that arrived at this end, not those it sent.
        std::deque<std::vector<std::uint8_t>> queue;
    };

    int m_nextId = 0;
    std::map<int, ListenPoint> m_listens;
    std::map<int, Link> m_links;
};

}  // namespace
