/*
 * Plays a video file into a texture on a target instance, either a named one or the display's
 * shared full-screen planes. Set-up finds the target, opens the video paused and may start it;
 * from then on `Action` refreshes the volume and, while game time moves, lets `UpdateFrame` copy a
 * due frame and advance. The objects share one record of display instances, adapter result and
 * texture serials, plus a list through which a hook releases their sound when the drivers close.
 * Opening comes before playing, but `Play` calls `Open` itself, so a caller need not.
 */
#include "game/video/video_object.h"

#include <algorithm>
#include <vector>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/actor_path.h"
#include "frm/actor/config.h"
#include "game/base/actor_paths.h"
#include "game/base/globals.h"
#include "game/base/hooks.h"
#include "game/base/ports.h"
#include "game/base/singletons.h"
#include "game/gui/gui_render.h"
#include "game/render/game_tex_factory.h"
#include "game/render/gui_gfx.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_levels.h"
#include "game/world/save_game.h"
#include "mod/engbase/pos_base.h"
#include "platform/video/video.h"

namespace video {

using render::BinkTexGfx;

namespace {

constexpr int kNvidiaVendor = 0x10DE;

/// What every video object shares: the display's full-screen instances and the adapter's verdict.
struct VideoShared {
    v3d_CUtilEye<v3d_CEngInst> border;
    v3d_CUtilEye<v3d_CEngInst> plane;
    v3d_CUtilEye<v3d_CEngInst> planeWide;
    bool lowResolution = false;
    bool adapterChecked = false;
    /// Keeps the texture names of two videos of the same size apart.
    unsigned nextSerial = 0;
};

VideoShared& Shared() {
    return base::GameValue<VideoShared>();
}

/// Every live object, whose sound must go before the sound engine's drivers close.
struct LiveVideos {
    // Not owned: the constructor adds the pointer and the destructor erases it, so the hook finds
    // no destroyed object here.
    std::vector<BinkObject*> objects;
    // 0 means that no hook is registered; the next object constructed then adds one.
    base::HookKey driverCloseHook = 0;
};

LiveVideos& Live() {
    // Released with the drivers: the objects outlive the game's release, and the drivers close after it.
    return base::GameValue<LiveVideos, base::GameRelease::Drivers>();
}

void EnableInstPos(v3d_CEngInst* inst, bool on) {
    if (inst == nullptr) return;
    if (v3d_CEngPos* pos = inst->GetPos()) pos->SetEnable(on);
}

/// The copy format of a video texture's device side: the 32-bit formats whose memory order is blue,
/// green, red, alpha; 0 for another.
int SurfaceTypeOf(v3d_DrvVideoFrameKind kind) {
    return kind == v3d_DrvVideoFrameKind::Bgra32 ? kVideoSurfaceBgra32 : 0;
}

}  // namespace

void Bink_CheckAdapter(v3d_CDrvGfxEng* driver) {
    VideoShared& s = Shared();
    // Set before the null test, so a call without a driver also counts as the check and
    // `InitActor` will not repeat it.
    s.adapterChecked = true;
    if (driver == nullptr) return;
    if (driver->GetAdapterVendor() == kNvidiaVendor && !base::Globals().prefs.lowQualityVideo) s.lowResolution = true;
}

bool Bink_IsLowResolution() noexcept {
    return Shared().lowResolution;
}

void ResetVideoObjects() {
    LiveVideos& live = Live();
    // The list of objects stays, since they may still be alive; only the hook and the shared
    // record are reset.
    sound::SoundEng_DriverCloseHooks().Remove(live.driverCloseHook);
    live.driverCloseHook = 0;
    Shared() = VideoShared{};
}

BinkObject::BinkObject() {
    LiveVideos& live = Live();
    live.objects.push_back(this);
    if (live.driverCloseHook == 0) {
        live.driverCloseHook = sound::SoundEng_DriverCloseHooks().Add([] {
            for (BinkObject* object : Live().objects)
                if (object->m_video) object->m_video->ReleaseSound();
        });
    }
}

BinkObject::~BinkObject() {
    std::erase(Live().objects, this);
}

void BinkObject::InitDataObject(v3d_CFrmAdmin* scope, v3d_CUtilQlmExtract& fields) {
    int id = -1;
    fields.Get("id", id);
    RegisterDataObject(scope, id, "BinkObject");
}

void BinkObject::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr platform;
    cfg.Require("platform", platform);
    if (platform.View() == "xbox") {
        // Leaves before the object is registered under its id and before any other field is read.
        SetActorState(v3d_FrmActorState::Destroy);
        return;
    }
    InitDataObject(scope, cfg);
    v3d_CUtilStr res, instActor, instName;
    cfg.Require("res", res)
        .Get("autoplay", m_autoplay)
        .Get("loop", m_loop)
        .Get("in_memory", m_inMemory)
        .Get("tex_slot", m_texSlot)
        .Require("inst_actor", instActor)
        .Require("inst_name", instName);
    m_res = std::string(res.View());

    VideoShared& s = Shared();
    if (!s.adapterChecked && render::GuiGfx_GetDriver() != nullptr) Bink_CheckAdapter(render::GuiGfx_GetDriver());
    // Looked up once for all videos. While the display set cannot be found the references stay
    // empty, and the next object set up tries again.
    if (!s.border) {
        if (v3d_CFrmActor* set = Actor_FindByPath(base::GameActorPath::kDisplayInstanceSet, scope)) {
            const v3d_CUtilStr info("BinkObject");
            s.border = v3d_ModEngUtilSelectInstObj(info, this, set, "fmv_border").Get();
            s.plane = v3d_ModEngUtilSelectInstObj(info, this, set, "fmv_plane").Get();
            s.planeWide = v3d_ModEngUtilSelectInstObj(info, this, set, "fmv_plane_wide").Get();
        }
    }
    if (!instActor.IsEmpty()) {
        // If the holder is not found the target stays empty, and `Open` and `Play` then return
        // without doing anything.
        if (v3d_CFrmActor* holder = Actor_FindByPath(instActor.View(), scope))
            m_target = v3d_ModEngUtilSelectInstObj(v3d_CUtilStr("BinkObject"), this, holder, instName).Get();
    } else {
        m_target = s.plane.Get();
        m_fullScreen = true;
    }
    // Counts from 1, so two 640 by 480 videos get texture names that differ in the last part and
    // do not share one picture.
    m_serial = ++s.nextSerial;

    cfg.Finish();
    SetActorState(v3d_FrmActorState::Active);
    Open();
    if (m_autoplay) Play();
}

std::string BinkObject::VideoPath() const {
    std::string path = base::GamePort<VideoFilesPort>::Get().GetPackDir() + m_res;
    // Configuration writes the folders either way; the file layer reads both.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void BinkObject::Open() {
    v3d_CEngInst* target = m_target.Get();
    // Makes repeated calls harmless, and lets `Play` try again after a file failed to open during
    // set-up.
    if (target == nullptr || m_video) return;
    const std::string path = VideoPath();
    platform::audio::Driver* sound = sound::GetSoundEngState().primary;
    if (Bink_IsLowResolution()) {
        const std::size_t dot = path.rfind('.');
        const std::size_t slash = path.rfind('/');
        // The dot counts only after the last slash. "video/intro.bik" has its dot at 11 and slash
        // at 5, giving "video/intro_low.bik"; in "pack.v2/intro" the dot at 4 belongs to the
        // folder, so the whole path is kept and becomes "pack.v2/intro_low.bik".
        const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        m_video = platform::video::Video::Open((hasExtension ? path.substr(0, dot) : path) + "_low.bik", sound);
    }
    // Also the fallback when the low-resolution file did not open.
    if (!m_video) m_video = platform::video::Video::Open(path, sound);
    if (!m_video) return;
    SetVolume();

    const v3d_CUtilStr name = render::VideoTex_Name(m_video->Width(), m_video->Height(), m_serial);
    if (v3d_CEngState* state = target->GetState())
        m_texture = state->GetTex(v3d_CUtilStr(std::to_string(GetIdentity().Get())), name);
    // The device side may not exist yet; the type then stays 0 until `CopyFrame` sets it.
    if (BinkTexGfx* videoTex = GetVideoTexture()) {
        const v3d_DrvVideoFrameKind kind = videoTex->GetDriver()->GetVideoFrameKind(videoTex->GetTexId(0.0f));
        if (kind != v3d_DrvVideoFrameKind::None) m_surfaceType = SurfaceTypeOf(kind);
    }
    m_video->Pause(true);
}

// Continues from the video's current frame and does not rewind; a caller that wants the beginning
// calls `Stop` first, as `Load` does.
void BinkObject::Play() {
    m_autoplay = false;
    v3d_CEngInst* target = m_target.Get();
    if (target == nullptr) return;
    Open();
    if (!m_texture || !m_video) return;
    target->SetTexAt(m_texSlot, m_texture.Get());
    if (m_fullScreen) {
        // Both planes carry the texture, so `UpdateFrame` can switch between them just by enabling
        // one.
        if (v3d_CEngInst* wide = Shared().planeWide.Get()) wide->SetTexAt(m_texSlot, m_texture.Get());
        // Shown only for a video that starts: nothing would hide it again for one that never opened.
        EnableInstPos(Shared().border.Get(), true);
    }
    m_video->Pause(false);
    m_playing = true;
}

// Keeps the video open, so a later `Play` starts from frame 1 without opening the file again.
void BinkObject::Stop() {
    m_playing = false;
    if (m_video) {
        m_video->Pause(true);
        m_video->Goto(1);
    }
    if (m_fullScreen) EnableInstPos(Shared().border.Get(), false);
}

void BinkObject::PauseVideo(bool pause) {
    // The playing flag is left alone: a video paused here still answers true to `IsPlaying`.
    if (m_video) m_video->Pause(pause);
}

void BinkObject::Action(float t) {
    if (m_video) {
        SetVolume();
        // A paused game steps with frame time 0: the picture stands, and its sound with it.
        m_video->Hold(t == 0.0f);
    }
    if (t != 0.0f) UpdateFrame(t);
}

void BinkObject::SetVolume() {
    if (!m_video) return;
    const float scaled =
        sound::SoundClass_Volume(sound::SoundClass::kVoice, 1.0f) * float(platform::video::kFullVolume);
    // The negated comparison also sends a value that is not a number to 0, which a plain cast to
    // int could not handle. With full volume 32768, a level of 0.5 gives 16384, and levels of 1.0
    // or more give 32768.
    const int volume = !(scaled > 0.0f)                                ? 0
                       : scaled >= float(platform::video::kFullVolume) ? platform::video::kFullVolume
                                                                       : int(scaled);
    m_video->SetVolume(volume);
}

// Tells apart the cases `UpdateFrame` treats differently: `None` means no device side yet, so the
// video waits; `NoVideoTex` means there is one that cannot take pictures, so the video runs on
// without them.
BinkObject::TexSide BinkObject::FindVideoTexture(BinkTexGfx*& out) const {
    out = nullptr;
    v3d_CEngTexGfx* gfx = gui::GUIRender_GetTexGfxForState(m_texture.Get());
    if (gfx == nullptr) return TexSide::None;
    auto* video = dynamic_cast<BinkTexGfx*>(gfx);
    out = video != nullptr && video->GetTexId(0.0f) != 0 ? video : nullptr;
    return out != nullptr ? TexSide::VideoTex : TexSide::NoVideoTex;
}

BinkTexGfx* BinkObject::GetVideoTexture() const {
    BinkTexGfx* videoTex = nullptr;
    FindVideoTexture(videoTex);
    return videoTex;
}

void BinkObject::CopyFrame(BinkTexGfx& videoTex) {
    // Decoding comes before the checks on the texture, so a frame that cannot be copied is still
    // decoded and counted. If decoding fails, the texture keeps its last picture.
    if (!m_video->DecodeFrame()) return;
    ++m_decodes;
    v3d_CDrvGfxEng* driver = videoTex.GetDriver();
    const int id = videoTex.GetTexId(0.0f);
    const v3d_DrvVideoFrameKind kind = driver->GetVideoFrameKind(id);
    if (kind == v3d_DrvVideoFrameKind::None) return;
    // The type is the device side's own: a texture whose device side came after `Open` has none stored yet.
    m_surfaceType = SurfaceTypeOf(kind);
    v3d_SDrvVideoFrame frame;
    // The format is tested first, so a lock is taken only when the copy can follow, and a failed
    // lock is not unlocked.
    if (m_surfaceType != kVideoSurfaceBgra32 || !driver->LockVideoFrame(id, frame)) return;
    m_video->CopyToBuffer(frame.bits, frame.pitch, frame.height);
    driver->UnlockVideoFrame(id);
}

// The frame time is ignored: the video's own clock decides through `Wait` whether a frame is due.
void BinkObject::UpdateFrame(float) {
    if (!m_target || !m_video || m_video->Paused()) return;
    BinkTexGfx* videoTex = nullptr;
    const TexSide side = FindVideoTexture(videoTex);
    if (side == TexSide::None) return;
    if (!m_video->Wait()) {
        if (videoTex != nullptr) CopyFrame(*videoTex);
        // Tested after the copy and before advancing, so the last frame is still shown: with 100
        // frames, frame 100 is copied and then `Stop` rewinds to 1. A looping video goes to
        // `NextFrame` there too.
        if (!m_loop && m_video->CurrentFrame() == m_video->FrameCount())
            Stop();
        else
            m_video->NextFrame();
    }
    // Runs even when no frame was due, so a change of the display's aspect swaps the planes at the
    // next step of a running video.
    if (m_fullScreen) {
        const bool wide = gui::GUIRender_IsWideScreen();
        EnableInstPos(Shared().plane.Get(), !wide);
        EnableInstPos(Shared().planeWide.Get(), wide);
    }
}

void BinkObject::Save(world::SaveGame& save) {
    if (!m_video) return;
    // A video halted by `PauseVideo` is saved as paused too, so loading brings it back stopped at
    // frame 1.
    save.SetInt("paused", m_video->Paused() ? 1 : 0);
    save.SetInt("frame", m_video->CurrentFrame());
}

void BinkObject::Load(world::SaveGame& save) {
    int paused = 1;
    // An empty chunk or a missing "paused" counts as stopped.
    if (!save.HasFields() || !save.ReadInt("paused", paused) || paused != 0) {
        Stop();
        return;
    }
    Stop();
    Play();
    int frame = 1;
    // The jump follows `Play`, because `Play` may be what opens the video. In a video of 300
    // frames a saved 500 becomes 300 and a saved 0 becomes 1; without "frame" it plays from 1,
    // where `Stop` left it.
    if (m_video && save.ReadInt("frame", frame)) m_video->Goto(std::clamp(frame, 1, m_video->FrameCount()));
}

}  // namespace video
