// What the actor drawing draws, without a GL context: the draw hooks record
// every model placement instead of issuing it.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "core/globals.h"
#include "fake_scene.h"
#include "fresh_globals.h"
#include "platform/window/window.h"
#include "render/render_internal.h"
#include "render/renderer.h"

namespace {

// One hook call, captured. `record` is set only by recordModel, so a null `record` marks a draw
// made from gathered fields. The -1 defaults for `pass` and `indexCount` show when a hook never
// filled them in.
struct RecordedDraw {
    const Sphere* record = nullptr;  // null for a draw from gathered fields
    int pass = -1;
    glm::mat4 model{1.0f};
    glm::vec4 litColor{0.0f};
    glm::vec4 drawColor{0.0f};
    // Gathered-field draws only.
    unsigned colorTexture = 0, normalTexture = 0;
    const float* vertices = nullptr;
    const float* tangents = nullptr;
    const std::uint32_t* indices = nullptr;
    int indexCount = -1;
};

// Shared by both hooks and every test. SetUp clears it, and tests index it in call order, so
// draws[0] is the first draw the code made.
std::vector<RecordedDraw> draws;

// Hook for drawing a whole record. It copies modelMatrix, litColor and drawColor at the moment of
// the call. That lets a test see the matrix and colours a draw used even after the drawing code
// has set them back. Only the record's address is kept, and tests compare it by identity with the
// fixture's spheres.
void recordModel(const Sphere& model, int pass) {
    RecordedDraw draw;
    draw.record = &model;
    draw.pass = pass;
    draw.model = modelMatrix;
    draw.litColor = litColor;
    draw.drawColor = drawColor;
    draws.push_back(draw);
}

// Hook for a draw built from fields gathered over several getter reads. The unnamed array
// parameters are dropped; only the fields the tests check are kept. `record` stays null.
void recordArrays(unsigned colorTexture, unsigned normalTexture, const float* vertices, const float*, const float*,
                  const float* tangents, const float*, const float*, const std::uint32_t* indices, int indexCount,
                  int pass) {
    RecordedDraw draw;
    draw.pass = pass;
    draw.model = modelMatrix;
    draw.litColor = litColor;
    draw.drawColor = drawColor;
    draw.colorTexture = colorTexture;
    draw.normalTexture = normalTexture;
    draw.vertices = vertices;
    draw.tangents = tangents;
    draw.indices = indices;
    draw.indexCount = indexCount;
    draws.push_back(draw);
}

// Fixed clock for glfw2's time source. Time-driven values become exact: a scenery rotation of 10
// degrees per second reads as 100 degrees.
double tenSeconds() { return 10.0; }

// Fills m[r][c] row by row, so the first row is (0, -1, 0). The turn takes (1, 0, 0) to (0, 1, 0).
NxMat33 quarterTurnAboutZ() {
    NxMat33 rotation;
    float rows[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) rotation.m[r][c] = rows[r][c];
    return rotation;
}

// Installs both hooks and the fixed clock, fills five distinct records, and hangs a FakeMap and
// FakeScene on the globals the drawing code reads. TearDown removes the hooks and the clock so
// later tests neither record into `draws` nor see a frozen time.
class ActorDrawTest : public FreshGlobalsTest {
protected:
    void SetUp() override {
        draws.clear();
        setActorDrawHooks(recordModel, recordArrays);
        glfw2::setTimeSourceForTesting(tenSeconds);
        // The sizes differ on purpose: a record filled with 3 is too short to serve a vertex count
        // from one filled with 12, which the mixed-record test relies on.
        fillRecord(box, 6);
        fillRecord(button, 12);
        fillRecord(prop, 18);
        fillRecord(sceneryA, 3);
        fillRecord(sceneryB, 3);
        map.boxModel = &box;
        map.buttonModel = &button;
        map.propModel = &prop;
        map.models = {&sceneryA, &sceneryB};
        currentMap = &map;
        physicsScene = &scene;
    }
    void TearDown() override {
        setActorDrawHooks(nullptr, nullptr);
        glfw2::setTimeSourceForTesting(nullptr);
    }

    // Sums the three single-model getters. The scenery list read is counted apart, in
    // modelListCalls.
    int getterCalls() const { return map.boxCalls + map.buttonCalls + map.propCalls; }

    Sphere box, button, prop, sceneryA, sceneryB;
    FakeMap map;
    FakeScene scene;
};

// ---- Dispatch by name length and shape type --------------------------------

struct DispatchCase {
    // 0 gives an empty name and -1 a null one; both take the short-name path in the table below.
    int nameLength;  // -1: null name
    NxShapeType shapeType;
    const char* expected;  // "box", "button", "prop", "scenery", "nothing"
};

// Null names and names of at most 5 characters dispatch on shape: box to box, plane or mesh to
// scenery, anything else to nothing. Lengths 6 to 10 give prop for any shape, 11 to 16 give
// button, and 17 gives nothing.
const DispatchCase dispatchCases[] = {
    {-1, NxShapeBox, "box"},        {-1, NxShapePlane, "scenery"},   {-1, NxShapeMesh, "scenery"},
    {-1, NxShapeSphere, "nothing"}, {-1, NxShapeCapsule, "nothing"}, {0, NxShapeBox, "box"},
    {5, NxShapeBox, "box"},         {5, NxShapePlane, "scenery"},    {5, NxShapeMesh, "scenery"},
    {5, NxShapeSphere, "nothing"},  {6, NxShapeBox, "prop"},         {6, NxShapePlane, "prop"},
    {6, NxShapeMesh, "prop"},       {6, NxShapeSphere, "prop"},      {10, NxShapeBox, "prop"},
    {10, NxShapeSphere, "prop"},    {11, NxShapeBox, "button"},      {11, NxShapePlane, "button"},
    {11, NxShapeMesh, "button"},    {11, NxShapeSphere, "button"},   {16, NxShapeBox, "button"},
    {16, NxShapeSphere, "button"},  {17, NxShapeBox, "nothing"},     {17, NxShapePlane, "nothing"},
    {17, NxShapeMesh, "nothing"},   {17, NxShapeSphere, "nothing"},
};

// Each case starts from a fresh FakeMap, because its call counters keep adding up across draws.
TEST_F(ActorDrawTest, DispatchByNameLengthAndShapeType) {
    for (const DispatchCase& test : dispatchCases) {
        SCOPED_TRACE("name length " + std::to_string(test.nameLength) + ", shape type " +
                     std::to_string(int(test.shapeType)));
        draws.clear();
        map = FakeMap();
        map.boxModel = &box;
        map.buttonModel = &button;
        map.propModel = &prop;
        map.models = {&sceneryA, &sceneryB};
        // Clamped so that -1 builds an empty string; the actor still gets nullptr for that case.
        std::string name(size_t(test.nameLength > 0 ? test.nameLength : 0), 'n');
        FakeActor actor(test.nameLength < 0 ? nullptr : name.c_str());
        actor.addShape(test.shapeType, NxVec3(1, 2, 3));

        drawActor(&actor, PassLit);

        std::string what = test.expected;
        // Not even a getter or list read happens, so the skip is decided before the level is
        // touched.
        if (what == "nothing") {
            EXPECT_TRUE(draws.empty());
            EXPECT_EQ(getterCalls(), 0);
            EXPECT_EQ(map.modelListCalls, 0);
        } else if (what == "scenery") {
            // One list read draws each scenery record once, in list order.
            ASSERT_EQ(draws.size(), 2u);
            EXPECT_EQ(draws[0].record, &sceneryA);
            EXPECT_EQ(draws[1].record, &sceneryB);
            EXPECT_EQ(map.modelListCalls, 1);
            EXPECT_EQ(getterCalls(), 0);
            // Scenery ignores the shape's pose.
            EXPECT_EQ(draws[0].model, glm::mat4(1.0f));
        } else {
            // Box, button and prop are each drawn once, yet their getter is read exactly ten times
            // per shape. The matrix is the shape's position, here (1, 2, 3).
            const Sphere* model = what == "box" ? &box : what == "button" ? &button : &prop;
            int calls = what == "box" ? map.boxCalls : what == "button" ? map.buttonCalls : map.propCalls;
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_EQ(draws[0].record, model);
            EXPECT_EQ(draws[0].pass, PassLit);
            EXPECT_EQ(calls, 10);
            EXPECT_EQ(getterCalls(), 10);
            EXPECT_EQ(draws[0].model, glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)));
        }
        // Every path leaves the shared model matrix at identity once drawing ends.
        EXPECT_EQ(modelMatrix, glm::mat4(1.0f));
    }
}

// The balls are recognised by pointer, not by name. "TriggerActor2" has 13 characters and would
// otherwise dispatch as a button, and the 23-character name would draw nothing. Each ball uses its
// own model record, and no level getter is read.
TEST_F(ActorDrawTest, BallsAreDrawnByIdentityWhateverTheirName) {
    const char* names[] = {nullptr, "abc", "TriggerActor2", "do_not_render_me_please"};
    for (const char* name : names) {
        SCOPED_TRACE(name ? name : "(null)");
        FakeScene balls;
        FakeActor* heavy = balls.addActor(name);
        FakeActor* sticky = balls.addActor(name);
        FakeActor* glowing = balls.addActor(name);
        heavy->addShape(NxShapeSphere, NxVec3(1, 0, 0));
        sticky->addShape(NxShapeSphere, NxVec3(2, 0, 0));
        glowing->addShape(NxShapeSphere, NxVec3(3, 0, 0));
        gforceBall = heavy;
        stickyBall = sticky;
        glowBall = glowing;
        physicsScene = &balls;
        draws.clear();

        drawAllActors(PassShadow);

        ASSERT_EQ(draws.size(), 3u);
        EXPECT_EQ(draws[0].record, &gforceBallModel);
        EXPECT_EQ(draws[1].record, &stickyBallModel);
        EXPECT_EQ(draws[2].record, &glowBallModel);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(draws[size_t(i)].model, glm::translate(glm::mat4(1.0f), glm::vec3(float(i + 1), 0, 0)));
        EXPECT_EQ(getterCalls(), 0);
        // `balls` is destroyed at the end of each iteration, so the global must point back at the
        // fixture's scene before then.
        physicsScene = &scene;
    }
}

// "TriggerActor" (12 characters) and "TriggerActor8" (13) both dispatch as buttons: three box
// shapes at ten reads each make 30 reads per pass. The 23-character name draws nothing, so two
// passes give 6 draws.
TEST_F(ActorDrawTest, EveryDrawnTriggerShapeCallsTheGetterTenTimesPerPass) {
    FakeActor* trigger = scene.addActor("TriggerActor");
    trigger->addShape(NxShapeBox, NxVec3(0, 2, 0));
    FakeActor* twoShapes = scene.addActor("TriggerActor8");
    twoShapes->addShape(NxShapeBox, NxVec3(5, 2, 0));
    twoShapes->addShape(NxShapeBox, NxVec3(9, 2, 0));
    scene.addActor("do_not_render_me_please")->addShape(NxShapeBox, NxVec3());

    drawAllActors(PassShadow);
    EXPECT_EQ(map.buttonCalls, 30);
    drawAllActors(PassLit);
    EXPECT_EQ(map.buttonCalls, 60);
    EXPECT_EQ(draws.size(), 6u);
    // Shapes are walked from the last to the first.
    EXPECT_EQ(draws[1].model, glm::translate(glm::mat4(1.0f), glm::vec3(9, 2, 0)));
    // Draw 0 is the first actor's only shape; draws 1 and 2 are the second actor's shapes in
    // reverse order.
    EXPECT_EQ(draws[2].model, glm::translate(glm::mat4(1.0f), glm::vec3(5, 2, 0)));
}

// Each plane or mesh shape reads the model list once and draws the whole list: 2 reads and 4
// draws. "crate" has no shapes and adds nothing.
TEST_F(ActorDrawTest, PlaneAndMeshShapesDrawTheModelListTwiceAndNoShapesDrawNothing) {
    FakeActor* level = scene.addActor(nullptr);
    level->addShape(NxShapePlane, NxVec3());
    level->addShape(NxShapeMesh, NxVec3());
    scene.addActor("crate");  // no shapes

    drawAllActors(PassLit);

    EXPECT_EQ(map.modelListCalls, 2);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0].record, &sceneryA);
    EXPECT_EQ(draws[1].record, &sceneryB);
    EXPECT_EQ(draws[2].record, &sceneryA);
    EXPECT_EQ(draws[3].record, &sceneryB);
}

// The expected matrix translates to the record's position, then turns 10 degrees per second times
// 10 seconds, 100 degrees in all, about the normalised axis (0, 1, 0). The mesh shape's own
// position (7, 7, 7) is ignored. The check is approximate because of float rotation.
TEST_F(ActorDrawTest, SceneryIsTurnedAboutItsOriginThenMovedByAnAbsoluteAngle) {
    sceneryA.translated = true;
    sceneryA.position = glm::vec3(19.5f, 12.0f, -60.0f);
    sceneryA.rotating = true;
    sceneryA.rotationAxis = glm::vec3(0.0f, 2.0f, 0.0f);  // normalised before use
    sceneryA.rotationSpeed = 10.0f;                       // degrees per second
    sceneryB.rotating = true;                             // no axis: not turned, not poisoned
    sceneryB.rotationSpeed = 5.0f;
    FakeActor* level = scene.addActor(nullptr);
    level->addShape(NxShapeMesh, NxVec3(7, 7, 7));

    drawAllActors(PassLit);

    ASSERT_EQ(draws.size(), 2u);
    glm::mat4 expected =
        glm::rotate(glm::translate(glm::mat4(1.0f), sceneryA.position), glm::radians(100.0f), glm::vec3(0, 1, 0));
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) EXPECT_NEAR(draws[0].model[column][row], expected[column][row], 1e-5f);
    EXPECT_EQ(draws[1].model, glm::mat4(1.0f));
    EXPECT_EQ(modelMatrix, glm::mat4(1.0f));
}

// The grey is 1 - countdown / 5 and is not clamped: 2.5 gives 0.5, and 6 gives -0.2. It applies in
// the shadow pass too, alpha stays 1, and litColor is back to white after each draw.
TEST_F(ActorDrawTest, StickyBallIsGreyedByItsLiftBudgetInEveryPassAndColourRestored) {
    FakeActor* sticky = scene.addActor("sticky");
    sticky->addShape(NxShapeSphere, NxVec3());
    stickyBall = sticky;
    const double countdowns[] = {0.0, 2.5, 5.0, 6.0};
    const float greys[] = {1.0f, 0.5f, 0.0f, -0.2f};
    for (int i = 0; i < 4; ++i) {
        stickyCountdown = countdowns[i];
        draws.clear();
        drawAllActors(PassShadow);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_NEAR(draws[0].litColor.r, greys[i], 1e-6f);
        EXPECT_EQ(draws[0].litColor.a, 1.0f);
        EXPECT_EQ(litColor, glm::vec4(1.0f));
    }
}

// The core is drawn first, in (0.5, 0.5, 0, 1), only while glowMode is on and outside PassLit. The
// ball is drawn in black either way, and drawColor is left black whatever it held before (here
// 0.1).
TEST_F(ActorDrawTest, GlowBallDrawsItsCoreOutsideTheLitPassWhileShining) {
    FakeActor* glowing = scene.addActor("glow");
    glowing->addShape(NxShapeSphere, NxVec3(0, 4.5f, 0));
    glowBall = glowing;
    const glm::vec4 coreColour(0.5f, 0.5f, 0.0f, 1.0f), black(0.0f, 0.0f, 0.0f, 1.0f);
    for (int pass : {PassShadow, PassLit, PassRay}) {
        for (bool shining : {false, true}) {
            SCOPED_TRACE("pass " + std::to_string(pass) + (shining ? " shining" : " dark"));
            glowMode = shining;
            drawColor = glm::vec4(0.1f);
            draws.clear();
            drawAllActors(pass);
            bool withCore = shining && pass != PassLit;
            ASSERT_EQ(draws.size(), withCore ? 2u : 1u);
            if (withCore) {
                EXPECT_EQ(draws[0].record, &glowCoreModel);
                EXPECT_EQ(draws[0].drawColor, coreColour);
            }
            EXPECT_EQ(draws.back().record, &glowBallModel);
            EXPECT_EQ(draws.back().drawColor, black);
            EXPECT_EQ(drawColor, black);
        }
    }
}

// Scene with both glowing and heavy balls, a box and a mesh, drawn once from the main light and
// once from the glow light to compare.
TEST_F(ActorDrawTest, TheGlowLightsOwnFacesLeaveOutOnlyTheCoreThatHoldsTheLight) {
    FakeActor* glowing = scene.addActor(nullptr);
    glowing->addShape(NxShapeSphere, NxVec3(0, 4.5f, 0));
    glowBall = glowing;
    FakeActor* heavy = scene.addActor(nullptr);
    heavy->addShape(NxShapeSphere, NxVec3(4, 4.5f, 0));
    gforceBall = heavy;
    scene.addActor("crate")->addShape(NxShapeBox, NxVec3(0, 1, 0));
    scene.addActor(nullptr)->addShape(NxShapeMesh, NxVec3());
    glowMode = true;

    drawAllActors(PassShadow);
    std::vector<RecordedDraw> mainLight = draws;
    draws.clear();
    // Expected to match the main light's shadow pass record for record, in order, with the glow
    // core missing.
    drawAllActorsFromGlowLight();

    // The same draws in the same pass, one fewer: the core.
    std::vector<const Sphere*> expected, drawn;
    for (const RecordedDraw& call : mainLight)
        if (call.record != &glowCoreModel) expected.push_back(call.record);
    for (const RecordedDraw& call : draws) {
        drawn.push_back(call.record);
        EXPECT_EQ(call.pass, int(PassShadow));
    }
    ASSERT_EQ(mainLight.size(), draws.size() + 1);
    EXPECT_EQ(drawn, expected);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), &glowBallModel), drawn.end()) << "the open shell still casts";
    // Only those faces: the next shadow pass draws the core again.
    draws.clear();
    drawAllActors(PassShadow);
    // The same count as the first pass shows the core's omission does not carry over into the next
    // shadow pass.
    EXPECT_EQ(draws.size(), mainLight.size());
}

// ---- A frame's draws, gathered ahead ---------------------------------------

// A level whose button model moves on at every read, as level 2's machinery
// does: each read hands out the next of three records in turn.
class MovingMachineryMap : public FakeMap {
public:
    // Indexed by buttonCalls modulo 3, so the record handed out depends on how many reads came
    // before, across passes and frames.
    Sphere* stages[3] = {};
    // Reads 1, 4, 7 and so on return stages[0], which the fixture sets to `button`.
    Sphere* getButtonModel() override { return stages[buttonCalls++ % 3]; }
};

// Swaps in the cycling map while keeping the fixture's scenery list. It adds a glow ball, a
// 13-character trigger that dispatches as a button, and a box. glowMode is on, so a frame has
// three passes.
class FrameDrawsTest : public ActorDrawTest {
protected:
    void SetUp() override {
        ActorDrawTest::SetUp();
        fillRecord(stage1, 3);
        fillRecord(stage2, 3);
        moving.stages[0] = &button;
        moving.stages[1] = &stage1;
        moving.stages[2] = &stage2;
        moving.models = map.models;
        currentMap = &moving;
        FakeActor* glowing = scene.addActor(nullptr);
        glowing->addShape(NxShapeSphere, NxVec3(0, 4.5f, 0));
        glowBall = glowing;
        // Single reads of a record: 1 and 2 reads into a stage, the drawn
        // record depends on how many reads came before.
        scene.addActor("TriggerActor3")->addShape(NxShapeBox, NxVec3(2, 0, 0));
        scene.addActor("crate")->addShape(NxShapeBox, NxVec3(0, 1, 0));
        glowMode = true;
    }
    // The records drawn in one pass, in order.
    static std::vector<const Sphere*> recordsOf(const std::vector<RecordedDraw>& made, int pass) {
        std::vector<const Sphere*> records;
        for (const RecordedDraw& draw : made)
            if (draw.pass == pass) records.push_back(draw.record != nullptr ? draw.record : nullptr);
        return records;
    }

    Sphere stage1, stage2;
    MovingMachineryMap moving;
};

// Gathering a frame ahead reads the getters exactly as drawing its passes
// one after another would: the same counts, the same order, so the same
// records in each pass.
TEST_F(FrameDrawsTest, GatheringAheadReadsTheLevelAsDrawingEachPassInTurn) {
    // Baseline: each pass drawn straight from the level, one after another.
    for (int pass : frameActorPasses(true)) drawAllActors(pass);
    const std::vector<RecordedDraw> inTurn = draws;
    const int readsInTurn = moving.buttonCalls;
    draws.clear();
    // Resetting the counter restarts the stage cycle at stages[0], so gathering sees the same
    // sequence of records as the baseline did.
    moving.buttonCalls = 0;

    // Gathering makes every getter read itself. Drawing from the frame afterwards must read
    // nothing.
    FrameDraws frame = gatherFrameDraws(true);
    EXPECT_EQ(moving.buttonCalls, readsInTurn) << "every read made while gathering";
    EXPECT_TRUE(draws.empty()) << "nothing drawn while gathering";
    for (int pass : frameActorPasses(true)) drawAllActors(frame, pass);
    EXPECT_EQ(moving.buttonCalls, readsInTurn) << "no read while drawing";

    // One trigger shape times three passes times ten reads.
    EXPECT_EQ(readsInTurn, 30);  // one trigger shape, three passes, ten reads each
    for (int pass : {PassShadow, PassRay, PassLit}) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        EXPECT_EQ(recordsOf(draws, pass), recordsOf(inTurn, pass));
    }
}

// Shining adds PassRay between the shadow and lit passes. A frame gathered dark holds no PassRay
// at all.
TEST_F(FrameDrawsTest, TheFramePassesAreTheShadowMapTheLightShaftImageWhileShiningAndTheLitImage) {
    const FramePasses shining = frameActorPasses(true), dark = frameActorPasses(false);
    EXPECT_EQ(std::vector<int>(shining.begin(), shining.end()), (std::vector<int>{PassShadow, PassRay, PassLit}));
    EXPECT_EQ(std::vector<int>(dark.begin(), dark.end()), (std::vector<int>{PassShadow, PassLit}));
    FrameDraws frame = gatherFrameDraws(false);
    EXPECT_TRUE(frame.holds(PassShadow));
    EXPECT_FALSE(frame.holds(PassRay));
    EXPECT_TRUE(frame.holds(PassLit));
}

// The light-shaft image's scenery is black whatever colour the frames
// before left (a picture leaves white); only the core is bright.
TEST_F(FrameDrawsTest, TheLightShaftDrawsAreGatheredInBlack) {
    glowBall = nullptr;  // no ball to leave black behind in the shadow pass
    // White is set beforehand, so a black result can only come from gathering.
    drawColor = glm::vec4(1.0f);
    FrameDraws frame = gatherFrameDraws(true);
    drawAllActors(frame, PassRay);
    const glm::vec4 black(0, 0, 0, 1);
    ASSERT_FALSE(draws.empty());
    for (const RecordedDraw& draw : draws) {
        if (draw.record == &glowCoreModel) {
            EXPECT_EQ(draw.drawColor, glm::vec4(0.5f, 0.5f, 0.0f, 1.0f));
        } else {
            EXPECT_EQ(draw.drawColor, black);
        }
    }
}

// A frame's draws are made once; a frame dropped without drawing leaves
// nothing behind for a later pass, which reads the level as it is then
// (after a level change, the old records may be gone).
TEST_F(FrameDrawsTest, DrawsAreMadeOnceAndDieWithTheirFrame) {
    {
        FrameDraws frame = gatherFrameDraws(false);
        drawAllActors(frame, PassLit);
        EXPECT_FALSE(frame.holds(PassLit));
        const int reads = moving.buttonCalls;
        drawAllActors(frame, PassLit);  // made already: gathered and drawn again
        EXPECT_EQ(moving.buttonCalls, reads + 10);
        // Dropped here with its shadow pass never drawn.
    }
    Sphere newLevelButton;
    fillRecord(newLevelButton, 3);
    FakeMap newLevel;
    newLevel.buttonModel = &newLevelButton;
    newLevel.boxModel = &box;
    currentMap = &newLevel;
    draws.clear();
    // Only the new level's getter is read, and none of the old stage records show up in the draws.
    drawAllActors(PassShadow);
    EXPECT_EQ(newLevel.buttonCalls, 10);
    bool drewNewButton = false;
    for (const RecordedDraw& draw : draws) {
        EXPECT_NE(draw.record, &button);
        EXPECT_NE(draw.record, &stage1);
        EXPECT_NE(draw.record, &stage2);
        drewNewButton = drewNewButton || draw.record == &newLevelButton;
    }
    EXPECT_TRUE(drewNewButton);
}

// ---- Faults: missing models and mixed records ----------------------------

class FlakyMap : public FakeMap {
public:
    // Odd-numbered reads answer `first`, even-numbered ones `second`. The map keeps its own `call`
    // counter, and a test can rewind it without touching buttonCalls.
    Sphere* first = nullptr;
    Sphere* second = nullptr;
    int call = 0;
    Sphere* getButtonModel() override {
        ++buttonCalls;
        return (call++ % 2 == 0) ? first : second;
    }
};

// A null model still costs all ten reads per shape, for the button and for the 5-character box
// alike. Nothing is drawn, and the matrix is still put back.
TEST_F(ActorDrawTest, AGetterThatReturnsNullDrawsNothingButStillMakesTenCalls) {
    map.buttonModel = nullptr;
    map.boxModel = nullptr;
    scene.addActor("TriggerActor1")->addShape(NxShapeBox, NxVec3());
    scene.addActor("crate")->addShape(NxShapeBox, NxVec3());

    drawAllActors(PassLit);

    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(map.buttonCalls, 10);
    EXPECT_EQ(map.boxCalls, 10);
    EXPECT_EQ(modelMatrix, glm::mat4(1.0f));

    // With `second` left null, every even read is null. One null among the ten reads is enough to
    // drop the draw.
    FlakyMap flaky;
    flaky.first = &button;  // every other call answers null
    currentMap = &flaky;
    drawAllActors(PassLit);
    EXPECT_TRUE(draws.empty());
    EXPECT_EQ(flaky.buttonCalls, 10);
}

// Each of the ten reads supplies one field, so odd fields come from `button` and even ones from
// `other`. Because the two records differ, the draw goes through recordArrays, with a null
// `record`.
TEST_F(ActorDrawTest, FieldsFromDifferentRecordsAreTakenCallByCallAndShortArraysLeftOut) {
    Sphere other;
    fillRecord(other, 12);
    other.colorTexture = 21;
    other.normalTexture = 22;
    button.colorTexture = 11;
    button.normalTexture = 12;
    button.tangentArray.clear();  // a record whose colour texture never loaded
    FlakyMap flaky;
    flaky.first = &button;  // calls 1, 3, 5, 7, 9
    flaky.second = &other;  // calls 2, 4, 6, 8, 10
    currentMap = &flaky;
    scene.addActor("TriggerActor")->addShape(NxShapeBox, NxVec3());

    drawAllActors(PassLit);

    ASSERT_EQ(draws.size(), 1u);
    const RecordedDraw& draw = draws[0];
    EXPECT_EQ(draw.record, nullptr);
    EXPECT_EQ(draw.indexCount, button.vertexCount);       // 1st call
    EXPECT_EQ(draw.indices, other.indexArray.data());     // 2nd
    // The empty tangent array arrives as a null pointer instead of cancelling the draw.
    EXPECT_EQ(draw.tangents, nullptr);                    // 5th: the record without tangents
    EXPECT_EQ(draw.vertices, other.vertexArray.data());   // 8th
    EXPECT_EQ(draw.normalTexture, button.normalTexture);  // 9th
    EXPECT_EQ(draw.colorTexture, other.colorTexture);     // 10th

    // A vertex count that reaches past the other record's arrays is not drawn.
    Sphere small;
    fillRecord(small, 3);
    flaky.first = &button;
    flaky.second = &small;
    flaky.call = 0;
    draws.clear();
    drawAllActors(PassLit);
    EXPECT_TRUE(draws.empty());
}

// With no scene, nothing is drawn and nothing faults.
TEST_F(ActorDrawTest, NoSceneDrawsNothing) {
    physicsScene = nullptr;
    drawAllActors(PassLit);
    EXPECT_TRUE(draws.empty());
}

// ---- Poses and light matrices --------------------------------------------

TEST(PoseToMatrix, RowByRowRotationBecomesColumnMajorRigidTransform) {
    // Given row by row. The matrix's first column becomes (0, 1, 0), and the point (1, 0, 0) maps
    // to (0, 1, 0) + (1, 2, 3) = (1, 3, 3).
    const float rotation[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // quarter turn about z
    glm::mat4 matrix = poseToMatrix(rotation, glm::vec3(1, 2, 3));
    EXPECT_EQ(matrix[0], glm::vec4(0, 1, 0, 0));
    EXPECT_EQ(matrix[1], glm::vec4(-1, 0, 0, 0));
    EXPECT_EQ(matrix[2], glm::vec4(0, 0, 1, 0));
    EXPECT_EQ(matrix[3], glm::vec4(1, 2, 3, 1));
    EXPECT_EQ(matrix * glm::vec4(1, 0, 0, 1), glm::vec4(1, 3, 3, 1));
}

// The offset (1, 0, 0) is turned to (0, 1, 0) and moved by the shape's (4, 4.5, 0), giving (4,
// 5.5, 0).
TEST_F(ActorDrawTest, ShapeRotationReachesTheModelMatrix) {
    FakeActor* heavy = scene.addActor(nullptr);
    heavy->addShape(NxShapeSphere, NxVec3(4, 4.5f, 0), quarterTurnAboutZ());
    gforceBall = heavy;
    drawAllActors(PassLit);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].model * glm::vec4(1, 0, 0, 1), glm::vec4(4, 5.5f, 0, 1));
}

class LightMatrixTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewMatrix = lightViewMatrix = lightProjectionMatrix = glm::mat4(1.0f);
        // A 7.0 filler makes any face that was not written stand out.
        for (glm::mat4& matrix : glowTextureMatrix) matrix = glm::mat4(7.0f);
    }
    void TearDown() override {
        // Resets every matrix these tests change, textureMatrix included, so later tests start
        // from identity.
        viewMatrix = lightViewMatrix = lightProjectionMatrix = textureMatrix = glm::mat4(1.0f);
        for (glm::mat4& matrix : glowTextureMatrix) matrix = glm::mat4(1.0f);
    }
    // Column-major: scales by 0.5 and then moves by 0.5, so clip range [-1, 1] lands in texture
    // range [0, 1].
    static glm::mat4 bias() { return glm::mat4(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1); }
};

TEST_F(LightMatrixTest, GlowFaceWithIdentityMatricesStoresTheBiasAlone) {
    // With every other matrix at identity, the stored product for the face is just the bias.
    updateGlowShadowMatrix(2);
    EXPECT_EQ(glowTextureMatrix[2], bias());
    for (int face : {0, 1, 3, 4, 5}) EXPECT_EQ(glowTextureMatrix[face], glm::mat4(7.0f));
}

// Valid faces are 0 to 5. Index 6, and the largest unsigned value alike, write nothing.
TEST_F(LightMatrixTest, FaceSixAndAboveChangeNothing) {
    lightViewMatrix = glm::mat4(3.0f);
    updateGlowShadowMatrix(6);
    updateGlowShadowMatrix(0xFFFFFFFFu);
    for (const glm::mat4& matrix : glowTextureMatrix) EXPECT_EQ(matrix, glm::mat4(7.0f));
}

TEST_F(LightMatrixTest, PointOnTheLightAxisAtDistanceOneMapsToTheMapCentreAtDepthZero) {
    lightProjectionMatrix = glm::mat4(5.0f);  // replaced whatever it held
    // Eye (1, 2, 3) looks down -z at (1, 2, -7), with y up.
    setLightView(1, 2, 3, 1, 2, -7);
    EXPECT_EQ(lightViewMatrix, glm::lookAt(glm::vec3(1, 2, 3), glm::vec3(1, 2, -7), glm::vec3(0, 1, 0)));
    // With the camera's view the identity and then a moved camera: the
    // texture matrix starts from the camera's eye space either way.
    for (const glm::mat4& view :
         {glm::mat4(1.0f), glm::lookAt(glm::vec3(10, 5, 8), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0))}) {
        viewMatrix = view;
        // Also replaces the light projection with a 90-degree, square, 1-to-5000 perspective.
        // World point (1, 2, 2) lies one unit down the light axis, on the near plane: it lands at
        // depth -1, which the bias turns into 0, and at the centre 0.5, 0.5. The input is an
        // eye-space point, so the result holds for both camera views.
        updateShadowMatrix();
        EXPECT_EQ(lightProjectionMatrix, glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 5000.0f));
        glm::vec4 eyePoint = viewMatrix * glm::vec4(1, 2, 2, 1);
        glm::vec4 mapped = textureMatrix * eyePoint;
        EXPECT_NEAR(mapped.x / mapped.w, 0.5f, 1e-5f);
        EXPECT_NEAR(mapped.y / mapped.w, 0.5f, 1e-5f);
        EXPECT_NEAR(mapped.z / mapped.w, 0.0f, 1e-5f);
    }
    // The same camera-to-map matrix for a glow face, with the projection as the caller left it.
    updateGlowShadowMatrix(4);
    // A glow face stores the same camera-to-map product that updateShadowMatrix left in
    // textureMatrix.
    EXPECT_EQ(glowTextureMatrix[4], textureMatrix);
}

}  // namespace
