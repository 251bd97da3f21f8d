// The generated menu hall as the game places it: loads every model and
// texture the intro loads (run in the generated run-time tree), then checks
// that the hall holds together when the placement table puts it in the world:
// every stop inside the walls, the menu object in plain view from every stop,
// the level panel in view from its stop, the presses meeting the crate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "core/globals.h"
#include "core/intro.h"
#include "core/menu.h"
#include "models/models.h"

namespace {

struct Box {
    glm::vec3 min{FLT_MAX}, max{-FLT_MAX};
    void add(glm::vec3 p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

struct Triangle {
    glm::vec3 a, b, c;
};

// World-space triangles of one table row (the model's vertex array, 4 floats a vertex).
std::vector<Triangle> worldTriangles(const Sphere& model, const glm::mat4& placement) {
    std::vector<Triangle> triangles;
    const int corners = std::min<int>(model.vertexCount, static_cast<int>(model.vertexArray.size() / 4));
    auto corner = [&](int i) {
        const float* v = &model.vertexArray[static_cast<std::size_t>(i) * 4];
        return glm::vec3(placement * glm::vec4(v[0], v[1], v[2], 1.0f));
    };
    for (int i = 0; i + 2 < corners; i += 3) triangles.push_back({corner(i), corner(i + 1), corner(i + 2)});
    return triangles;
}

Box worldBox(const Sphere& model, const glm::mat4& placement) {
    Box box;
    for (const Triangle& t : worldTriangles(model, placement)) {
        box.add(t.a);
        box.add(t.b);
        box.add(t.c);
    }
    return box;
}

// Moller-Trumbore: does the segment from p to q cross the triangle (ends excluded)?
bool segmentHits(glm::vec3 p, glm::vec3 q, const Triangle& t) {
    const glm::vec3 d = q - p;
    const glm::vec3 e1 = t.b - t.a, e2 = t.c - t.a;
    const glm::vec3 h = glm::cross(d, e2);
    const float det = glm::dot(e1, h);
    if (std::fabs(det) < 1e-9f) return false;
    const float f = 1.0f / det;
    const glm::vec3 s = p - t.a;
    const float u = f * glm::dot(s, h);
    if (u < 0.0f || u > 1.0f) return false;
    const glm::vec3 qv = glm::cross(s, e1);
    const float v = f * glm::dot(d, qv);
    if (v < 0.0f || u + v > 1.0f) return false;
    const float along = f * glm::dot(e2, qv);
    return along > 1e-4f && along < 1.0f - 1e-4f;
}

const Sphere& rowModel(int row) {
    const MenuPlacementRow& entry = menuPlacementRows[row - 1];
    return entry.model ? *entry.model : *menuObjectModel;
}

// Loads the intro's assets once for the whole suite.
class MenuHallData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setTextureUploadEnabled(false);
        if (!assetsLoaded) loadIntroAssets();
    }

    // The rows (1..31) whose triangles stand between the eye and the target.
    static std::vector<int> rowsBlocking(glm::vec3 eye, glm::vec3 target, int exceptRow) {
        std::vector<int> rows;
        for (int row = 1; row <= menuPlacementRowCount; ++row) {
            if (row == exceptRow) continue;
            for (const Triangle& t : worldTriangles(rowModel(row), menuPlacement(row, 0, false, 0.0f))) {
                if (segmentHits(eye, target, t)) {
                    rows.push_back(row);
                    break;
                }
            }
        }
        return rows;
    }
};

TEST_F(MenuHallData, IntroLoadsEveryModelOfBallsAndHall) {
    EXPECT_TRUE(assetsLoaded);
    EXPECT_EQ(menuObjectModel, &kugel1Model);
    const Sphere* records[] = {
        &stickyBallModel, &gforceBallModel, &glowBallModel,    &glowCoreModel, &grossePresseModel, &kleinePresse2Model,
        &kleinesRadModel, &waende2Model,    &podestInnenModel, &podModel,      &enginesModel,      &engineoben1Model,
        &textlolModel,    &energyModel,     &scheibeModel,     &selectModel,   &kiste1Model,       &kugel1Model};
    for (const Sphere* record : records) {
        EXPECT_GT(record->vertexCount, 0);
        EXPECT_EQ(record->vertexArray.size(), static_cast<std::size_t>(record->vertexCount) * 4);
    }
    // The colour textures built the tangent space of the hall's models.
    EXPECT_EQ(waende2Model.tangentArray.size(), static_cast<std::size_t>(waende2Model.vertexCount) * 3);
}

TEST_F(MenuHallData, EveryStopAndEveryPieceStandsInsideTheWalls) {
    const Box hall = worldBox(waende2Model, menuPlacement(9, 0, false, 0.0f));
    EXPECT_NEAR(hall.min.y, -12.0f, 0.01f);
    for (const glm::vec3& stop : menuCameraStops) {
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GT(stop[axis], hall.min[axis] + 2.0f);
            EXPECT_LT(stop[axis] + (axis == 1 ? menuMoveArcHeight : 0.0f), hall.max[axis] - 2.0f);
        }
    }
    for (int row = 1; row <= menuPlacementRowCount; ++row) {
        if (row == 9) continue;
        const Box piece = worldBox(rowModel(row), menuPlacement(row, 0, false, 0.0f));
        for (int axis = 0; axis < 3; ++axis) {
            // Parts may reach into the floor or ceiling, never out of the hall's sides.
            if (axis == 1) continue;
            EXPECT_GE(piece.min[axis], hall.min[axis]) << "row " << row;
            EXPECT_LE(piece.max[axis], hall.max[axis]) << "row " << row;
        }
    }
}

TEST_F(MenuHallData, MenuObjectIsInPlainViewFromEveryStop) {
    for (Sphere* object : {&kugel1Model, &kiste1Model}) {
        menuObjectModel = object;
        const Box box = worldBox(*object, menuPlacement(30, 0, false, 0.0f));
        const glm::vec3 centre = (box.min + box.max) * 0.5f;
        for (int stop = 0; stop < 4; ++stop) {
            EXPECT_TRUE(rowsBlocking(menuCameraStops[stop], centre, 30).empty()) << "stop " << stop;
        }
    }
    menuObjectModel = &kugel1Model;
}

TEST_F(MenuHallData, LevelPanelIsInViewWhenTheCameraTiltsDown) {
    const Box panel = worldBox(selectModel, menuPlacement(31, 0, false, 0.0f));
    const glm::vec3 centre = (panel.min + panel.max) * 0.5f;
    const glm::vec3 eye = menuCameraStops[MenuLevelPanel];
    EXPECT_TRUE(rowsBlocking(eye, centre, 31).empty());
    // Within the tilted view: less than 25 degrees off its axis (half the
    // vertical field of view is 30).
    const glm::vec3 axis = glm::normalize(glm::vec3(1.0f, menuPanelLookDownY, 1.0f) - eye);
    const float angle = std::acos(glm::dot(axis, glm::normalize(centre - eye)));
    EXPECT_LT(angle, glm::radians(25.0f));
    // And out of the level view: more than 30 degrees below its axis.
    const glm::vec3 levelAxis = glm::normalize(glm::vec3(1.0f, 0.0f, 1.0f) - eye);
    EXPECT_GT(std::acos(glm::dot(levelAxis, glm::normalize(centre - eye))), glm::radians(30.0f));
}

TEST_F(MenuHallData, BigPressMeetsTheCrateMidMoveAndClearsTheBallAtRest) {
    menuObjectModel = &kiste1Model;
    const Box crate = worldBox(kiste1Model, menuPlacement(30, 125, true, 0.0f));
    const Box pressDown = worldBox(grossePresseModel, menuPlacement(1, 125, true, 0.0f));
    EXPECT_NEAR(pressDown.min.y, crate.max.y, 0.05f);
    EXPECT_GE(pressDown.min.y, crate.max.y - 0.01f);
    menuObjectModel = &kugel1Model;
    const Box ball = worldBox(kugel1Model, menuPlacement(30, 0, false, 0.0f));
    const Box pressUp = worldBox(grossePresseModel, menuPlacement(1, 0, false, 0.0f));
    EXPECT_GT(pressUp.min.y, ball.max.y + 3.0f);
    // The ball rests on the disc.
    const Box disc = worldBox(scheibeModel, menuPlacement(29, 0, false, 0.0f));
    EXPECT_NEAR(ball.min.y, disc.max.y, 0.1f);
}

TEST_F(MenuHallData, SmallPressHeadsStopShortOfTheCrateCentre) {
    menuObjectModel = &kiste1Model;
    const Box crate = worldBox(kiste1Model, menuPlacement(30, 125, true, 0.0f));
    for (int row = 2; row <= 5; ++row) {
        // Nearest approach of the press to the vertical axis through the crate.
        float nearest = FLT_MAX;
        for (const Triangle& t : worldTriangles(kleinePresse2Model, menuPlacement(row, 125, true, 0.0f)))
            for (glm::vec3 p : {t.a, t.b, t.c}) nearest = std::min(nearest, glm::length(glm::vec2(p.x, p.z)));
        const float crateCorner = std::sqrt(2.0f) * crate.max.x;
        // Close to the crate's corner at the height of the stroke, never deep into it.
        EXPECT_GT(nearest, crateCorner - 0.2f) << "row " << row;
        EXPECT_LT(nearest, crateCorner + 0.8f) << "row " << row;
    }
    menuObjectModel = &kugel1Model;
}

}  // namespace
