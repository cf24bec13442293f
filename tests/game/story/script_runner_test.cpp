#include "game/story/script_runner.h"

#include "story_fixture.h"

namespace {

using ScriptRunnerTest = StoryTest;

TEST_F(ScriptRunnerTest, Placeholder) {
    ScriptObject* object = AddScript(100200, ScriptText({"id 100001 cmdtype \"start\" next \"100002\"",
                                                         "id 100002 cmdtype \"setint\" variable \"100900\" newvalue 3.0 next \"\""}));
    ASSERT_NE(object, nullptr);
    object->Update(0.02f);
    EXPECT_EQ(StoryInt(100900), 3);
    EXPECT_EQ(rec.ErrorCount(), 0) << Errors()[0];
}

}  // namespace
