/// The client end of a state link (eng/interf/client_link.h): hands out the ids of its client images
/// and client binary channels, asks the server end for the partner of each, and passes what the
/// server sends to the image or channel of the id.
///
/// Made alone (`Open`) or joined to a server link in one process (`JoinServer`), whose server objects
/// it then makes and removes by direct calls. Images and channels hold counted references to the link
/// and enter themselves through `OpenImage` and `OpenBinary`, which list them (weakly) before the server
/// side exists, so that an evaluator that works with the new server object at once already reaches
/// them. An id returns to its pool only when the server's closed notice arrives. Packet and handshake
/// failures are those of eng/link/link_end.h; notices for ids without an entry are dropped. Main thread
/// only.
#pragma once

#include <vector>

#include "eng/interf/client_link.h"
#include "eng/link/link_end.h"
#include "util/base/eye.h"
#include "util/cont/handle_pool.h"
#include "util/mem/hooks.h"
#include "util/mem/mem_stack.h"

class v3d_CEngImpClientBinary;
class v3d_CEngImpClientImage;
class v3d_CEngImpServLink;

class v3d_CEngImpClientLink final : public v3d_CEngClientLink {
public:
    /// Awaits the handshake and has no packet until `Open` or `JoinServer`.
    v3d_CEngImpClientLink(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilMemStack* memStack,
                          v3d_CUtilStorageMgr* storage, const v3d_CUtilStr& protocol);
    ~v3d_CEngImpClientLink() override;

    bool IsConnected() override { return m_end.IsConnected(); }
    v3d_CUtilMsg GetErrorMsg() override { return m_end.GetErrorMsg(); }
    v3d_CUtilPtr<v3d_CEngClientBinary> CreateBinary() override;
    v3d_CUtilPtr<v3d_CEngClientImage> CreateImage(const v3d_CUtilStr& info, v3d_CDrvResMgr* resMgr,
                                                  v3d_EngImageFlag flags,
                                                  const v3d_CEngDefFactories& factories) override;
    void Receive(v3d_CUtilStream* packet) override;
    void Flush(v3d_CUtilStream* out) override { m_end.Flush(out); }

    /// Opens the packet with the handshake.
    void Open() { m_end.Open(); }
    /// Keeps the server link (counted) and opens the packet; connected at once.
    void JoinServer(v3d_CEngImpServLink* server);
    v3d_CEngLinkEnd& GetEnd() noexcept { return m_end; }
    void AppendMsg(v3d_CUtilStream& msg) { m_end.AppendMsg(msg); }

    /// A new id with the binary entered under it; then the server's binary is made.
    int OpenBinary(v3d_CEngImpClientBinary* binary);
    /// Clears the entry and has the server's binary destroyed.
    void CloseBinary(int id);
    /// The same for images.
    int OpenImage(v3d_CEngImpClientImage* image);
    void CloseImage(int id);

    /// Null outside the table and for an empty entry.
    v3d_CEngImpClientBinary* GetBinary(int id) const;
    v3d_CEngImpClientImage* GetImage(int id) const;
    v3d_CEngImpServLink* GetJoinedServer() const noexcept { return m_server.Get(); }
    bool IsJoined() const noexcept { return static_cast<bool>(m_server); }
    v3d_CUtilMsgHandler* GetHandler() const noexcept { return m_end.GetHandler(); }
    v3d_CUtilMemStack* GetMemStack() const noexcept { return m_memStack.Get(); }

private:
    template <class T>
    using Entries = std::vector<v3d_CUtilEye<T>, v3d_CUtilMemAllocator<v3d_CUtilEye<T>>>;

    template <class T>
    static void Enter(Entries<T>& entries, int id, T* object);
    void HandleMsg(std::uint32_t code, v3d_CUtilStream& body);

    v3d_CEngLinkEnd m_end;
    v3d_CUtilPtr<v3d_CUtilMemStack> m_memStack;
    v3d_CUtilPtr<v3d_CEngImpServLink> m_server;
    v3d_CUtilHandlePool m_binaryIds;
    v3d_CUtilHandlePool m_imageIds;
    Entries<v3d_CEngImpClientBinary> m_binaries;
    Entries<v3d_CEngImpClientImage> m_images;
};
