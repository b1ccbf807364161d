// Scene files are input: every real screen, damaged in many ways, either loads or stops with
// the file, the place and the reason. It never crashes the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "app/Screens.h"
#include "platform/HeadlessBackend.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "tests/support/ScratchDir.h"

namespace selva::app {
namespace {
namespace fs = std::filesystem;
using nlohmann::json;

// Every value of a document, by JSON pointer.
void collectPointers(const json& node, const json::json_pointer& at,
                     std::vector<json::json_pointer>& out) {
    out.push_back(at);
    if (node.is_object()) {
        for (const auto& [key, value] : node.items())
            collectPointers(value, at / key, out);
    } else if (node.is_array()) {
        for (std::size_t i = 0; i < node.size(); ++i)
            collectPointers(node[i], at / i, out);
    }
}

// One damage: a value replaced by one of another type, a key or element removed, or the
// text cut short.
std::string damaged(const json& scene, std::mt19937& random) {
    std::vector<json::json_pointer> pointers;
    collectPointers(scene, json::json_pointer(), pointers);
    json copy = scene;
    const auto& at =
        pointers[std::uniform_int_distribution<std::size_t>(1, pointers.size() - 1)(random)];
    static const json kReplacements[] = {nullptr,
                                         7,
                                         -1,
                                         1e300,
                                         "",
                                         "no such thing",
                                         json::array(),
                                         json::object(),
                                         true,
                                         json::array({1, "x", nullptr})};
    switch (random() % 4) {
        case 0:
            copy[at] = kReplacements[random() % std::size(kReplacements)];
            break;
        case 1: {
            json& parent = copy[at.parent_pointer()];
            if (parent.is_object()) parent.erase(at.back());
            if (parent.is_array()) parent.erase(parent.begin() + std::stoi(at.back()));
            break;
        }
        case 2: {
            const std::string text = copy.dump();
            return text.substr(0, random() % text.size());
        }
        default:
            copy[at] =
                copy[at].is_string() ? json(copy[at].get<std::string>() + "\x01/..") : json("7");
            break;
    }
    return copy.dump();
}

TEST(SceneRobustness, DamagedScenesLoadOrStopWithAReason) {
    const selva::test::ScratchDir scratch("selva-scene-damage");
    const fs::path& dir = scratch.path();
    std::mt19937 random(20261223);
    int refused = 0, loaded = 0;
    // The generated parts come undamaged: the hand-edited files are what a person gets wrong.
    fs::copy(fs::path(SELVA_ASSETS_DIR) / "scenes" / "generated", dir / "generated");
    for (const auto& entry : fs::directory_iterator(fs::path(SELVA_ASSETS_DIR) / "scenes")) {
        if (entry.is_directory()) continue;
        std::ifstream in(entry.path());
        const json scene = json::parse(in);
        const std::string name = entry.path().stem().string();
        for (int round = 0; round < 30; ++round) {
            std::ofstream(dir / entry.path().filename()) << damaged(scene, random);
            platform::Runtime rt(SELVA_ASSETS_DIR);
            rt.log().setEcho(false);
            rt.setScenesFolder(dir);
            platform::HeadlessBackend backend;
            rt.setRenderBackend(&backend);
            app::registerScreens(rt, {});
            const auto error = rt.openScreen(name);
            if (error) {
                ++refused;
                EXPECT_NE(error->file.find(name), std::string::npos) << error->message();
                EXPECT_FALSE(error->reason.empty()) << error->message();
                continue;
            }
            ++loaded;
            for (int frame = 0; frame < 3; ++frame) {  // a screen that loads also runs
                rt.advance(1.0f / 60);
                rt.present();
            }
        }
    }
    EXPECT_GT(refused, 50);
    EXPECT_GT(loaded, 10);
}

}  // namespace
}  // namespace selva::app
