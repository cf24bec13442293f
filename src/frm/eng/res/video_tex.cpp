/*
 * Picks out names with the video prefix and leaves the rest to the child factory. A definition
 * keeps only what is needed to open the video, and opens it afresh for each question about size or
 * length. A graphics object opens its own copy on construction, creates the driver texture from
 * it, and passes seeking and playing on to that video.
 */
#include "frm/eng/res/video_tex.h"

namespace {

// A null video gives 0, 0, 0; an open one has depth 1, so a 640 by 480 video reports 640, 480, 1.
void VideoExtent(v3d_CDrvVideo* video, int& width, int& height, int& depth) {
    width = height = depth = 0;
    if (video == nullptr) return;
    video->GetSize(width, height);
    depth = 1;
}

}  // namespace

v3d_CEngFrmVideoTexFactory::v3d_CEngFrmVideoTexFactory(v3d_CEngTexFactory* child, v3d_CDrvVideoParser* parser,
                                                       const v3d_CUtilStr& prefix)
    : m_child(child), m_parser(parser), m_prefix(prefix) {}

void v3d_CEngFrmVideoTexFactory::SetEnv(const v3d_CEngObjFactoryEnv&, const v3d_CUtilStr&) {}

void v3d_CEngFrmVideoTexFactory::CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr& info,
                                              const v3d_CUtilStr& resBase, const v3d_CUtilStr& name) {
    // An empty prefix would match each name, so it switches video handling off instead.
    if (!m_prefix.IsEmpty() && name.View().starts_with(m_prefix.View())) {
        result = new v3d_CEngFrmTexVideoDef(m_parser.Get(), info, name.GetSubFrom(m_prefix.GetLength()));
        return;
    }
    result = v3d_EngCreateTexDef(m_child.Get(), info, resBase, name);
}

// ---- definition

v3d_CEngFrmTexVideoDef::v3d_CEngFrmTexVideoDef(v3d_CDrvVideoParser* parser, const v3d_CUtilStr& info,
                                               const v3d_CUtilStr& name)
    : m_parser(parser), m_info(info), m_name(name) {}

// Nothing is kept in the definition: the returned pointer is its one hold on the video, which is
// given up when the caller drops it. The result is null without a reader.
v3d_CUtilPtr<v3d_CDrvVideo> v3d_CEngFrmTexVideoDef::Open() {
    v3d_CUtilPtr<v3d_CDrvVideo> video;
    if (m_parser) m_parser->OpenVideo(video, m_info, m_name);
    return video;
}

void v3d_CEngFrmTexVideoDef::CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) {
    // The graphics object receives the reader, info and name themselves rather than the
    // definition, so it does not depend on the definition staying alive.
    out = new v3d_CEngFrmTexVideoGfx(m_parser.Get(), gfxEnv, m_info, m_name);
}

void v3d_CEngFrmTexVideoDef::GetExtent(int& width, int& height, int& depth) {
    // The temporary returned by Open lives until the end of this statement, so the plain pointer
    // stays valid for the whole call.
    VideoExtent(Open().Get(), width, height, depth);
}

float v3d_CEngFrmTexVideoDef::GetLength() {
    const v3d_CUtilPtr<v3d_CDrvVideo> video = Open();
    return video ? video->GetLength() : 0.0f;
}

// ---- graphics object

v3d_CEngFrmTexVideoGfx::v3d_CEngFrmTexVideoGfx(v3d_CDrvVideoParser* parser, v3d_CEngGfxEnv* gfxEnv,
                                               const v3d_CUtilStr& info, const v3d_CUtilStr& name)
    : m_parser(parser), m_gfxEnv(gfxEnv), m_info(info), m_name(name) {
    Open();
}

v3d_CEngFrmTexVideoGfx::~v3d_CEngFrmTexVideoGfx() {
    Close();
}

void v3d_CEngFrmTexVideoGfx::Close() {
    m_video = nullptr;
    // Only ids above 0 name a texture to destroy. Resetting the id afterwards lets Close run again
    // without destroying the same texture twice.
    if (m_texId > 0 && m_gfxEnv && m_gfxEnv->gfxEng) m_gfxEnv->gfxEng->DestroyTex(m_texId);
    m_texId = 0;
}

void v3d_CEngFrmTexVideoGfx::Open() {
    // Releases any earlier video and texture first, as the assignments below would otherwise
    // overwrite the only record of the texture id.
    Close();
    if (m_parser) m_parser->OpenVideo(m_video, m_info, m_name);
    // The texture is made from the opened video, so this must follow OpenVideo; if anything is
    // lacking, the id stays at the 0 set by Close.
    if (m_gfxEnv && m_gfxEnv->gfxEng && m_video) m_texId = m_gfxEnv->gfxEng->CreateVideoTex(m_info, m_video.Get());
}

void v3d_CEngFrmTexVideoGfx::GetExtent(int& width, int& height, int& depth) {
    VideoExtent(m_video.Get(), width, height, depth);
}

float v3d_CEngFrmTexVideoGfx::GetLength() {
    return m_video ? m_video->GetLength() : 0.0f;
}

void v3d_CEngFrmTexVideoGfx::Goto(float pos) {
    if (m_video) m_video->Goto(pos);
}

void v3d_CEngFrmTexVideoGfx::PlayFrom(float pos) {
    if (m_video) m_video->PlayFrom(pos);
}
