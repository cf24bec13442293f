/// Video textures: a texture factory in front of another that turns names beginning with its prefix
/// into videos, opened through the video reader and fed to a driver video texture. Videos are never
/// shared (`IsUnique`): every graphics object opens its own video and owns one driver texture for its
/// whole life; all other names go to the child factory unchanged.
///
/// Ownership: definitions hold the video reader, graphics objects the reader, their graphics
/// environment and their open video, all counted. Failure: nothing is reported here; a video that
/// cannot be opened (the reader says why) leaves a graphics object without video and with texture id 0,
/// and the definition's queries answer zeros. Main thread only.
#pragma once

#include "drv/interf/video.h"
#include "eng/interf/eng_obj.h"
#include "eng/interf/gfx_env.h"
#include "eng/interf/tex.h"
#include "eng/interf/video_parser.h"

class v3d_CEngFrmVideoTexFactory final : public v3d_CEngTexFactory {
public:
    v3d_CEngFrmVideoTexFactory(v3d_CEngTexFactory* child, v3d_CDrvVideoParser* parser, const v3d_CUtilStr& prefix);

    /// Ignored.
    void SetEnv(const v3d_CEngObjFactoryEnv& env, const v3d_CUtilStr& info) override;
    void CreateTexDef(v3d_CUtilPtr<v3d_CEngTexDef>& result, const v3d_CUtilStr& info, const v3d_CUtilStr& resBase,
                      const v3d_CUtilStr& name) override;

private:
    v3d_CUtilPtr<v3d_CEngTexFactory> m_child;
    v3d_CUtilPtr<v3d_CDrvVideoParser> m_parser;
    v3d_CUtilStr m_prefix;
};

class v3d_CEngFrmTexVideoDef final : public v3d_CEngTexDef {
public:
    v3d_CEngFrmTexVideoDef(v3d_CDrvVideoParser* parser, const v3d_CUtilStr& info, const v3d_CUtilStr& name);

    bool IsUnique() override { return true; }
    /// Always a new graphics object with its own video.
    void CreateGfx(v3d_CUtilPtr<v3d_CEngTexGfx>& out, v3d_CEngGfxEnv* gfxEnv) override;
    /// Opens the video for the question and closes it again.
    void GetExtent(int& width, int& height, int& depth) override;
    float GetLength() override;
    v3d_CCompObj* GetAux() override { return nullptr; }

    const v3d_CUtilStr& GetVideoName() const noexcept { return m_name; }

private:
    v3d_CUtilPtr<v3d_CDrvVideo> Open();

    v3d_CUtilPtr<v3d_CDrvVideoParser> m_parser;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_name;
};

class v3d_CEngFrmTexVideoGfx final : public v3d_CEngTexGfx {
public:
    v3d_CEngFrmTexVideoGfx(v3d_CDrvVideoParser* parser, v3d_CEngGfxEnv* gfxEnv, const v3d_CUtilStr& info,
                           const v3d_CUtilStr& name);
    ~v3d_CEngFrmTexVideoGfx() override;

    bool IsUnique() override { return true; }
    void GetExtent(int& width, int& height, int& depth) override;
    float GetLength() override;
    int GetFrameCount() override { return 0; }
    /// The one video texture, whatever the phase.
    int GetTexId(float) override { return m_texId; }
    void Goto(float pos) override;
    void PlayFrom(float pos) override;

    v3d_CDrvVideo* GetVideo() const noexcept { return m_video.Get(); }

private:
    void Open();
    void Close();

    v3d_CUtilPtr<v3d_CDrvVideoParser> m_parser;
    v3d_CUtilPtr<v3d_CEngGfxEnv> m_gfxEnv;
    v3d_CUtilStr m_info;
    v3d_CUtilStr m_name;
    int m_texId = 0;
    v3d_CUtilPtr<v3d_CDrvVideo> m_video;
};
