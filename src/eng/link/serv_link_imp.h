/// The server end of a state link (eng/interf/serv_link.h): keeps the server images and server binary
/// channels by the ids its client hands out, and tells its evaluator of each one it makes.
///
/// Made alone (`Open`, for a connection whose packets the caller carries) or joined to a client link
/// in one process (`JoinClient`), whose requests then arrive as the direct calls below. Holds counted
/// references to its images and binaries, which watch it weakly; watches its evaluator and, when
/// joined, its client link, which holds it.
///
/// Failure, besides the packet rules of eng/link/link_end.h: a create request for an id below 1 or
/// above `kMaxId` fails the link quietly ("eng/imp/eng_imp_servtlink.illegal_id"), since the tables
/// grow to the id; a destroy or data request for an id beyond a table throws the table's range error
/// and leaves the link failed; one for an empty slot is dropped. Main thread only.
#pragma once

#include "eng/interf/serv_link.h"
#include "eng/interf/serv_link_eval.h"
#include "eng/link/link_end.h"
#include "util/base/eye.h"
#include "util/cont/ptr_array.h"
#include "util/mem/mem_stack.h"

class v3d_CEngImpClientLink;
class v3d_CEngImpServBinary;
class v3d_CEngImpServImage;

class v3d_CEngImpServLink final : public v3d_CEngServLink {
public:
    /// Ids beyond this come only from a damaged or hostile peer.
    static constexpr int kMaxId = 1 << 16;
    /// Arguments: 0 the link's info, 1 the id.
    static constexpr v3d_UtilMsgDef kIllegalId{"eng/imp/eng_imp_servtlink.illegal_id",
                                               "[0:]Illegal object ID [1] in a request of the client."};

    /// Awaits the handshake and has no packet until `Open` or `JoinClient`.
    v3d_CEngImpServLink(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CUtilMemStack* memStack,
                        v3d_CUtilStorageMgr* storage, const v3d_CUtilStr& protocol, const v3d_CUtilStr& resBase);
    ~v3d_CEngImpServLink() override;

    bool IsConnected() override { return m_end.IsConnected(); }
    v3d_CUtilMsg GetErrorMsg() override { return m_end.GetErrorMsg(); }
    void SetEval(v3d_CEngServLinkEval* eval) override { m_eval = eval; }
    void Receive(v3d_CUtilStream* packet) override;
    void Flush(v3d_CUtilStream* out) override { m_end.Flush(out); }

    /// Opens the packet with the handshake.
    void Open() { m_end.Open(); }
    /// Opens the packet; connected at once.
    void JoinClient(v3d_CEngImpClientLink* client);
    v3d_CEngLinkEnd& GetEnd() noexcept { return m_end; }
    void AppendMsg(v3d_CUtilStream& msg) { m_end.AppendMsg(msg); }

    // The requests of a joined client link; images made here are direct.
    void CreateBinaryDirect(int id) { CreateBinary(id); }
    void DestroyBinaryDirect(int id) { DestroyBinary(id); }
    void CreateImageDirect(int id) { CreateImage(id, true); }
    void DestroyImageDirect(int id) { DestroyImage(id); }

    /// The binary of the id, null for an empty slot; an id beyond the table throws the range error.
    v3d_CEngImpServBinary* GetBinary(int id) const { return m_binaries[id]; }
    /// The image of the id, or null.
    v3d_CEngImpServImage* FindImage(int id) const { return m_images.IsValidIdx(id) ? m_images.GetAt(id) : nullptr; }
    v3d_CEngImpClientLink* GetJoinedClient() const noexcept { return m_client.Get(); }
    const v3d_CUtilStr& GetResBase() const noexcept { return m_resBase; }
    v3d_CUtilMsgHandler* GetHandler() const noexcept { return m_end.GetHandler(); }
    const v3d_CUtilStr& GetInfo() const noexcept { return m_end.GetInfo(); }
    v3d_CUtilMemStack* GetMemStack() const noexcept { return m_memStack.Get(); }

private:
    void HandleMsg(std::uint32_t code, v3d_CUtilStream& body);
    /// False, after failing the link, for an id no client hands out.
    bool CheckNewId(int id);
    void CreateBinary(int id);
    void DestroyBinary(int id);
    void DeliverBinary(int id, v3d_CUtilStream& body);
    void CreateImage(int id, bool direct);
    void DestroyImage(int id);

    v3d_CEngLinkEnd m_end;
    v3d_CUtilPtr<v3d_CUtilMemStack> m_memStack;
    v3d_CUtilStr m_resBase;
    v3d_CUtilEye<v3d_CEngServLinkEval> m_eval;
    v3d_CUtilPtrArrayBase<v3d_CEngImpServBinary> m_binaries;
    v3d_CUtilPtrArrayBase<v3d_CEngImpServImage> m_images;
    v3d_CUtilEye<v3d_CEngImpClientLink> m_client;
};
