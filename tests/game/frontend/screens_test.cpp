// The screens around a game at a fixed frame step: the death screen's drain, fade-in, reload and
// restore; the free-space screen opened by a full disk; the save screen's list of six saves with its
// thumbnails, scrolling and replace question; the files of killed saves removed as the list is made;
// and the front end's actors given broken configuration.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include "eng/interf/shader.h"
#include "front_end_fixture.h"
#include "game/frontend/death_screen.h"
#include "game/frontend/free_space_screen.h"
#include "game/frontend/main_menu_screen.h"
#include "game/frontend/save_load_screens.h"
#include "game/sound/ambient_sound.h"
#include "game/sound/sound_driver.h"
#include "platform/file_replacement.h"
#include "support/png_file.h"

namespace {

namespace Code = frontend::FrontEndRequestCode;

// Every test gets a fresh instance of this fixture from GoogleTest, so saves, screens and globals
// are set up anew in each test body. The screens are driven as a player would drive them: a
// request or command is posted, then Frame() lets the front end act on it.
class ScreensTest : public FrontEndTest {
protected:
    /// Saves into the slots through the manager, one after the other.
    void SaveSlots(int count) {
        // Slots count from 1, so a count of 0 saves nothing, which the empty-list case below
        // relies on. "save" only posts a request and Complete() carries it out, so each save is
        // finished before the next is asked for. A failed ASSERT here leaves this helper only; the
        // calling test goes on.
        for (int slot = 1; slot <= count; ++slot) {
            saves->callInt("t", nullptr, "save", slot);
            Complete();
            // Distinct dates keep the list's order fixed.
            ASSERT_TRUE(Exists(world::SaveFileName(world::SaveKind::Slot, slot).GetChars()));
        }
    }
};

TEST_F(ScreensTest, TheDeathScreenDrainsFadesInReloadsAndRestores) {
    SaveSlots(1);
    MakeFrontEnd();
    Frame();
    base::Globals().menuLevel = false;
    base::ScreenEffectParams& fx = base::Globals().effects;
    // The starting values differ from what the drain moves towards, and the end of the test asks
    // for the very same numbers again, so a restore to fixed defaults would show up.
    fx.glowLevel = 0.2f;
    fx.saturationLevel = 0.5f;
    fx.saturationColor[0] = 1.0f;
    sound::SoundEngState& sound = sound::GetSoundEngState();
    sound.gameLevels.fill(1.0f);
    Request(Code::kOpenDeath);
    auto& death = ScreenOf<frontend::DeathScreen>(frontend::ScreenId::kDeath);
    ASSERT_EQ(Stack(), std::vector<int>{frontend::ScreenId::kDeath});
    // Five seconds in (the opening frame paints once): half way to every target, the game at a fifth of
    // its speed.
    for (int i = 0; i < 49; ++i) Frame(0.1f);
    EXPECT_EQ(death.GetPhase(), frontend::DeathScreen::Phase::Darkening);
    // Half way from 0.2 to 1.0 is 0.6, from 0.5 to 0 is 0.25, and from 1.0 to 0.7 is 0.85. The
    // screen level and the game's sound class go from 1.0 to 0, hence 0.5.
    EXPECT_NEAR(fx.glowLevel, 0.6f, 1e-4f);
    EXPECT_NEAR(fx.saturationLevel, 0.25f, 1e-4f);
    EXPECT_NEAR(fx.saturationColor[0], 0.85f, 1e-4f);
    EXPECT_NEAR(fx.screenLevel, 0.5f, 1e-4f);
    EXPECT_NEAR(sound.gameLevels[0], 0.5f, 1e-4f);
    EXPECT_EQ(sound.gameLevels[3], 1.0f);  // the interface's class: the death music
    EXPECT_EQ(sound.gameLevels[6], 1.0f);
    // An adjustment of -0.8 leaves 1 - 0.8 = 0.2 of normal speed.
    EXPECT_EQ(base::Globals().timeAdjustment, -0.8f);
    // Without a sound driver there is no death music, and the screen goes on silently.
    EXPECT_EQ(sound::AmbientSound_Find(frontend::DeathScreen::kMusicId), nullptr);
    // Nothing is taken before the choice is offered.
    frontEnd->callInt("t", nullptr, "main", 0);
    EXPECT_EQ(frontend::GetFrontEndRequest(), Code::kNone);
    // Starts at 50 for the opening frame and the 49 above. The cap of 200 ends the loop if the
    // phase never changes; the check on the total then fails at 20 seconds instead of the test
    // hanging.
    int frames = 50;
    while (death.GetPhase() == frontend::DeathScreen::Phase::Darkening && frames < 200) {
        Frame(0.1f);
        ++frames;
    }
    // The tolerance is one frame of 0.1 s and a little rounding, since summed float steps may
    // cross ten seconds a frame early or late.
    EXPECT_NEAR(frames * 0.1f, 10.0f, 0.11f);
    // The fade-in begins only after the drain has ended, so the screen is still fully transparent
    // here.
    EXPECT_EQ(death.GetAlpha(), 0.0f);
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    // One second of a two-second fade gives 0.5. A frame adds 0.05, so the tolerance again allows
    // one frame of slip.
    EXPECT_NEAR(death.GetAlpha(), 0.5f, 0.051f);
    int appearing = 10;
    while (death.GetPhase() != frontend::DeathScreen::Phase::Choosing && appearing < 100) {
        Frame(0.1f);
        ++appearing;
    }
    EXPECT_NEAR(appearing * 0.1f, 2.0f, 0.11f);
    EXPECT_EQ(death.GetAlpha(), 1.0f);

    // "reload": the newest save is asked for and the screen closes once it has been carried out.
    frontEnd->callInt("t", nullptr, "reload", 0);
    EXPECT_EQ(saves->GetRequest(), world::SaveGameManager::Request::LoadNewest);
    // Two frames with the load still pending show that the screen waits for the load itself and
    // not for a number of frames.
    Frame();
    Frame();
    EXPECT_EQ(Stack(), std::vector<int>{frontend::ScreenId::kDeath});
    Complete();
    EXPECT_EQ(saves->GetRequest(), world::SaveGameManager::Request::None);
    Frame();
    Frame();
    EXPECT_TRUE(Stack().empty());
    // Compared exactly, unlike the values during the drain: the old settings have to come back as
    // they were, with no rounding left over from the fade.
    EXPECT_EQ(fx.glowLevel, 0.2f);
    EXPECT_EQ(fx.saturationLevel, 0.5f);
    EXPECT_EQ(fx.saturationColor[0], 1.0f);
    EXPECT_EQ(fx.screenLevel, 1.0f);
    EXPECT_EQ(sound.gameLevels[0], 1.0f);
    EXPECT_EQ(base::Globals().timeAdjustment, 0.0f);
}

TEST_F(ScreensTest, AFullDiskOpensTheFreeSpaceScreenUntilItIsSwitchedOff) {
    FreeBytes() = 1024 * 1024;
    MakeFrontEnd();
    Frame();
    Request(Code::kShowMainMenu);
    frontEnd->callInt("t", nullptr, "start", 1);
    Frame();
    // The stack is listed from the bottom up: the box lies over the main menu, which stays open
    // beneath it.
    ASSERT_EQ(Stack(), (std::vector<int>{frontend::ScreenId::kMainMenu, frontend::ScreenId::kFreeSpace}));
    auto& box = ScreenOf<frontend::FreeSpaceScreen>(frontend::ScreenId::kFreeSpace);
    EXPECT_EQ(box.GetText().GetText(), "#163");
    EXPECT_EQ(gui::GetFocus(), &box.GetLeft());
    frontEnd->callInt("t", nullptr, "continue", 0);
    // Going on without freeing space switches saving off, and the box closes on the next frame.
    // After that a request to open it again is dropped, as the unchanged stack shows.
    EXPECT_TRUE(saves->IsSaveDisabled());
    Frame();
    EXPECT_EQ(Stack(), std::vector<int>{frontend::ScreenId::kMainMenu});
    Request(Code::kOpenFreeSpace);
    EXPECT_EQ(Stack(), std::vector<int>{frontend::ScreenId::kMainMenu});

    // A save that finds the disk short holds its pending screen back for "continue".
    frontend::FrontEndShared().freeSpaceScreenOff = false;
    // The flag cleared above lets the box open again after the earlier "continue" had switched it
    // off. The screen stored here is the one that "continue" has to ask for in its place.
    base::Globals().frontEnd.FrontEndScreenAfterFreeSpace = static_cast<base::FrontEndCode>(Code::kOpenCredits);
    Request(Code::kOpenFreeSpace);
    frontEnd->callInt("t", nullptr, "continue", 0);
    EXPECT_EQ(frontend::GetFrontEndRequest(), Code::kOpenCredits);
    // The held screen is emptied as it is handed on, so a later "continue" can't open it a second
    // time.
    EXPECT_EQ(base::Globals().frontEnd.FrontEndScreenAfterFreeSpace, base::FrontEndCode::None);
    frontEnd->callInt("t", nullptr, "free", 0);
    // No frame has run since the credits were asked for, so the quit request takes the place of
    // one still waiting.
    EXPECT_EQ(frontend::GetFrontEndRequest(), Code::kQuit);
}

TEST_F(ScreensTest, TheSaveScreenListsScrollsShowsThumbnailsAndAsksBeforeReplacing) {
    SaveSlots(6);
    MakeFrontEnd();
    Frame();
    base::Globals().menuLevel = false;
    Request(Code::kOpenSave);
    auto& screen = ScreenOf<frontend::SaveScreen>(frontend::ScreenId::kSave);
    frontend::FileView& view = screen.GetView();
    // Six saves and the entry for a new one.
    ASSERT_EQ(view.GetCount(), 7);
    // A new entry for the lowest free slot comes first.
    EXPECT_TRUE(view.GetEntries()[0].placeholder);
    EXPECT_EQ(view.GetEntries()[0].number, 7);
    Frame();
    EXPECT_EQ(view.GetRow(0).GetLabel().GetText(), "#10");
    EXPECT_FALSE(view.GetRow(0).hasThumbnail);
    for (int r = 1; r < frontend::FileView::kRows; ++r) {
        EXPECT_TRUE(view.GetRow(r).IsVisible()) << r;
        EXPECT_TRUE(view.GetRow(r).hasThumbnail) << r;
        EXPECT_NE(view.GetRow(r).GetThumbnail().texId, 0) << r;
        EXPECT_TRUE(view.GetRow(r).GetLabel().GetText().starts_with("Chapter")) << r;
    }
    // An arrow at alpha 0.3 has nothing further in its direction; at 1.0 the list goes on that
    // way.
    EXPECT_EQ(screen.GetUpArrow().GetAlpha(), 0.3f);
    EXPECT_EQ(screen.GetDownArrow().GetAlpha(), 1.0f);

    // Down to the last entry: the view scrolls three rows and the top ones give their pictures back.
    view.SetSelection(0);
    // Six moves would reach the last entry. The two extra ones show that the selection stops there
    // and doesn't wrap to the top.
    for (int i = 0; i < 8; ++i) view.MoveSelection(false);
    EXPECT_EQ(view.GetSelection(), 6);
    // Seven entries less the four that fit: entries 3 to 6 are then in view.
    EXPECT_EQ(view.GetTargetScroll(), 3.0f);
    int frames = 0;
    bool faded = false;
    while (view.GetDisplayedScroll() != 3.0f && frames < 200) {
        // The rows are placed from the scroll as it stands before the frame moves it on.
        const float scroll = view.GetDisplayedScroll();
        Frame(0.05f);
        // The top row fades out as the last row fades in. At a scroll of 1.25, frac is 0.75, so
        // the top row has alpha 0.75 and the last row 0.25. Positions within 0.02 of a whole row
        // are left out.
        const float frac = 1.0f - (scroll - std::floor(scroll));
        if (frac < 0.98f && frac > 0.02f) {
            faded = true;
            EXPECT_NEAR(view.GetRow(0).GetAlpha(), frac, 1e-5f);
            EXPECT_NEAR(view.GetRow(frontend::FileView::kRows - 1).GetAlpha(), 1.0f - frac, 1e-5f);
        }
        ++frames;
    }
    // Without this the loop could pass with no alpha ever compared, for instance if the scroll
    // jumped straight to its target.
    EXPECT_TRUE(faded);
    EXPECT_EQ(view.GetDisplayedScroll(), 3.0f);
    // The loop ends on the frame that moved the scroll to 3.0, but that frame still placed its
    // rows from the position before. One more frame lays them out at rest, so that the entries
    // that left the view have let go of their textures.
    Frame();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view.GetEntries()[static_cast<std::size_t>(i)].thumbnailTexture, 0) << i;
    EXPECT_NE(view.GetEntries()[6].thumbnailTexture, 0);
    EXPECT_EQ(screen.GetUpArrow().GetAlpha(), 1.0f);
    EXPECT_EQ(screen.GetDownArrow().GetAlpha(), 0.3f);
    view.MoveSelection(false);
    EXPECT_EQ(view.GetTargetScroll(), 3.0f);
    // A long frame lands the scroll on its target instead of carrying it past: up to the top and
    // down again, half a second each.
    for (const bool up : {true, false}) {
        // Eight moves are again more than the list needs, so each direction runs to its end:
        // target 0 going up, 3 going down.
        for (int i = 0; i < 8; ++i) view.MoveSelection(up);
        const float target = view.GetTargetScroll();
        ASSERT_NE(view.GetDisplayedScroll(), target);
        Frame(0.5f);
        EXPECT_EQ(view.GetDisplayedScroll(), target) << (up ? "up" : "down");
    }

    // A used slot asks first; cancelling hides only the question, a second cancel closes the screen.
    const int chosen = view.GetSelection();
    // After the run down the last entry is selected. It has to be an existing save, since the new
    // entry would raise no question and the steps below would test nothing.
    const std::string file = view.GetEntries()[static_cast<std::size_t>(chosen)].placeholder ? "" : "used";
    ASSERT_EQ(file, "used");
    view.OnCommand("button", chosen);
    EXPECT_TRUE(view.IsConfirmShown());
    EXPECT_EQ(saves->GetRequest(), world::SaveGameManager::Request::None);
    frontEnd->call("t", nullptr, "frontend_cancel");
    EXPECT_FALSE(view.IsConfirmShown());
    // The question takes the cancel for itself: no close request reaches the front end, so the
    // screen stays open.
    EXPECT_EQ(frontend::GetFrontEndRequest(), Code::kNone);
    view.SetSelection(chosen);
    view.OnCommand("button", chosen);
    view.OnCommand("replace", 0);
    EXPECT_FALSE(view.IsConfirmShown());
    // "replace" posts two things at once, the save to the manager and the closing of all screens
    // to the front end. The stack is empty one frame later, before Complete() has written the
    // file.
    EXPECT_EQ(saves->GetRequest(), world::SaveGameManager::Request::SaveFile);
    EXPECT_EQ(frontend::GetFrontEndRequest(), Code::kCloseAll);
    Frame();
    EXPECT_TRUE(Stack().empty());
    Complete();

    // The new slot saves at once.
    Request(Code::kOpenSave);
    // Entry 0 is the new slot again, because the save above replaced an existing file and slot 7
    // is still free.
    view.SetSelection(0);
    view.OnCommand("button", 0);
    EXPECT_EQ(saves->GetRequest(), world::SaveGameManager::Request::SaveFile);
    Complete();
    EXPECT_TRUE(Exists("velmora_07.sav"));
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(ScreensTest, WithEverySlotUsedTheSaveScreenOffersNoNewEntryAndLoadsFewPictures) {
    SaveSlots(1);
    // The other slots are filled with copies of one real save, so that each can be read and has a
    // thumbnail without being saved through the game.
    const std::string first = ReadFile("velmora_01.sav");
    for (int slot = 2; slot <= world::kMaxSaveSlot; ++slot)
        WriteFile(world::SaveFileName(world::SaveKind::Slot, slot).GetChars(), first);
    MakeFrontEnd();
    Frame();
    base::Globals().menuLevel = false;
    Request(Code::kOpenSave);
    frontend::FileView& view = ScreenOf<frontend::SaveScreen>(frontend::ScreenId::kSave).GetView();
    // There is no extra entry this time: with no slot free, there is no number a new one could
    // take.
    ASSERT_EQ(view.GetCount(), world::kMaxSaveSlot);
    for (const world::SaveSlot& entry : view.GetEntries()) EXPECT_FALSE(entry.placeholder);
    Frame();
    // Only the rows in view hold pictures.
    int pictures = 0;
    for (const world::SaveSlot& entry : view.GetEntries()) pictures += entry.thumbnailTexture != 0 ? 1 : 0;
    EXPECT_EQ(pictures, frontend::FileView::kRows);
    // The same press on entry 0 that saved at once in the test before now raises the question, as
    // a used save stands there.
    view.SetSelection(0);
    view.OnCommand("button", 0);
    EXPECT_TRUE(view.IsConfirmShown());
}

/// One quad as the driver drew it, in virtual-screen units of a 4:3 display.
struct Quad {
    int texId = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float v0 = 0, v1 = 0;
    // Taken from the quad's first vertex and used for the whole quad.
    std::uint32_t argb = 0;
};

/// Every quad listed for the main view since the last call, performed through the recording driver in
/// key order.
std::vector<Quad> DrawnQuads(GfxRecorder& gfx) {
    std::vector<Quad> quads;
    // The list is copied before it is cleared: the passes are performed from the copy, and the
    // next call sees only what was painted after this one.
    v3d_CUtilArray<v3d_CEngRenderPass> list = EngUtil_ExtraPasses();
    EngUtil_ExtraPasses().Clear();
    // The sort has to be stable. Passes with equal keys keep the order they were listed in, which
    // decides what covers what in the picture.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    gfx.onPaint = [&](const v3d_CDrvGfxDrawRec* rec, int) {
        int texId = 0;
        // The draw record holds no texture, so the recorded calls are searched backwards for the
        // latest one that set stage 0. The prefix is ten characters long, and stoi reads the
        // number after it and stops at the first character that isn't a digit. With no such call
        // the id stays 0.
        for (std::size_t i = gfx.calls.size(); i-- > 0;) {
            if (gfx.calls[i].rfind("SetTex(0, ", 0) == 0) {
                texId = std::stoi(gfx.calls[i].substr(10));
                break;
            }
        }
        const auto* pos = static_cast<const float*>(rec->streams[0].data);
        const auto* col = static_cast<const std::uint32_t*>(rec->streams[1].data);
        const auto* uv = static_cast<const float*>(rec->streams[2].data);
        // Each quad is four vertices in a row, and v and v + 2 are opposite corners. Positions
        // have three floats a vertex, texture coordinates two and colours one word, hence the
        // different strides. Positions run from 0 to 1, so an x of 0.5 becomes 320.
        for (int q = 0; q < rec->vertexRange.count / 4; ++q) {
            const int v = rec->vertexRange.first + 4 * q;
            quads.push_back({texId, pos[3 * v] * 640, pos[3 * v + 1] * 480, pos[3 * (v + 2)] * 640,
                             pos[3 * (v + 2) + 1] * 480, uv[2 * v + 1], uv[2 * (v + 2) + 1], col[v]});
        }
    };
    for (const v3d_CEngRenderPass& pass : list) pass.shaderJob->Perform(pass, nullptr);
    // The callback refers to locals of this function and must not stay on the recorder after the
    // return.
    gfx.onPaint = nullptr;
    return quads;
}

/// The quads blended over black into a 640 by 480 picture; the textures of the thumbnails show the
/// fixture's screen (red above, blue below), every other texture shows white.
std::vector<std::uint8_t> Picture(const std::vector<Quad>& quads, const std::set<int>& thumbnails) {
    std::vector<std::uint8_t> rgba(640 * 480 * 4, 0);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    for (const Quad& q : quads) {
        // Corners may come in either order, so they are sorted before rounding. Clipping to the
        // picture keeps the writes inside the buffer, and a quad wholly outside gives an empty
        // loop.
        const int x0 = std::max(0, static_cast<int>(std::lround(std::min(q.x0, q.x1))));
        const int x1 = std::min(640, static_cast<int>(std::lround(std::max(q.x0, q.x1))));
        const int y0 = std::max(0, static_cast<int>(std::lround(std::min(q.y0, q.y1))));
        const int y1 = std::min(480, static_cast<int>(std::lround(std::max(q.y0, q.y1))));
        const float a = static_cast<float>(q.argb >> 24) / 255.0f;
        for (int y = y0; y < y1; ++y) {
            // Samples at the pixel's centre and from the unsorted corners, so a flipped quad is
            // read the right way up. For a quad from y 0 to 64 with v 0 to 1, row 31 gives 0.492
            // and is red, row 32 gives 0.508 and is blue. A quad of no height has no rows, so the
            // division by zero isn't reached.
            const float v = q.v0 + (q.v1 - q.v0) * ((static_cast<float>(y) + 0.5f - q.y0) / (q.y1 - q.y0));
            std::uint32_t texel = 0xFFFFFFFFu;
            if (thumbnails.contains(q.texId)) texel = v < 0.5f ? 0xFFFF0000u : 0xFF0000FFu;
            for (int x = x0; x < x1; ++x) {
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 4];
                for (int c = 0; c < 3; ++c) {
                    // Shifts of 16, 8 and 0 take red, green and blue out of the ARGB word, in the
                    // byte order of the RGBA picture.
                    const int shift = 16 - 8 * c;
                    const float src = static_cast<float>((q.argb >> shift) & 0xFF) *
                                      static_cast<float>((texel >> shift) & 0xFF) / 255.0f;
                    p[c] = static_cast<std::uint8_t>(std::lround(src * a + static_cast<float>(p[c]) * (1.0f - a)));
                }
            }
        }
    }
    return rgba;
}

TEST_F(ScreensTest, TheSaveScreensPictureShowsEachSavesThumbnailInItsRow) {
    SaveSlots(3);
    MakeFrontEnd();
    Frame();
    base::Globals().menuLevel = false;
    Request(Code::kOpenSave);
    frontend::FileView& view = ScreenOf<frontend::SaveScreen>(frontend::ScreenId::kSave).GetView();
    // Drawing the frames before empties the batches.
    DrawnQuads(*guiGfx);
    Frame();
    std::set<int> thumbnails;
    for (const world::SaveSlot& entry : view.GetEntries())
        if (entry.thumbnailTexture != 0) thumbnails.insert(entry.thumbnailTexture);
    // A set drops repeated ids, so three entries also mean that no two saves share a texture.
    ASSERT_EQ(thumbnails.size(), 3u);
    const std::vector<std::uint8_t> rgba = Picture(DrawnQuads(*guiGfx), thumbnails);
    WritePngFile(std::filesystem::current_path() / "save_screen.png", 640, 480, rgba);
    // Each used row's picture: red over blue, at the row's left, 83.2 by 64 units from (5, 3).
    for (int r = 1; r <= 3; ++r) {
        // Row 0 belongs to the new entry, so the saves are in rows 1 to 3. Screen positions use
        // the same 640 by 480 units as the picture and index its pixels directly.
        const gui::Vec2 corner = view.GetRow(r).GetScreenRect() + gui::Vec2{5.0f, 3.0f};
        const auto at = [&](float dx, float dy) {
            const std::size_t x = static_cast<std::size_t>(corner.x + dx);
            const std::size_t y = static_cast<std::size_t>(corner.y + dy);
            const std::uint8_t* p = &rgba[(y * 640 + x) * 4];
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        // The rows not focused are tinted 0xAA.
        EXPECT_EQ(at(40, 10), (std::array<int, 3>{0xAA, 0, 0})) << "row " << r;
        EXPECT_EQ(at(40, 54), (std::array<int, 3>{0, 0, 0xAA})) << "row " << r;
    }
    // The new slot's row has a black picture.
    const gui::Vec2 fresh = view.GetRow(0).GetScreenRect() + gui::Vec2{45.0f, 35.0f};
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(fresh.y) * 640 + static_cast<std::size_t>(fresh.x)) * 4];
    // The sum is 0 only if all three channels are.
    EXPECT_EQ(p[0] + p[1] + p[2], 0);
}

TEST_F(ScreensTest, AShortListNeitherScrollsNorTakesTheFocusWhenEmpty) {
    for (const int count : {0, 4}) {
        SaveSlots(count);
        MakeFrontEnd();
        Frame();
        Request(Code::kOpenLoad);
        auto& screen = ScreenOf<frontend::LoadScreen>(frontend::ScreenId::kLoad);
        frontend::FileView& view = screen.GetView();
        ASSERT_EQ(view.GetCount(), count);
        Frame();
        frontEnd->callInt("t", nullptr, "down", 0);
        // Moves past the end of four entries, and through an empty list, must leave both the
        // selection and the scroll in range.
        for (int i = 0; i < 6; ++i) view.MoveSelection(false);
        view.MoveSelection(true);
        Frame();
        EXPECT_EQ(view.GetTargetScroll(), 0.0f) << count;
        // Four entries fit without scrolling, so nothing lies below and the arrow is dimmed. With
        // no entries it is expected at full alpha.
        EXPECT_EQ(screen.GetDownArrow().GetAlpha(), count == 4 ? 0.3f : 1.0f) << count;
        // The focus enters the list only when it holds something.
        EXPECT_EQ(screen.GetBack().HasFocus(), count == 0) << count;
        Request(Code::kCloseAll);
        // Lets go of this round's front end, so that the next round builds a new one over its own
        // set of saves.
        frontEndActor = nullptr;
    }
}

TEST_F(ScreensTest, TheLoadScreenOnTheMenuWaitsForBlackThenLoads) {
    SaveSlots(2);
    // Cleared after saving, so that the 7 found at the end can only have come out of the loaded
    // file.
    hero->value = 0;
    MakeFrontEnd();
    Frame();
    base::Globals().menuLevel = true;
    Request(Code::kOpenLoad);
    frontend::FileView& view = ScreenOf<frontend::LoadScreen>(frontend::ScreenId::kLoad).GetView();
    ASSERT_EQ(view.GetCount(), 2);
    Frame();
    view.SetSelection(1);
    view.OnCommand("button", 1);
    // The choice is kept as an index into the list while the screen darkens; -1 stands for no
    // choice.
    EXPECT_EQ(base::Globals().selectedSave, 1);
    // A second choice while one waits is ignored.
    view.SetSelection(0);
    view.OnCommand("button", 0);
    EXPECT_EQ(base::Globals().selectedSave, 1);
    Frame();
    // A frame alone doesn't start the load. The fader isn't black yet, and the test sets its level
    // by hand below to stand for the finished fade.
    EXPECT_EQ(saves->GetRequest(), world::SaveGameManager::Request::None);
    base::Globals().ScreenFader.level = 1.0f;
    Frame();
    EXPECT_EQ(saves->GetRequest(), world::SaveGameManager::Request::LoadFile);
    EXPECT_EQ(base::Globals().selectedSave, -1);
    EXPECT_TRUE(Stack().empty());
    Complete();
    EXPECT_EQ(hero->value, 7);
}

TEST_F(ScreensTest, MakingTheListRemovesTheFilesOfKilledSavesOnly) {
    SaveSlots(1);
    // A leftover is known by its whole name: a save's file name, "~", eight hex digits and ".tmp".
    // The second file lacks the save's name and the third has "xyz" for the digits, so both have
    // to stay.
    WriteFile("velmora_03.sav~0123abcd.tmp", "half a save");
    WriteFile("notes~0123abcd.tmp", "not ours");
    WriteFile("velmora_05.sav~xyz.tmp", "another name");
    platform::FileReplacement live;
    // Begin gives a value that tests false on success. The replacement stays open while the list
    // is made, standing for a save still being written.
    ASSERT_FALSE(live.Begin(FilePath("velmora_04.sav"), platform::TargetName::Exact));
    std::string liveTemp;
    // The temporary's name is chosen by the replacement, so it has to be looked up in the folder
    // by its prefix.
    for (const auto& entry : std::filesystem::directory_iterator(Folder())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("velmora_04.sav~")) liveTemp = name;
    }
    ASSERT_FALSE(liveTemp.empty());
    MakeFrontEnd();
    Frame();
    Request(Code::kOpenLoad);
    EXPECT_FALSE(Exists("velmora_03.sav~0123abcd.tmp"));
    EXPECT_TRUE(Exists("notes~0123abcd.tmp"));
    EXPECT_TRUE(Exists("velmora_05.sav~xyz.tmp"));
    EXPECT_TRUE(Exists(liveTemp));
    EXPECT_TRUE(Exists("velmora_01.sav"));
    live.Discard();
    EXPECT_FALSE(Exists(liveTemp));
}

TEST_F(ScreensTest, EachActorReportsBrokenConfigurationAtItsPlaceAndSurvives) {
    // The code is compared as a prefix: the entries that end in a dot accept any error of that
    // group, the others name one error.
    const struct {
        const char* type;
        const char* config;
        std::string_view code;
    } cases[] = {
        {"mod_engobj_zantor.frontend", "", "util/quilm/util_qlm_extract.field_not_found"},
        {"mod_engobj_zantor.frontend", "name \"f\" start_action 7", "util/quilm/util_qlm_access."},
        {"mod_engobj_zantor.pause", "", "util/quilm/util_qlm_extract.field_not_found"},
        {"mod_engobj_zantor.pause", "name 4", "util/quilm/util_qlm_access."},
    };
    for (const auto& c : cases) {
        // Errors of the case before must not count as this one's.
        rec.errors.clear();
        const v3d_FrmActorPtr actor = Make(c.type, c.config, "made");
        ASSERT_TRUE(actor) << c.type << " " << c.config;
        bool found = false;
        for (const auto& e : rec.errors) {
            found = found || std::string(e.msg.m_Code.View()).starts_with(c.code);
            // The error's first argument tells where in the configuration the fault lies.
            EXPECT_TRUE(e.msg.GetArg(0).View().starts_with("cfg.qlm")) << c.type << " at " << e.msg.GetArg(0).View();
        }
        EXPECT_TRUE(found) << c.type << " " << c.config << " gives no " << c.code;
        // The rounds hold no expectations; they pass if nothing crashes. The level kind is flipped
        // at the end of each, so the commands run both on the menu and in a game, and two flips
        // leave it as it was.
        for (int round = 0; round < 2; ++round) {
            // Runs from negative codes upward without regard to which ones have a name. Action()
            // follows each post, so every code is handled before the next replaces it.
            for (int code = -3; code <= 25; ++code) {
                frontend::PostFrontEndRequest(code);
                actor->Action(0.25f);
            }
            for (const char* cmd : {"back", "frontend_cancel", "frontend_click", "toggle_value", "", "nosuch"})
                actor->call("t", nullptr, cmd);
            for (const char* cmd : {"callback", "button", "char_input", "load_ok", "save", "nosuch"})
                for (const int v : {-1, 0, 3, 999, std::numeric_limits<int>::min()}) {
                    // Each command gets a negative index, two small ones, one far beyond the list
                    // and the lowest int, with a frame after each so that effects put off to the
                    // next frame run as well.
                    actor->callInt("t", nullptr, cmd, v);
                    actor->Action(0.1f);
                }
            actor->callFloat("t", nullptr, "frontend_vel_pos_x", std::numeric_limits<float>::infinity());
            actor->callObj("t", nullptr, "input_dev_lost", nullptr);
            actor->intCall("t", nullptr, "get_value");
            base::Globals().menuLevel = !base::Globals().menuLevel;
        }
        actor->DoneActor();
    }
}

}  // namespace
