/*
 * Tests the frame statistics on their own and the actor that shows, logs and counts frame times.
 * The fixture gives the actor a clock that reads from a queue, so `Update` decides how long a
 * frame took by queueing a time before it sends the "update" command. Results are read from the
 * collector's text, from the log file in a temporary folder and from the information messages. A
 * test that reads the log first releases the actor, so that the file is complete.
 */
#include "mod/io/info_frame_time.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "mod/io/info_collect.h"
#include "mod/io/io_fixture.h"
#include "platform/temp_dir.h"

namespace {

std::string StatsText(const v3d_CModIoFrameStats& stats) {
    v3d_CUtilStrBuf text;
    stats.AppendText(text);
    return std::string(text.View());
}

TEST(FrameStatsTest, TheLineGivesCountTotalMeanDeviationRangeAndRate) {
    v3d_CModIoFrameStats stats;
    EXPECT_EQ(StatsText(stats), "no average frametime calculated yet");
    stats.Add(0.010f);
    stats.Add(0.030f);
    // Mean 20 ms; deviation sqrt((100 + 900) / 2 - 400) = 10 ms; 1 / 0.02 s = 50 per second.
    EXPECT_EQ(StatsText(stats), "2 frms, 0.0 secs: 20.00 +- 10.00 ms, 10.0 to 30.0 ms, 50.00 fps");

    // A total of 0 seconds would make the rate a division by zero, so the line has to give 0.00
    // instead.
    v3d_CModIoFrameStats still;
    still.Add(0);
    still.Add(0);
    EXPECT_EQ(StatsText(still), "2 frms, 0.0 secs: 0.00 +- 0.00 ms, 0.0 to 0.0 ms, 0.00 fps")
        << "frames of no time have no rate";

    // 0.1 has no exact float, so the mean of the squares can come out slightly below the square of
    // the mean. The root of that negative difference would not be a number, and the line must show
    // 0.00.
    v3d_CModIoFrameStats steady;
    for (int i = 0; i < 3; ++i) steady.Add(0.1f);
    EXPECT_EQ(StatsText(steady), "3 frms, 0.3 secs: 100.00 +- 0.00 ms, 100.0 to 100.0 ms, 10.00 fps")
        << "equal frames deviate by nothing, whatever the rounding";
}

class FrameTimeTest : public IoTest {
protected:
    // `dir` is already set here, as members are initialised before the constructor's body runs.
    // The folder is emptied and made anew, so no earlier log can be read by mistake.
    FrameTimeTest() {
        collect = MakeAs<v3d_CModIoInfoCollect>("mod_io.infocollect", "name \"info\"", "info");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~FrameTimeTest() override { std::filesystem::remove_all(dir); }

    v3d_CUtilPtr<v3d_CModIoInfoFrameTime> FrameTime(std::string_view config, const char* collector = "info") {
        Config(config);
        v3d_CUtilPtr<v3d_CModIoInfoFrameTime> actor =
            MakeAs<v3d_CModIoInfoFrameTime>("mod_io.infoframetime",
                                            std::string("name \"frametime\" infocollect \"") + collector +
                                                "\" extconfig_actor \"config\" extconfig_entry_info \"ft.show\" "
                                                "extconfig_entry_logfile \"ft.log\"",
                                            "frametime");
        // The clock captures the fixture, so the actor must not be updated after the fixture is
        // gone. Taking the front of an empty queue is undefined; the actor may therefore read the
        // clock once per update at most, and updates have to come through `Update`.
        actor->SetClock([this] {
            const float t = times.front();
            times.pop_front();
            return t;
        });
        return actor;
    }
    // Queues exactly one time per command. If an update left its time unread, the next one would
    // get the old value and the expected texts would shift.
    void Update(v3d_CModIoInfoFrameTime& actor, float seconds) {
        times.push_back(seconds);
        actor.call("t", nullptr, "update");
    }
    std::string Text() const { return std::string(collect->GetCollector()->m_Text.View()); }
    std::string LogConfig(int show) const {
        return "ft { show " + std::to_string(show) + " log \"" + (dir / "frames.log").string() + "\" }";
    }
    // Opened as binary so that the "\r\n" line ends reach the comparison unchanged on every
    // platform. A file that does not exist reads as an empty string.
    std::string ReadLog() const {
        std::ifstream file(dir / "frames.log", std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    // A folder of this run alone: suites of other checkouts may run beside this one.
    const TempDir temp;
    // Must stay below `temp`, because members are initialised in the order they are declared and
    // this one asks `temp` for its path.
    const std::filesystem::path dir = temp.Root();
    std::deque<float> times;
    v3d_CUtilPtr<v3d_CModIoInfoCollect> collect;
};

TEST_F(FrameTimeTest, TheLogHasOneLinePerShownFrameAndTheRunTimeCountsOnlyThose) {
    v3d_CUtilPtr<v3d_CModIoInfoFrameTime> actor = FrameTime(LogConfig(1));
    ASSERT_TRUE(actor->HasLog());
    for (float t : {0.010f, 0.020f, 0.030f}) Update(*actor, t);
    EXPECT_EQ(Text(), "10.0 ms\n20.0 ms\n30.0 ms\n");
    actor->call("t", nullptr, "toggle_info");
    Update(*actor, 0.500f);
    // Compared exactly: the sum is formed from the same floats in the same order as the updates.
    // The hidden frame of 0.5 s must not be part of it.
    EXPECT_EQ(actor->GetRunTime(), 0.010f + 0.020f + 0.030f) << "not shown, not counted";
    actor->call("t", nullptr, "set_info_on");
    Update(*actor, 0.005f);
    // Ends the actor, and with it the use of the log, before the file is read.
    actor = nullptr;
    // The first column is the run time before the frame, the second the frame in milliseconds: 0,
    // then 0.010, then 0.010 + 0.020 = 0.030, then 0.060. The hidden frame leaves neither a line
    // nor a gap.
    EXPECT_EQ(ReadLog(), "0.000 10.0\r\n0.010 20.0\r\n0.030 30.0\r\n0.060 5.0\r\n");
    EXPECT_EQ(rec.ErrorCount(), 0);
}

TEST_F(FrameTimeTest, WithTheCurrentLineOffNothingIsShownOrLogged) {
    v3d_CUtilPtr<v3d_CModIoInfoFrameTime> actor = FrameTime(LogConfig(0));
    for (float t : {0.010f, 0.020f}) Update(*actor, t);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(actor->GetRunTime(), 0.0f);
    actor = nullptr;
    EXPECT_EQ(ReadLog(), "");
}

TEST_F(FrameTimeTest, ALogThatCannotBeOpenedIsReportedOnceAndDropped) {
    // The folder "missing" is never created, so opening the file fails for certain.
    v3d_CUtilPtr<v3d_CModIoInfoFrameTime> actor =
        FrameTime("ft { show 1 log \"" + (dir / "missing" / "frames.log").string() + "\" }");
    EXPECT_EQ(rec.ErrorCount(), 1);
    EXPECT_FALSE(actor->HasLog());
    for (float t : {0.010f, 0.020f}) Update(*actor, t);
    EXPECT_EQ(Text(), "10.0 ms\n20.0 ms\n");
    actor = nullptr;
    EXPECT_EQ(rec.ErrorCount(), 1) << "neither the frames nor the end write to it";
}

TEST_F(FrameTimeTest, StatisticsAreShownOnceCountedAndReportedWhenSwitched) {
    v3d_CUtilPtr<v3d_CModIoInfoFrameTime> actor = FrameTime("ft { show 0 log \"\" }");
    EXPECT_FALSE(actor->HasLog());
    // A long frame while statistics are off; counted by mistake, it would spoil the averages
    // expected further down.
    Update(*actor, 0.5f);
    EXPECT_EQ(Text(), "") << "statistics are off at first";
    actor->call("t", nullptr, "set_stat_on");
    EXPECT_TRUE(InfosOf("mod/mod_io_frametime.stat").empty()) << "they were off";
    // Switching on what is already on reports the current state, here still without a frame.
    actor->call("t", nullptr, "set_stat_on");
    EXPECT_EQ(InfosOf("mod/mod_io_frametime.stat"),
              std::vector<std::string>{"frametime: Current statistics: \"no average frametime calculated yet\"."});
    Update(*actor, 0.010f);
    Update(*actor, 0.030f);
    // One line per update, each over all frames so far: after 10 ms the mean is 10, after a
    // further 30 ms it is (10 + 30) / 2 = 20.
    EXPECT_EQ(Text(),
              "1 frms, 0.0 secs: 10.00 +- 0.00 ms, 10.0 to 10.0 ms, 100.00 fps\n"
              "2 frms, 0.0 secs: 20.00 +- 10.00 ms, 10.0 to 30.0 ms, 50.00 fps\n");
    actor->call("t", nullptr, "toggle_stat");
    EXPECT_FALSE(actor->IsStatOn());
    EXPECT_EQ(InfosOf("mod/mod_io_frametime.stat").back(),
              "frametime: Current statistics: \"2 frms, 0.0 secs: 20.00 +- 10.00 ms, 10.0 to 30.0 ms, 50.00 fps\".");
    actor->call("t", nullptr, "set_stat_off");
    EXPECT_EQ(InfosOf("mod/mod_io_frametime.stat").size(), 2u) << "off already: no report";
    // Sent with statistics off, so the count below has to remain 2.
    Update(*actor, 0.1f);
    EXPECT_EQ(actor->GetStats().count, 2) << "switching off keeps what was counted, and shows it";
    actor->call("t", nullptr, "reset_stat");
    EXPECT_EQ(actor->GetStats().count, 0);
    // The largest float, so that the first frame after a reset becomes the new minimum whatever
    // its length.
    EXPECT_EQ(actor->GetStats().minimum, 3.4028235e38f);
}

TEST_F(FrameTimeTest, WithoutCollectorStatisticsAreStillCounted) {
    // The log is configured and the current line is on; the missing collector alone keeps frames
    // from being shown, and with that from being logged or added to the run time.
    v3d_CUtilPtr<v3d_CModIoInfoFrameTime> actor = FrameTime(LogConfig(1), "");
    actor->call("t", nullptr, "set_stat_on");
    Update(*actor, 0.010f);
    Update(*actor, 0.030f);
    EXPECT_EQ(actor->GetStats().count, 2);
    EXPECT_EQ(actor->GetRunTime(), 0.0f) << "nothing shown";
    actor = nullptr;
    EXPECT_EQ(ReadLog(), "") << "and nothing logged";
}

}  // namespace
