/// The reader-list actors of the I/O module: "mod_io.bitmapparser", "mod_io.videoparser" and
/// "mod_io.waveparser". Each assembles its reader list (parser_list.h) from the entry of the
/// external configuration actor and hands the list out by object call, with one added reference:
///
///     type "mod_io.bitmapparser"
///     param { name "bitmaps" extconfig_actor "config" extconfig_entry_formats "bitmap_formats" }
///     // in the configuration actor's data:
///     bitmap_formats { type "drv_bitmap.reader" param { } }
///
/// The own chunk requires "name", "extconfig_actor" and "extconfig_entry_formats". The entry is a list
/// of chunks, one per reader, each with "type" (the component type) and "param" (its settings), both
/// required. Each reader is created through the environment's factory dispatcher, given its
/// environment at once (the handler, the reader chunk's position as info, the dispatcher, the
/// resource manager, the actor's scope and "param"; video and wave readers also the allocator and the
/// storage manager) and appended in list order. A type of another class is reported and skipped, an
/// empty type creates nothing, and without the external actor the list stays empty; the list exists
/// in every case. The actors have no commands, no step and never change their state.
#pragma once

#include <string_view>

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "mod/io/parser_list.h"
#include "util/base/ptr.h"
#include "util/quilm/tree.h"

/// What distinguishes the three actors: the reader interface, its list and the object call.
struct v3d_ModIoBitmapReaders {
    using Reader = v3d_CDrvBitmapParser;
    using List = v3d_CModIoDrvBitmapParser;
    static constexpr std::string_view kObjCall = "get_bitmapparserobj";
    static constexpr bool kGetsAllocators = false;
};

struct v3d_ModIoVideoReaders {
    using Reader = v3d_CDrvVideoParser;
    using List = v3d_CModIoDrvVideoParser;
    static constexpr std::string_view kObjCall = "get_videoparserobj";
    static constexpr bool kGetsAllocators = true;
};

struct v3d_ModIoWaveReaders {
    using Reader = v3d_CDrvWaveParser;
    using List = v3d_CModIoDrvWaveParser;
    static constexpr std::string_view kObjCall = "get_waveparserobj";
    static constexpr bool kGetsAllocators = true;
};

template <class Kind>
class v3d_CModIoParserActor : public v3d_CFrmActor {
public:
    using List = typename Kind::List;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;

    /// Null before `InitActor`.
    List* GetList() const noexcept { return m_list.Get(); }

private:
    void AddReader(v3d_CFrmAdmin* scope, const v3d_CUtilQlmChunkPtr& chunk);

    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<List> m_list;
};

extern template class v3d_CModIoParserActor<v3d_ModIoBitmapReaders>;
extern template class v3d_CModIoParserActor<v3d_ModIoVideoReaders>;
extern template class v3d_CModIoParserActor<v3d_ModIoWaveReaders>;

class v3d_CModIoBitmapParser final : public v3d_CModIoParserActor<v3d_ModIoBitmapReaders> {};
class v3d_CModIoVideoParser final : public v3d_CModIoParserActor<v3d_ModIoVideoReaders> {};
class v3d_CModIoWaveParser final : public v3d_CModIoParserActor<v3d_ModIoWaveReaders> {};
