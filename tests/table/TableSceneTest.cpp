// The table's scene files: what the table cannot work without stops the load, naming the file,
// the place in it and the reason; the overlays live in template files of their own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "TableFixture.h"
#include "platform/SceneLoader.h"
#include "tests/support/ScratchDir.h"

namespace selva::table::test {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// A copy of the real scenes in a folder of its own, with one table field taken out.
class TableSceneTest : public TableFixture {
protected:
    // Call this before loading the table: the runtime then reads the copy, and a test can damage
    // its files without touching the real assets. The main menu was already loaded by the
    // fixture's constructor.
    void copyScenes() {
        fs::copy(fs::path(SELVA_ASSETS_DIR) / "scenes", scenes.path(), fs::copy_options::recursive);
        rt.setScenesFolder(scenes.path());
    }
    // Removes `field` from the component `type` on the object "Manager"; its JSON pointer.
    std::string dropField(const std::string& type, const std::string& field) {
        const fs::path file = scenes.path() / "Gameplay.json";
        json doc = json::parse(std::ifstream(file));
        for (std::size_t i = 0; i < doc["objects"].size(); ++i) {
            json& o = doc["objects"][i];
            if (o["name"] != "Manager") continue;
            for (std::size_t c = 0; c < o["components"].size(); ++c) {
                if (o["components"][c]["type"] != type) continue;
                // Erasing must remove exactly one entry. A field renamed or missing in the scene
                // thus fails here, instead of letting the test pass without having removed
                // anything.
                EXPECT_EQ(o["components"][c].erase(field), 1u) << field;
                // The temporary stream closes at the end of this statement, so the whole document
                // is on disk before the caller loads the screen.
                std::ofstream(file) << doc.dump();
                // The pointer is built from array positions, so it follows the scene when objects
                // move: field CreditPlate in component 1 of object 3 would give
                // "/objects/3/components/1/CreditPlate".
                return "/objects/" + std::to_string(i) + "/components/" + std::to_string(c) + "/" +
                       field;
            }
        }
        // ADD_FAILURE marks the test failed but lets it run on; the fatal ASSERT macros can't be
        // used in a function that returns a value.
        ADD_FAILURE() << "no " << type << " on \"Manager\"";
        return "";
    }
    selva::test::ScratchDir scenes{"selva-table-scenes"};
};

struct RequiredField {
    const char* component;
    const char* field;
};

class RequiredTableFields : public TableSceneTest,
                            public ::testing::WithParamInterface<RequiredField> {};

// The load is asked for from the main menu, where the fixture has left the runtime. A refused
// scene must keep that screen up and report the file, the pointer to the missing field and the
// reason.
TEST_P(RequiredTableFields, LeftUnsetStopTheTableAtLoad) {
    copyScenes();
    const std::string pointer = dropField(GetParam().component, GetParam().field);
    rt.loadScreen("Gameplay");
    frames(1);
    EXPECT_EQ(rt.screenName(), "MainMenu");
    ASSERT_TRUE(rt.lastLoadError());
    const platform::SceneError& error = *rt.lastLoadError();
    // Only the file name is compared, because the folder is a scratch one.
    EXPECT_EQ(fs::path(error.file).filename(), "Gameplay.json");
    EXPECT_EQ(error.path, pointer);
    EXPECT_EQ(error.reason, "required field \"" + std::string(GetParam().field) + "\" is not set");
}

INSTANTIATE_TEST_SUITE_P(Table, RequiredTableFields,
                         ::testing::Values(RequiredField{"gManager", "CreditPlate"},
                                           RequiredField{"gManager", "SpinButton"},
                                           RequiredField{"gManager", "ImageParent"},
                                           RequiredField{"gManager", "SenaBall_Images"},
                                           RequiredField{"Manager", "BetObjects"},
                                           RequiredField{"Manager", "senaBonus"}),
                         [](const auto& each) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs each one to be unique, hence the underscore between
                             // component and field, as in "gManager_SenaBall_Images".
                             return std::string(each.param.component) + "_" + each.param.field;
                         });

TEST_F(TableSceneTest, ABrokenOverlayFileStopsTheTableAtLoadNamingThatFile) {
    copyScenes();
    const fs::path file = scenes.path() / "Gameplay.Bonus4.json";
    json doc = json::parse(std::ifstream(file));
    // Text where a number belongs breaks the overlay's own file. These keys and indexes are the
    // same steps as in the pointer expected below, so the two must change together. The screen
    // asked for is "Gameplay", yet the error has to name the overlay's file.
    doc["template"]["children"][1]["components"][0]["fontSize"] = "large";
    std::ofstream(file) << doc.dump();
    rt.loadScreen("Gameplay");
    frames(1);
    ASSERT_TRUE(rt.lastLoadError());
    EXPECT_EQ(fs::path(rt.lastLoadError()->file).filename(), "Gameplay.Bonus4.json");
    EXPECT_EQ(rt.lastLoadError()->path, "/template/children/1/components/0/fontSize");
}

TEST_F(TableSceneTest, EveryOverlayComesFromItsOwnFile) {
    enterTable();
    for (const platform::Template* overlay :
         {&manager().Bonus1, &manager().Bonus2, &manager().Bonus4, &manager().Bonus5,
          &manager().Bonus6, &manager().JackpotBonus, &manager().senaBonus}) {
        // The template's name supplies the middle of the file name, so one called "Bonus4" must
        // come from "Gameplay.Bonus4.json". An overlay moved back into the main scene file would
        // fail this.
        EXPECT_EQ(fs::path(overlay->file()->label).filename(),
                  "Gameplay." + overlay->name() + ".json");
        EXPECT_EQ(overlay->pointer(), "/template");
    }
}

}  // namespace
}  // namespace selva::table::test
