/// `BinkObject` ("mod_engobj_zantor.binkobject"): a game data object that plays one video file into a
/// texture of a target instance, with the video's sound at the voice level.
///
///     type "mod_engobj_zantor.binkobject"
///     param { platform "pc" id 100201 res "video/intro.bik" autoplay 0 loop 0 in_memory 0 tex_slot 0
///             inst_actor "/client/world/screens" inst_name "screen_1" }
///
/// The file is loose under the pack directory (`VideoFilesPort`) and opened by its content
/// (platform/video); with the low-resolution flag set, "<res without extension>_low.bik" is tried
/// first. Its frames are copied into a video texture named "bink:<width>|<height>|<serial>" that the
/// target instance's engine state makes through the game's texture factory (game/render). An empty
/// "inst_actor" makes a full-screen video: the target is the display's "fmv_plane" instance of
/// "/client/display/instset_display", and "fmv_plane_wide" gets the same texture; each frame the plane
/// for the display's aspect is enabled ("fmv_plane" below 1.6, "fmv_plane_wide" at 1.6 and above) and
/// "fmv_border" is shown while a video plays. "platform" "xbox" destroys the object at once.
///
/// An open video waits paused at frame 1; `Play` attaches the texture and unpauses it; each step with a
/// frame time other than 0 decodes and copies a frame only when one is due on the video's clock, then
/// moves on; a video that does not loop stops after its last frame (paused, back at frame 1, the
/// playing flag clear), which frees a script waiting for it. While the texture has no device side yet
/// the video waits; a device side that holds no video texture (another driver, a bad size) lets it run
/// and end without pictures. A file that is missing or does not open leaves the object without video:
/// `Play` then attaches nothing and the playing flag stays clear. A damaged file plays as far as it
/// decodes. Nothing is reported.
///
/// The sound plays on the sound engine's primary driver; when the drivers close (the sound engine's
/// shutdown) every video lets go of its sound and plays on silently.
///
/// Saved while a video is open: "paused" and "frame"; a load with "paused" 0 plays on from the saved
/// frame (clamped to the video's frames), anything else leaves the video stopped at frame 1. Main
/// thread only.
#pragma once

#include <memory>
#include <string>

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_res.h"
#include "game/world/data_object.h"
#include "util/base/eye.h"

class v3d_CDrvGfxEng;

namespace render {
class BinkTexGfx;
}

namespace platform::video {
class Video;
}

namespace video {

/// Where the video files lie: the pack directory, ending in "/". The default answers the empty text,
/// so files are found relative to the working directory.
class VideoFilesPort {
public:
    virtual ~VideoFilesPort() = default;
    virtual std::string GetPackDir() { return {}; }
};

class BinkObject final : public world::DataObjectBase {
public:
    BinkObject();
    ~BinkObject() override;

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    /// "id" is optional here (-1).
    void InitDataObject(v3d_CFrmAdmin* scope, v3d_CUtilQlmExtract& fields) override;
    /// The volume every frame; `UpdateFrame` when t is not 0.
    void Action(float t) override;
    void Save(world::SaveGame& save) override;
    void Load(world::SaveGame& save) override;

    /// Opens the video and its texture when a target exists and no video is open.
    void Open();
    void Play();
    /// Pauses and rewinds an open video; the texture stays in the target's slot.
    void Stop();
    void UpdateFrame(float t);
    /// The voice level (class 2 at own volume 1.0) as the video's volume, 32768 full.
    void SetVolume();
    /// Pauses (true) or resumes (false) the open video, as the script's pause command does; nothing
    /// while no video is open.
    void PauseVideo(bool pause);

    /// The video texture's device side, as the view context of the texture's state holds it, when
    /// the driver made one; null otherwise.
    render::BinkTexGfx* GetVideoTexture() const;

    /// Null while no video is open.
    platform::video::Video* GetVideo() const noexcept { return m_video.get(); }
    v3d_CEngTex* GetTexture() const noexcept { return m_texture.Get(); }
    v3d_CEngInst* GetTarget() const noexcept { return m_target.Get(); }
    bool IsPlaying() const noexcept { return m_playing; }
    bool IsLooping() const noexcept { return m_loop; }
    bool IsFullScreen() const noexcept { return m_fullScreen; }
    /// The copy format of the video texture's surface, 0 while unknown or not one frames can be copied to.
    int GetSurfaceType() const noexcept { return m_surfaceType; }
    /// Frames decoded since set-up.
    int GetDecodeCount() const noexcept { return m_decodes; }

private:
    enum class TexSide { None, NoVideoTex, VideoTex };
    TexSide FindVideoTexture(render::BinkTexGfx*& out) const;
    void CopyFrame(render::BinkTexGfx& videoTex);
    std::string VideoPath() const;

    v3d_CUtilEye<v3d_CEngInst> m_target;
    int m_texSlot = 0;
    std::string m_res;
    bool m_autoplay = false;
    bool m_inMemory = false;
    bool m_loop = false;
    std::unique_ptr<platform::video::Video> m_video;
    v3d_CUtilPtr<v3d_CEngTex> m_texture;
    int m_surfaceType = 0;
    bool m_fullScreen = false;
    bool m_playing = false;
    unsigned m_serial = 0;
    int m_decodes = 0;
};

/// 1: 32-bit pixels, blue first in memory (what the video layer writes); 0: none that frames copy to.
inline constexpr int kVideoSurfaceBgra32 = 1;

/// Sets the low-resolution flag for the rest of the run when the driver is the Direct3D driver, its
/// default adapter's vendor is 0x10DE and the preference "lowqualitybink" is off. Unless it ran before,
/// the first video object set up while the interface has a driver runs it on that driver.
void Bink_CheckAdapter(v3d_CDrvGfxEng* driver);
bool Bink_IsLowResolution() noexcept;
/// The shared instance references, the flag and the check forgotten; for tests.
void ResetVideoObjects();

}  // namespace video
