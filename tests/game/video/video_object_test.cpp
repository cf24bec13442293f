/*
 * Drives the in-game video object through real clip files in a temporary directory, drawing on a
 * graphics device double. The fixture wires up an engine state, named instance holders and the
 * display's view context. A test then writes a clip, creates an object from configuration text,
 * hands it a device-side texture and steps it with Action. Frames come due by real elapsed time,
 * so the stepping loops sleep between calls and carry deadlines in seconds. Sound levels, screen
 * aspect, adapter choice and the file directory are global state, which SetUp and TearDown reset
 * around each test.
 */
#include "game/video/video_object.h"

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "comp/core/comp_table.h"
#include "comp/util/factory_disp.h"
#include "drv/d3d/d3d_fixture.h"
#include "drv/support/gfx_recorder.h"
#include "eng/emp/fake_defs.h"
#include "eng/interf/access_gfx.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/gfx_env.h"
#include "eng/state/state_imp.h"
#include "frm/actor/admin.h"
#include "frm/actor/create.h"
#include "frm/actor/env.h"
#include "game/base/globals.h"
#include "game/base/reset.h"
#include "game/gui/gui_render.h"
#include "game/render/game_tex_factory.h"
#include "game/sound/sound_driver.h"
#include "game/sound/sound_levels.h"
#include "game/world/object_manager.h"
#include "game/world/save_game.h"
#include "platform/audio/audio_fixture.h"
#include "platform/audio/output.h"
#include "platform/temp_dir.h"
#include "platform/video/clip_writer.h"
#include "platform/video/video.h"
#include "support/mutation.h"
#include "util/quilm/text_reader.h"
#include "util/stream/mem_stream.h"

using video::BinkObject;

namespace {

using platform::video::ClipLayout;

// The entry names become the second half of a type string: the fixture admits the module as
// "videotest", so configurations create "videotest.binkobject".
constexpr v3d_CompTableEntry kVideoComponents[] = {
    v3d_CompInstanceEntry<world::ObjectManager>("objectmanager"),
    v3d_CompEntry<BinkObject>("binkobject"),
};

// The module is a function-local static, built on the first call and shared by later tests. Each
// fixture has its own dispatcher and admits it again.
v3d_CCompModuleEntry* VideoModule(const char* buildTag) {
    static v3d_CCompTableModule module("videotest", kVideoComponents);
    return module.Admit(buildTag);
}

/// An actor holding named instances ("select_inst", then "get_instobj") and named children.
class InstanceHolder final : public v3d_CFrmActor {
public:
    // First half of a two-step lookup: the name is only remembered here, and the following
    // "get_instobj" call turns it into an instance.
    void callStr(const v3d_CUtilStr&, v3d_CFrmActor*, v3d_CFrmCmd cmd, const v3d_CUtilStr& param) override {
        if (cmd == "select_inst") selected = std::string(param.View());
    }
    // Answers for the name selected last. An unknown name, or none selected yet, gives null rather
    // than an error, and other commands go on to the base actor.
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override {
        if (cmd != "get_instobj") return v3d_CFrmActor::objCall(info, sender, cmd);
        const auto found = instances.find(selected);
        return found != instances.end() ? found->second.Get() : nullptr;
    }
    // Lets a path such as client, display, instset_display be walked one name at a time. A name
    // that is not held gives null.
    v3d_CFrmActor* FindChild(const v3d_CUtilStr& name) override {
        const auto found = children.find(std::string(name.View()));
        return found != children.end() ? found->second.Get() : nullptr;
    }

    std::string selected;
    std::map<std::string, v3d_CUtilPtr<v3d_CEngInst>> instances;
    std::map<std::string, v3d_CUtilPtr<InstanceHolder>> children;
    // The registration record that Holder passes to the scope. It lives in the actor, so it lasts
    // as long as the actor does.
    v3d_CFrmAdminEntry entry;
};

/// The display's view context as far as the video object asks it: device sides by texture id.
class DeviceSides final : public v3d_CEngViewCtx {
public:
    v3d_CEngClientImage* GetImage() override { return nullptr; }
    v3d_CEngAccessBase* GetAccess() override { return nullptr; }
    v3d_CUtilMsgHandler* GetMsgHandler() override { return nullptr; }
    v3d_CUtilMemStack* GetMemStack() override { return nullptr; }
    v3d_CEngGfxEnv* GetGfxEnv() override { return nullptr; }
    v3d_CEngShaderGfx* GetShaderGfx(int) override { return nullptr; }
    // Null for an id without an entry is how a test expresses that the display has not made the
    // texture's device side yet.
    v3d_CEngTexGfx* GetTexGfx(int id) override {
        const auto found = textures.find(id);
        return found != textures.end() ? found->second.Get() : nullptr;
    }
    v3d_CEngShaderInst* GetShaderInst(int) override { return nullptr; }
    void UpdateInstQueries(int) override {}
    int GetWhiteTex() override { return 0; }
    int GetTexGfxCount() override { return 0; }

    // Keyed by the engine texture's id, not by the object's id. GiveDeviceSide fills it, and a
    // test may also put in an entry by hand.
    std::map<int, v3d_CUtilPtr<v3d_CEngTexGfx>> textures;
};

// Points the game's video file lookup at the test's temporary directory, so a bare file name in
// "res" finds what WriteClip wrote.
class TempDirFiles final : public video::VideoFilesPort {
public:
    explicit TempDirFiles(std::string dir) : m_dir(std::move(dir)) {}
    std::string GetPackDir() override { return m_dir; }

private:
    std::string m_dir;
};

/// Video objects in a scope on the Direct3D driver over the graphics device double: an engine state
/// whose textures come from the game's texture factory, instances in holders, and the interface
/// renderer's display view context, whose device sides a test makes when it wants them.
class VideoObjectTest : public D3dFixture {
protected:
    void SetUp() override {
        D3dFixture::SetUp();
        base::ResetGameBase();
        video::ResetVideoObjects();
        // The base fixture's device engine has to be made before the next line hands it to the
        // graphics environment.
        Make();
        gfxEnv->gfxEng = eng.Get();
        env->SetMsgHandler(rec.Handler());
        // Admitting the module under "videotest" has to come before any Create call, which asks
        // for the component by that prefix.
        disp->Admit(rec.Handler(), "shell", "videotest", VideoModule, nullptr);
        env->SetFactoryDisp(disp.Get());
        scope->SetEnv(env.Get());
        scope->SetName("level");
        // Models, positions and shaders come from fakes. Textures come from the game's own
        // factory, because the tests need real video textures made from a texture name.
        v3d_CEngDefFactories f;
        f.model = objs.Get();
        f.posGen = objs.Get();
        f.shader = shaders.Get();
        f.tex = texFactory.Get();
        state = new v3d_CEngImpState(nullptr, stack.Get(), nullptr, f);
        screens = Holder("screens");
        screens->instances["screen_1"] = Instance("screen_1");
        auto client = Holder("client");
        // Builds the chain client, display, instset_display that holds the full-screen planes and
        // the border. Only the client is registered in the scope; the other two are reached as
        // children.
        auto display = v3d_CUtilPtr<InstanceHolder>(new InstanceHolder);
        client->children["display"] = display;
        fmv = new InstanceHolder;
        display->children["instset_display"] = fmv;
        for (const char* name : {"fmv_border", "fmv_plane", "fmv_plane_wide"}) fmv->instances[name] = Instance(name);
        gui = new gui::GUIRender;
        // Gives the interface renderer the map of device sides as its display view context, which
        // is why filling sides->textures is enough for a video to find its texture.
        gui->callObj("test", nullptr, "set_viewctxobj_display", sides.Get());
        base::GamePort<video::VideoFilesPort>::Set(&files);
        // Starts on a wide screen, about 1.78, so a full-screen video uses the wide plane until a
        // test changes the aspect.
        gui::GuiState().proj.aspect = 16.0f / 9.0f;
    }

    void TearDown() override {
        // The video objects go first, while the instances, device textures, renderer and file port
        // they may refer to still exist. The engine state goes after the holders whose instances
        // it made.
        objects.clear();
        holders.clear();
        screens.Reset();
        fmv.Reset();
        sides->textures.clear();
        gui::ResetGuiRender();
        gui.Reset();
        state.Reset();
        base::GamePort<video::VideoFilesPort>::Clear(&files);
        sound::SoundEng_Reset();
        video::ResetVideoObjects();
        base::ResetGameBase();
        D3dFixture::TearDown();
    }

    // Registers the holder under its name in the scope, which is how "inst_actor" in a
    // configuration finds it. The extra reference in holders keeps it alive until TearDown.
    v3d_CUtilPtr<InstanceHolder> Holder(const char* name) {
        v3d_CUtilPtr<InstanceHolder> holder = new InstanceHolder;
        scope->Register("test", holder->entry, name, holder.Get());
        holders.push_back(holder);
        return holder;
    }
    // Each instance gets its own position, since showing and hiding is read from the position's
    // enable flag. The fixture keeps a reference to the position as well.
    v3d_CUtilPtr<v3d_CEngInst> Instance(const char* name) {
        v3d_CUtilPtr<v3d_CEngInst> inst = state->NewInst("test", name);
        v3d_CUtilPtr<v3d_CEngPos> pos = state->NewPos("test", name);
        inst->SetPos(pos.Get());
        positions.push_back(pos);
        return inst;
    }
    bool Enabled(const char* fmvName) { return fmv->instances[fmvName]->GetPos()->GetEnable(); }

    // Returns the bare name, not the full path, so the call can stand directly where a
    // configuration needs its "res" value.
    std::string WriteClip(const std::string& name, const ClipLayout& layout) {
        EXPECT_TRUE(platform::video::WriteClip(dir.Path(name), layout));
        return name;
    }

    static v3d_CUtilQlmChunkPtr Chunk(std::string_view text) {
        v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "cfg", "cfg.qlm");
        stream->Write(static_cast<int>(text.size()), text.data());
        // Writing leaves the stream at its end, so it has to go back to 0 before the parser reads
        // it. The stream name "cfg.qlm" is the source that parse positions refer to.
        stream->SetPos(0);
        int encoding = 0;
        v3d_CUtilQlmChunkPtr chunk;
        v3d_UtilQlmTextLoadChunk(nullptr, "cfg", stream.Get(), true, encoding, chunk);
        return chunk;
    }
    // The fixture keeps the owning reference in objects, so the raw pointer returned is good only
    // until objects is cleared. It is null if nothing was made or the actor is of another type.
    BinkObject* Create(const std::string& config) {
        v3d_FrmActorPtr made =
            v3d_FrmCreateActor(env.Get(), "made", "videotest.binkobject", scope.Get(), Chunk(config).Get());
        objects.push_back(made);
        return dynamic_cast<BinkObject*>(made.Get());
    }
    BinkObject* MakeObject(const std::string& res, std::string_view more = "") {
        // Ids follow the number of live objects: the first is 100200, the next 100201. After
        // objects.clear() they start at 100200 again.
        return Create("platform \"pc\" id " + std::to_string(100200 + objects.size()) + " res \"" + res + "\" " +
                      std::string(more));
    }
    BinkObject* OnScreen(const std::string& res, std::string_view more = "") {
        // All objects made this way share the single instance "screen_1", so the latest one to
        // attach a texture to a slot is the one seen there.
        return MakeObject(res, std::string("inst_actor \"screens\" inst_name \"screen_1\" ") + std::string(more));
    }

    /// The device side that the display's view context makes for the object's texture.
    void GiveDeviceSide(BinkObject& object, v3d_CEngGfxEnv* on = nullptr) {
        // The texture's name carries its size, as in "bink:32|24|", so a definition made from the
        // name alone yields a device texture that fits the clip.
        v3d_CEngTex* tex = object.GetTexture();
        // A failed assertion leaves only this helper, not the calling test, which then goes on
        // without a device side.
        ASSERT_NE(tex, nullptr);
        const v3d_CUtilPtr<v3d_CEngTexDef> def = v3d_EngCreateTexDef(texFactory.Get(), "test", "", tex->GetName());
        // Passing another environment makes the device side on that environment's driver. This is
        // how a test gets one that is no video texture.
        sides->textures[tex->GetId()] = v3d_EngCreateTexGfx(def.Get(), on != nullptr ? on : gfxEnv.Get());
    }

    /// The frame number that the video texture shows, -1 when unreadable.
    static int Shown(BinkObject& object) {
        render::BinkTexGfx* videoTex = object.GetVideoTexture();
        if (videoTex == nullptr) return -1;
        v3d_SDrvVideoFrame frame;
        const int id = videoTex->GetTexId(0.0f);
        // A failed lock returns at once with nothing to release. After a successful lock the
        // pixels are read first and the unlock below must follow, or the texture would stay locked
        // for the next copy.
        if (!videoTex->GetDriver()->LockVideoFrame(id, frame)) return -1;
        const int shown = platform::video::ReadClipFrameNumber(static_cast<const std::uint8_t*>(frame.bits),
                                                               frame.width, frame.height, frame.pitch);
        videoTex->GetDriver()->UnlockVideoFrame(id);
        return shown;
    }

    /// Steps the object about every millisecond until it stops playing, at most for the time given.
    static int StepUntilStopped(BinkObject& object, double seconds) {
        int steps = 0;
        // The deadline uses real time and not the sum of the frame times passed to Action, so a
        // video that never stops ends the loop instead of hanging the test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (object.IsPlaying() && std::chrono::steady_clock::now() < end) {
            object.Action(0.001f);
            ++steps;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return steps;
    }

    TempDir dir;
    // Built from dir, so it has to stay declared after it: members are initialised in the order of
    // their declaration.
    TempDirFiles files{dir.Path("")};
    v3d_CUtilPtr<v3d_CEngGfxEnv> gfxEnv{new v3d_CEngGfxEnv};
    v3d_CUtilPtr<v3d_CFrmEnv> env{new v3d_CFrmEnv};
    v3d_CUtilPtr<v3d_CCompFactoryDisp> disp{new v3d_CCompFactoryDisp};
    v3d_CUtilPtr<v3d_CFrmAdmin> scope{new v3d_CFrmAdmin};
    v3d_CUtilPtr<v3d_CUtilMemStack> stack{new v3d_CUtilMemStackStd};
    v3d_CUtilPtr<FakeObjFactory> objs{new FakeObjFactory};
    v3d_CUtilPtr<FakeShaderFactory> shaders{new FakeShaderFactory};
    v3d_CUtilPtr<render::TexFactoryObj> texFactory{new render::TexFactoryObj(new render::TexFactoryObjEnv, {})};
    v3d_CUtilPtr<v3d_CEngImpState> state;
    v3d_CUtilPtr<DeviceSides> sides{new DeviceSides};
    v3d_CUtilPtr<gui::GUIRender> gui;
    std::vector<v3d_CUtilPtr<InstanceHolder>> holders;
    std::vector<v3d_CUtilPtr<v3d_CEngPos>> positions;
    v3d_CUtilPtr<InstanceHolder> screens;
    v3d_CUtilPtr<InstanceHolder> fmv;
    // Owns what Create makes. Clearing it in the middle of a test drops the video objects and
    // makes the pointers handed out earlier invalid.
    std::vector<v3d_FrmActorPtr> objects;
};

TEST_F(VideoObjectTest, AClipShowsFrameKAtKOverTheRateOnItsTargetThenStopsRewindsAndFreesTheWaitingScript) {
    // Twelve frames at 24 per second last 0.5 seconds, well inside the 3 second limit of the loop
    // below.
    const ClipLayout layout{.width = 32, .height = 24, .frames = 12, .framesPerSecond = 24};
    BinkObject* video = OnScreen(WriteClip("clip.bik", layout), "tex_slot 1");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->GetVideo(), nullptr);
    ASSERT_NE(video->GetTexture(), nullptr);
    // Only the first 11 characters are compared, which cover the prefix, width and height.
    // Whatever follows the size is left open.
    EXPECT_EQ(video->GetTexture()->GetName().View().substr(0, 11), "bink:32|24|");
    EXPECT_TRUE(video->GetVideo()->Paused()) << "an open video waits at its first frame";
    EXPECT_EQ(video->GetVideo()->CurrentFrame(), 1);
    EXPECT_EQ(screens->instances["screen_1"]->GetTexAt(1), nullptr) << "attached only when it plays";
    EXPECT_EQ(video->GetSurfaceType(), 0) << "no device side at set-up";
    // Given only after the surface type was seen to be 0, so the later check proves that the type
    // was picked up during a copy.
    GiveDeviceSide(*video);

    video->Play();
    EXPECT_TRUE(video->IsPlaying());
    EXPECT_EQ(screens->instances["screen_1"]->GetTexAt(1), video->GetTexture());
    video->Action(0.0f);
    EXPECT_EQ(video->GetDecodeCount(), 0) << "a frame time of 0 decodes nothing";

    const auto start = std::chrono::steady_clock::now();
    std::map<int, double> firstShown;
    int steps = 0;
    double lastStep = 0, longestGap = 0;
    while (video->IsPlaying() && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
        video->Action(0.001f);
        ++steps;
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Records the longest pause between two steps. A step that came late shows its frame late
        // through no doing of the video.
        longestGap = std::max(longestGap, now - lastStep);
        lastStep = now;
        const int shown = Shown(*video);
        // A frame stays up for about 42 milliseconds and is seen by many steps, so only the first
        // sighting counts as its time.
        if (shown >= 0 && !firstShown.contains(shown)) firstShown[shown] = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(video->GetSurfaceType(), video::kVideoSurfaceBgra32) << "taken from the surface when copying";
    ASSERT_EQ(firstShown.size(), 12u);
    for (const auto& [k, at] : firstShown) {
        // Frame 6, for example, is due at 0.25 seconds and may appear from 0.246 on. The upper
        // limit below would be 0.28.
        EXPECT_GE(at, k / 24.0 - 0.004) << "frame " << k << " not before its time";
        // Lateness means something only while this loop itself was not kept waiting by a busy machine.
        if (longestGap < 0.02) {
            EXPECT_LE(at, k / 24.0 + 0.03) << "frame " << k;
        }
    }
    EXPECT_EQ(video->GetDecodeCount(), 12) << "each frame decoded once, when due";
    // Twelve frames need twelve decodes, so more than 36 steps means that over two thirds of them
    // found no new frame due.
    EXPECT_GT(steps, 3 * 12) << "most steps had no frame due";
    // Ended: stopped, rewound and paused; a script waiting for it goes on.
    EXPECT_FALSE(video->IsPlaying() && !video->IsLooping());
    EXPECT_TRUE(video->GetVideo()->Paused());
    EXPECT_EQ(video->GetVideo()->CurrentFrame(), 1);
    EXPECT_EQ(screens->instances["screen_1"]->GetTexAt(1), video->GetTexture()) << "the texture stays";
    const int decodes = video->GetDecodeCount();
    for (int i = 0; i < 20; ++i) video->Action(0.02f);
    EXPECT_EQ(video->GetDecodeCount(), decodes) << "a stopped video decodes nothing";
}

TEST_F(VideoObjectTest, ALoopingVideoWrapsAndTheScriptsPauseHoldsIt) {
    BinkObject* video =
        OnScreen(WriteClip("loop.bik", {.width = 16, .height = 16, .frames = 4, .framesPerSecond = 120}), "loop 1");
    GiveDeviceSide(*video);
    video->Play();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // One pass takes 4/120 of a second, about 33 milliseconds. The ninth decode belongs to the
    // third pass, so leaving the loop by count proves at least two wraps.
    while (video->GetDecodeCount() <= 8 && std::chrono::steady_clock::now() < end) {
        video->Action(0.001f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(video->GetDecodeCount(), 8) << "past its four frames";
    EXPECT_TRUE(video->IsPlaying() && video->IsLooping()) << "a looping video does not hold a script";
    video->PauseVideo(true);
    const int decodes = video->GetDecodeCount();
    // Paused, the object still counts as playing, so this runs the full 50 milliseconds. That is
    // six frame periods, enough for a whole pass if the pause did not hold.
    StepUntilStopped(*video, 0.05);
    EXPECT_EQ(video->GetDecodeCount(), decodes) << "paused: no decoding";
    EXPECT_TRUE(video->IsPlaying()) << "the playing flag stays while paused";
}

TEST_F(VideoObjectTest, AFullScreenVideoShowsThePlaneForTheAspectAndTheBorderOnlyWhileItPlays) {
    BinkObject* video =
        MakeObject(WriteClip("full.bik", {.width = 16, .height = 16, .frames = 30, .framesPerSecond = 60}),
                   "tex_slot 2 inst_actor \"\" inst_name \"\"");
    ASSERT_TRUE(video->IsFullScreen());
    // The target is the normal plane even on a wide screen, yet Play puts the texture on both
    // planes, so that either can be enabled later without attaching it again.
    EXPECT_EQ(video->GetTarget(), fmv->instances["fmv_plane"].Get());
    GiveDeviceSide(*video);
    video->Play();
    EXPECT_EQ(fmv->instances["fmv_plane"]->GetTexAt(2), video->GetTexture());
    EXPECT_EQ(fmv->instances["fmv_plane_wide"]->GetTexAt(2), video->GetTexture());
    EXPECT_TRUE(Enabled("fmv_border"));
    // The choice between the planes is made in Action, so the step has to come before the checks.
    // The same holds after the change of aspect below.
    video->Action(0.01f);
    EXPECT_TRUE(Enabled("fmv_plane_wide"));
    EXPECT_FALSE(Enabled("fmv_plane"));
    gui::GuiState().proj.aspect = 4.0f / 3.0f;
    video->Action(0.01f);
    EXPECT_TRUE(Enabled("fmv_plane"));
    EXPECT_FALSE(Enabled("fmv_plane_wide"));
    video->Stop();
    EXPECT_FALSE(Enabled("fmv_border"));

    // Comes after Stop has hidden the border, so finding it enabled below could only be the work
    // of this second object.
    BinkObject* missing = MakeObject("missing.bik", "inst_actor \"\" inst_name \"\" autoplay 1");
    EXPECT_EQ(missing->GetVideo(), nullptr);
    EXPECT_FALSE(missing->IsPlaying()) << "a waiting script is not held";
    EXPECT_FALSE(Enabled("fmv_border")) << "nothing would ever hide the border of a video that never started";
}

TEST_F(VideoObjectTest, WithoutAVideoTextureTheVideoRunsToItsEndAndWithoutADeviceSideItWaits) {
    const std::string clip = WriteClip("short.bik", {.width = 16, .height = 16, .frames = 6, .framesPerSecond = 120});
    BinkObject* waiting = OnScreen(clip, "autoplay 1");
    ASSERT_TRUE(waiting->IsPlaying());
    // The clip lasts 6/120, or 0.05 seconds. Three times that is enough to show that it is waiting
    // and not merely slow.
    StepUntilStopped(*waiting, 0.15);
    EXPECT_TRUE(waiting->IsPlaying()) << "no device side yet: the video waits";
    EXPECT_EQ(waiting->GetVideo()->CurrentFrame(), 1);

    v3d_CUtilPtr<v3d_CEngGfxEnv> otherDriver = new v3d_CEngGfxEnv;
    // The recorder stands in for a driver other than Direct3D, so the texture made on it exists
    // but offers nothing to copy frames into.
    otherDriver->gfxEng = new GfxRecorder;
    GiveDeviceSide(*waiting, otherDriver.Get());
    StepUntilStopped(*waiting, 1.0);
    EXPECT_FALSE(waiting->IsPlaying()) << "a device side without a video texture lets the video end";
    EXPECT_EQ(waiting->GetDecodeCount(), 0) << "nothing to copy into, nothing decoded";

    // A texture whose size makes no video texture: the same.
    BinkObject* sized = OnScreen(clip, "autoplay 1");
    // The width of 0 is the point here. The entry is made by hand because GiveDeviceSide would
    // take the clip's real size from the texture's name.
    const v3d_CUtilPtr<v3d_CEngTexDef> def = new render::BinkTexDef("", "0|16|1");
    sides->textures[sized->GetTexture()->GetId()] = v3d_EngCreateTexGfx(def.Get(), gfxEnv.Get());
    StepUntilStopped(*sized, 1.0);
    EXPECT_FALSE(sized->IsPlaying());
}

TEST_F(VideoObjectTest, ASaveInMidPlayResumesAtThatFrameAndOtherSavesComeBackStopped) {
    const std::string clip = WriteClip("saved.bik", {.width = 16, .height = 16, .frames = 20, .framesPerSecond = 24});
    BinkObject* video = OnScreen(clip);
    GiveDeviceSide(*video);
    world::SaveGame closed(10);
    OnScreen("missing.bik")->Save(closed);
    EXPECT_FALSE(closed.HasFields()) << "no video, nothing saved";

    video->Play();
    // Frame numbers start at 1, so frame 7 is due after 6/24, or 0.25 seconds. Sleeping 2
    // milliseconds against a frame time of about 42 keeps the loop from running past it.
    while (video->GetVideo()->CurrentFrame() < 7) {
        video->Action(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    world::SaveGame save(10);
    video->Save(save);
    // Starting from -1 keeps a field that was never written from passing for a saved 0.
    int paused = -1, frame = -1;
    ASSERT_TRUE(save.ReadInt("paused", paused));
    ASSERT_TRUE(save.ReadInt("frame", frame));
    EXPECT_EQ(paused, 0);
    EXPECT_EQ(frame, 7);

    // Only "paused 0" resumes; a missing, mistyped or nonzero value leaves the video stopped at
    // frame 1. When it resumes, the frame is held within the clip: 1000 becomes 20, the last
    // frame, while -5 or no frame becomes 1.
    const struct {
        const char* fields;
        bool plays;
        int frame;
    } cases[] = {
        {"paused 0 frame 7", true, 7},      {"paused 0 frame 1000", true, 20},
        {"paused 0 frame -5", true, 1},     {"paused 0", true, 1},
        {"paused 1 frame 7", false, 1},     {"frame 7", false, 1},
        {"paused \"x\" frame 7", false, 1}, {"", false, 1},
    };
    for (const auto& c : cases) {
        BinkObject* loaded = OnScreen(clip);
        world::SaveGame from(Chunk(c.fields), 10);
        loaded->Load(from);
        EXPECT_EQ(loaded->IsPlaying(), c.plays) << c.fields;
        // Checked right after Load with no Action in between, so the frame is exactly the one
        // restored.
        EXPECT_EQ(loaded->GetVideo()->CurrentFrame(), c.frame) << c.fields;
        EXPECT_EQ(loaded->GetVideo()->Paused(), !c.plays) << c.fields;
    }
}

TEST_F(VideoObjectTest, TheVolumeFollowsTheVoiceLevelAndEveryFadeEachFrame) {
    BinkObject* video = OnScreen(WriteClip("tone.bik", {.width = 16, .height = 16, .frames = 4}));
    sound::SoundEngState& sound = sound::GetSoundEngState();
    // The voice class is left at its initial level, so the full volume of 32768 also shows that
    // this level starts at 1.
    sound.masterFadeLevel = 1.0f;
    // A frame time of 0 on a video that is not playing still updates the volume, so fades reach it
    // in every state.
    video->Action(0.0f);
    EXPECT_EQ(video->GetVideo()->Volume(), 32768);
    sound.classLevels[2] = 0.5f;
    video->Action(0.0f);
    // Half the level gives half the scale: 0.5 times 32768 is 16384.
    EXPECT_EQ(video->GetVideo()->Volume(), 16384) << "the voice class fade";
    // The class level goes back to 1 first, so the 0 that follows can come only from the master
    // fade.
    sound.classLevels[2] = 1.0f;
    sound.masterFadeLevel = 0.0f;
    video->Action(0.0f);
    EXPECT_EQ(video->GetVideo()->Volume(), 0) << "the master fade";
}

TEST_F(VideoObjectTest, ItsSoundPlaysOnTheSoundEnginesDriverAtTheVoiceLevel) {
    // The last argument keeps a value that is already set in the environment. Otherwise OpenAL
    // Soft uses its null driver and needs no sound device.
    setenv("ALSOFT_DRIVERS", "null", 0);
    ASSERT_TRUE(platform::audio::OpenOutput(platform::audio::OutputKind::Loopback));
    ASSERT_TRUE(sound::SoundEng_StartUp(sound::kSpeakersStereo));
    sound::GetSoundEngState().masterFadeLevel = 1.0f;
    // Two seconds of tone, while the test renders just over half a second in all, so silence at
    // the end means stopped and not run out.
    BinkObject* video = OnScreen(WriteClip("tone.bik", {.frames = 48, .framesPerSecond = 24, .toneHertz = 440}));
    ASSERT_TRUE(video->GetVideo()->HasSound());
    GiveDeviceSide(*video);
    EXPECT_LT(audio_test::Render(0.05).Level(), 1e-4) << "silent while it waits";
    video->Play();
    video->Action(0.01f);
    const auto full = audio_test::Render(0.2);
    EXPECT_NEAR(full.Frequency(), 440, 10);
    sound::GetSoundEngState().classLevels[sound::SoundClass::kVoice] = 0.25f;
    video->Action(0.01f);
    // This short stretch is thrown away so that the change of level is over before the
    // measurement. The same is done after Stop.
    audio_test::Render(0.02);
    // Comparing with the earlier full level makes the check independent of the tone's own
    // loudness: a ratio between 0.21 and 0.29 passes.
    EXPECT_NEAR(audio_test::Render(0.2).Level() / full.Level(), 0.25, 0.04) << "the voice class fade";
    video->Stop();
    audio_test::Render(0.02);
    EXPECT_LT(audio_test::Render(0.05).Level(), 1e-4) << "stopped";
    sound::SoundEng_ShutDown();  // the drivers close under a live video: it lets go of its sound first
    EXPECT_FALSE(video->GetVideo()->HasSound());
    video->Play();
    video->Action(0.01f);
    EXPECT_TRUE(video->IsPlaying()) << "and plays on silently";
    // The object goes while the sound state is still there; only then is the sound engine reset.
    objects.clear();
    sound::SoundEng_Reset();
}

TEST_F(VideoObjectTest, XboxObjectsGoAtOnceAndTheLowResolutionFileIsTriedFirstOnTheFlaggedAdapter) {
    // The normal clips are 32 wide and the low-resolution one 16, so the width of the opened video
    // tells which file was taken. "only.bik" has no low-resolution partner.
    const std::string clip = WriteClip("intro.bik", {.width = 32, .height = 16, .frames = 2});
    WriteClip("intro_low.bik", {.width = 16, .height = 16, .frames = 2});
    WriteClip("only.bik", {.width = 32, .height = 16, .frames = 2});

    BinkObject* destroyed = Create("platform \"xbox\" res \"intro.bik\" autoplay 1");
    ASSERT_NE(destroyed, nullptr);
    EXPECT_EQ(destroyed->GetActorState(), v3d_FrmActorState::Destroy);
    EXPECT_EQ(destroyed->GetVideo(), nullptr);

    // The low-resolution choice needs both the 0x10DE vendor and the low-quality preference
    // switched off. Each of the other two rows breaks one of these conditions.
    const struct {
        unsigned vendor;
        bool lowQualityPreference;
        bool lowResolution;
    } adapters[] = {{0x10DE, false, true}, {0x10DE, true, false}, {0x1002, false, false}};
    for (const auto& a : adapters) {
        // Clears the previous row's decision, so each adapter is judged from the same starting
        // state.
        video::ResetVideoObjects();
        d3d->vendorId = a.vendor;
        base::Globals().prefs.lowQualityVideo = a.lowQualityPreference;
        video::Bink_CheckAdapter(eng.Get());
        EXPECT_EQ(video::Bink_IsLowResolution(), a.lowResolution) << a.vendor;
        BinkObject* intro = OnScreen(clip);
        ASSERT_NE(intro->GetVideo(), nullptr);
        EXPECT_EQ(intro->GetVideo()->Width(), a.lowResolution ? 16 : 32);
        BinkObject* only = OnScreen("only.bik");
        ASSERT_NE(only->GetVideo(), nullptr) << "a missing low-resolution file falls back to the file";
        EXPECT_EQ(only->GetVideo()->Width(), 32);
    }
    video::ResetVideoObjects();
    // With no Direct3D engine to ask, the check must leave the choice at full resolution.
    video::Bink_CheckAdapter(nullptr);
    EXPECT_FALSE(video::Bink_IsLowResolution()) << "another driver";
}

TEST_F(VideoObjectTest, BadConfigurationIsReportedAndTheObjectSurvivesStepsSavesAndLoads) {
    WriteClip("ok.bik", {.width = 16, .height = 16, .frames = 4});
    const struct {
        const char* config;
        int errors;  // at least
        bool plays;
    } cases[] = {
        // Platform, res, inst_actor and inst_name are required; an empty inst_actor is a full-screen video.
        {"", 4, false},
        // Wrong types are reported and leave the defaults: here too a full-screen video, of the file.
        {"platform 3 id 100300 res \"ok.bik\" tex_slot \"x\" loop 2 inst_actor 1 inst_name 2", 5, true},
        // A target actor that is not there: the object shows and plays nothing.
        {"platform \"pc\" id 100301 res \"ok.bik\" inst_actor \"nobody\" inst_name \"screen_1\" extra 1", 1, false},
    };
    for (const auto& c : cases) {
        // Errors are counted per case, so those of the previous one have to go first.
        rec.errors.clear();
        // Uses Create directly, because MakeObject would supply the platform, id and res that some
        // cases leave out or get wrong.
        BinkObject* video = Create(c.config);
        ASSERT_NE(video, nullptr) << c.config;
        EXPECT_GE(rec.ErrorCount(), c.errors) << c.config;
        // An object whose configuration gave it no video has no texture, and GiveDeviceSide would
        // fail the test on it.
        if (video->GetTexture() != nullptr) GiveDeviceSide(*video);
        video->Play();
        EXPECT_EQ(video->IsPlaying(), c.plays) << c.config;
        video->Action(0.02f);
        world::SaveGame save(10);
        video->Save(save);
        // Nothing is checked after the save, load and stop. Getting through them is the result,
        // also for an object that never opened a video and so saves no fields.
        video->Load(save);
        video->Stop();
    }
    objects.clear();
}

TEST_F(VideoObjectTest, DamagedFilesAreRefusedOrPlayAsFarAsTheyGoAndHangNothing) {
    const std::string clip = WriteClip("good.bik", {.width = 16, .height = 16, .frames = 8, .framesPerSecond = 240});
    std::ifstream in(dir.Path(clip), std::ios::binary);
    const std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in), {}};
    int played = 0;
    // Writes the bytes as a file, plays it and drops everything again. The temporary output stream
    // closes at the end of its statement, so the file is complete before the object opens it.
    auto play = [&](std::span<const std::uint8_t> bytes) {
        std::ofstream(dir.Path("damaged.bik"), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        BinkObject* video = OnScreen("damaged.bik", "autoplay 1");
        // No video means the damaged file was refused, which is as good a result as playing it.
        if (video->GetVideo() != nullptr) {
            GiveDeviceSide(*video);
            // The clip has 8 frames and every turn moves on by at least one, so 40 turns are
            // plenty. The limit ends the loop when damage keeps the video from stopping.
            for (int i = 0; i < 40 && video->IsPlaying(); ++i) {
                video->Action(0.01f);
                video->GetVideo()->NextFrame();  // faster than its clock: the frames, not the waiting, are tested
            }
            ++played;
            world::SaveGame save(10);
            video->Save(save);
            video->Load(save);
        }
        // Each round starts with no device sides and no objects, so ids begin again at 100200 and
        // nothing piles up over the rounds.
        sides->textures.clear();
        objects.clear();
    };
    const MutationReport report = RunMutations(image, 23, 60, play);
    EXPECT_TRUE(report.failures.empty()) << report.Summary();
    // If every altered file were refused, the playing part of the lambda would never have run and
    // the test would show little.
    EXPECT_GT(played, 0);
    // Cuts the file at about twenty lengths, starting with an empty one. For 1000 bytes the step
    // is 51, giving 0, 51 and so on up to 969. The added 1 keeps the step above 0 for files under
    // 20 bytes.
    for (std::size_t n = 0; n < image.size(); n += image.size() / 20 + 1) play(std::span(image).first(n));
}

}  // namespace
