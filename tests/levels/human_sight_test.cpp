// What the harness of the levels played by hand (tests/common/human_harness.h)
// lets the player see of a frame: only the balls and scenery models that
// are in the picture, the rest not at all (not as a place of any kind); and
// a restart only once the picture shows the balls back at their start.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <optional>
#include <vector>

#include "fresh_globals.h"
#include "human_harness.h"

namespace {

// A cube of edge 2 about its own origin, as a loaded record's draw arrays.
void makeCube(Sphere& model) {
    model.vertexArray.clear();
    model.indexArray.clear();
    for (int corner = 0; corner < 8; ++corner) {
        model.vertexArray.insert(model.vertexArray.end(), {(corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f,
                                                           (corner & 4) ? 1.0f : -1.0f, 1.0f});
        model.indexArray.push_back(static_cast<std::uint32_t>(corner));
    }
    model.vertexCount = 8;
    ++model.revision;
}

// The camera of the frames below: 10 from the origin on +z, looking at it,
// 60 degrees high on a 4:3 picture, so at the origin's depth the picture
// reaches some 7.7 either side and 5.8 up and down.
human::FrameDrawn frameFromTheCamera() {
    human::FrameDrawn frame;
    frame.lit = true;
    frame.view = glm::lookAt(glm::vec3(0.0f, 0.0f, 10.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    frame.projection = glm::perspective(glm::radians(60.0f), 1024.0f / 768.0f, 0.1f, 10000.0f);
    return frame;
}

human::FrameDrawn::Draw drawAt(const Sphere& model, glm::vec3 at) {
    return {&model, glm::translate(glm::mat4(1.0f), at), glm::vec4(1.0f)};
}

class HarnessSight : public FreshGlobalsTest {};

TEST_F(HarnessSight, OnlySceneryInThePictureReachesThePlayer) {
    struct Case {
        const char* where;
        glm::vec3 at;
        bool seen;
    };
    const Case cases[] = {
        {"straight ahead", {0.0f, 0.0f, 0.0f}, true},
        {"across the right edge (7 to 9, the edge at 7.7 to 8.5)", {8.0f, 0.0f, 0.0f}, true},
        {"wholly right of the picture (11 to 13)", {12.0f, 0.0f, 0.0f}, false},
        {"wholly left of it", {-12.0f, 0.0f, 0.0f}, false},
        {"wholly above it (8 to 10, the edge at 5.8 to 6.4)", {0.0f, 9.0f, 0.0f}, false},
        {"across the lower edge", {0.0f, -6.0f, 0.0f}, true},
        {"behind the camera", {0.0f, 0.0f, 20.0f}, false},
        {"round the camera (it stands inside)", {0.0f, 0.0f, 10.0f}, true},
        {"past the far plane", {0.0f, 0.0f, -20000.0f}, false},
        {"far ahead, short of the far plane", {0.0f, 0.0f, -9000.0f}, true},
    };
    for (const Case& c : cases) {
        Sphere model, other;
        makeCube(model);
        makeCube(other);
        human::FrameDrawn frame = frameFromTheCamera();
        frame.draws = {drawAt(model, c.at), drawAt(other, {1.0f, 1.0f, -5.0f})};
        const human::Seen seen = human::seeDraws(frame, {&model, &other});
        std::vector<glm::vec3> expected = {{1.0f, 1.0f, -5.0f}};
        if (c.seen) expected.insert(expected.begin(), c.at);
        EXPECT_EQ(seen.scenery, expected) << c.where;
    }
}

TEST_F(HarnessSight, ABallOutOfThePictureIsNotSeenAtAll) {
    makeCube(gforceBallModel);
    makeCube(glowBallModel);
    makeCube(stickyBallModel);
    Sphere empty;  // a record that draws nothing: nothing of it in the picture
    human::FrameDrawn frame = frameFromTheCamera();
    frame.draws = {drawAt(glowBallModel, {0.0f, 0.0f, 30.0f}), drawAt(gforceBallModel, {0.0f, 0.0f, 0.0f}),
                   drawAt(stickyBallModel, {0.0f, 40.0f, 0.0f}), drawAt(empty, {0.0f, 0.0f, 0.0f})};
    human::Seen seen = human::seeDraws(frame, {&empty});
    ASSERT_TRUE(seen.ballSeen());
    EXPECT_EQ(seen.current, human::Heavy);
    EXPECT_EQ(seen.ball(), glm::vec3(0.0f));
    EXPECT_FALSE(seen.position[human::Glowing].has_value());  // behind the camera
    EXPECT_FALSE(seen.position[human::Sticky].has_value());   // far above the picture
    EXPECT_FALSE(seen.stickyBudget.has_value());              // its grey with it
    EXPECT_TRUE(seen.scenery.empty());

    // Only the heavy ball out of the picture: the camera looks at the
    // nearest ball that is in it, and with none in it at no ball.
    frame.draws = {drawAt(gforceBallModel, {0.0f, 0.0f, 30.0f}), drawAt(glowBallModel, {6.0f, 0.0f, 0.0f}),
                   drawAt(stickyBallModel, {2.0f, 0.0f, 0.0f})};
    seen = human::seeDraws(frame, {});
    EXPECT_FALSE(seen.position[human::Heavy].has_value());
    EXPECT_EQ(seen.current, human::Sticky);
    ASSERT_TRUE(seen.stickyBudget.has_value());
    EXPECT_FLOAT_EQ(*seen.stickyBudget, 0.0f);  // drawn white
    frame.draws = {drawAt(gforceBallModel, {0.0f, 0.0f, 30.0f})};
    seen = human::seeDraws(frame, {});
    EXPECT_FALSE(seen.ballSeen());
    EXPECT_EQ(seen.current, -1);
}

// The heavy ball's place in each picture (none: out of the picture), and
// the attempt the player is told each picture shows.
TEST(RestartsSeen, OnlyABallShownBackAtItsStartStartsAnAttempt) {
    const std::optional<glm::vec3> out;
    const glm::vec3 start(4.0f, 4.5f, 0.0f);
    struct Case {
        const char* what;
        std::vector<std::optional<glm::vec3>> places;
        std::vector<int> attempts;
    };
    const Case cases[] = {
        {"rolls off, falls, one picture without it, back at its start",
         {start, glm::vec3(5, 4.5f, 0), glm::vec3(10, -28, 0), out, start, glm::vec3(4.1f, 4.5f, 0)},
         {1, 1, 1, 1, 2, 2}},
        {"put back while in the picture, twice",
         {start, glm::vec3(9, 4.5f, 0), start, glm::vec3(4, 4.5f, -30), out, out, start},
         {1, 1, 2, 2, 2, 2, 3}},
        {"rolls back over its start", {start, glm::vec3(5.5f, 4.5f, 0), glm::vec3(4.1f, 4.5f, 0), start}, {1, 1, 1, 1}},
        {"jumps, but not to its start", {start, glm::vec3(20, 4.5f, 0), glm::vec3(4, 4.5f, 3)}, {1, 1, 1}},
        {"out of the first pictures: its start is where it first shows",
         {out, glm::vec3(30, 0, 0), glm::vec3(30, 0, -5), glm::vec3(30, 0, 0)},
         {1, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        human::RestartsSeen restarts;
        std::vector<int> attempts;
        int attempt = 1;
        for (const std::optional<glm::vec3>& place : c.places) {
            human::Seen seen;
            seen.position[human::Heavy] = place;
            seen.position[human::Sticky] = glm::vec3(-4.0f, 4.5f, 0.0f);  // lying at its start all along
            attempt = restarts.attemptOf(seen, attempt);
            attempts.push_back(attempt);
        }
        EXPECT_EQ(attempts, c.attempts) << c.what;
    }
}

}  // namespace
