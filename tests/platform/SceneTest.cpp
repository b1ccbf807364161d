// Scene files that cannot load: each kind of mistake names the file, the JSON path and why.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/FieldReference.h"
#include "platform/Log.h"
#include "platform/SceneLoader.h"

#include "TestSupport.h"

namespace selva::platform::test {
namespace {

// One broken screen and the error it must give. The path is compared whole, while the reason only
// has to occur somewhere in the error's text, so it can be a fragment.
struct BadScene {
    const char* screen;
    const char* path;
    const char* reason;
};

class SceneErrors : public RuntimeFixture, public ::testing::WithParamInterface<BadScene> {};

// Runs once for each BadScene. A good screen is opened first, so that the checks at the end can
// tell a refused load from one that replaced or emptied the tree.
TEST_P(SceneErrors, StopTheLoadWithFilePathAndReason) {
    const BadScene c = GetParam();
    // openScreen returns an optional error, so a false result means that the screen did open.
    ASSERT_FALSE(rt.openScreen("Start"));
    const auto error = rt.openScreen(c.screen);
    ASSERT_TRUE(error);
    EXPECT_NE(error->file.find(std::string(c.screen) + ".json"), std::string::npos) << error->file;
    EXPECT_EQ(error->path, c.path);
    EXPECT_NE(error->reason.find(c.reason), std::string::npos) << error->reason;
    // Nothing of the broken screen got in, and the screen before it is still there.
    EXPECT_EQ(rt.screenName(), "Start");
    EXPECT_NE(rt.find("Board"), nullptr);
    EXPECT_EQ(rt.find("Ok"), nullptr);
    // The last thing logged must contain the same message the caller got; a further log entry
    // after the error would break this check.
    EXPECT_NE(rt.log().captured().back().text.find(error->message()), std::string::npos);
}

// Indexes in the paths count from 0: "/objects/1/components/0" is the first component of the
// second object. Child indexes do too, so "[3]" is already out of range in a row of 3. The path is
// empty when the file cannot be read or parsed, since there is no place inside it to name. The
// screen's name becomes the test's name, so it must be unique within the suite and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SceneErrors,
    ::testing::Values(
        BadScene{"MissingObject", "/objects/1/components/0/target", "no object \"Nowhere/3\""},
        BadScene{"MissingPicture", "/objects/1/components/0/picture", "no picture \"nothing\""},
        BadScene{"MissingClip", "/objects/1/components/0/clip", "no clip \"silence\""},
        BadScene{"MissingTemplate", "/objects/1/components/0/bonus", "no template \"Bonus9\""},
        BadScene{"MissingHandler", "/objects/1/components/1/onClick/0/call",
                 "no handler \"Nope\" on Probe"},
        BadScene{"WrongType", "/objects/1/components/0/fontSize",
                 "expected a number, got a string"},
        BadScene{"UnknownField", "/objects/1/components/0/colour", "no field \"colour\" on Label"},
        BadScene{"BadBorder", "/objects/1/components/0/border",
                 "expected [left, top, right, bottom]"},
        BadScene{"UnknownType", "/objects/1/components/0/type", "no component type \"Gizmo\""},
        BadScene{"BrokenTemplate", "/templates/T/children/0/components/0/picture",
                 "no picture \"nothing\""},
        BadScene{"MissingChildName", "/objects/1/components/0/target",
                 "no object \"Row/2\": \"Row\" has no child \"2\""},
        BadScene{"IndexOutOfRange", "/objects/1/components/0/target",
                 "no object \"Row/[3]\": \"Row\" has no child [3] (it has 3)"},
        BadScene{"RequiredUnset", "/objects/1/components/0/label",
                 "required field \"label\" is not set"},
        BadScene{"RequiredEmpty", "/objects/2/components/0/pictures",
                 "required field \"pictures\" is empty"},
        BadScene{"Malformed", "", "malformed JSON"},
        BadScene{"NoSuchScreen", "", "cannot read the file"}),
    [](const auto& each) { return std::string(each.param.screen); });

// A scene that is no regular file is refused unread: a FIFO would hang the load, a device
// would be read without end.
TEST(SceneFiles, OnlyRegularFilesAreRead) {
    // The process id keeps runs at the same time apart: mkfifo fails if the path already exists.
    const std::string fifo =
        ::testing::TempDir() + "selva-scene-fifo-" + std::to_string(::getpid());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // One path of each kind: a FIFO, a device and a directory.
    for (const std::string& file : {fifo, std::string("/dev/zero"), ::testing::TempDir()}) {
        // Declared inside the loop, so an error from the file before cannot satisfy the check for
        // this one.
        std::optional<SceneError> error;
        EXPECT_FALSE(readSceneFile(file, error)) << file;
        ASSERT_TRUE(error) << file;
        EXPECT_NE(error->reason.find("not a regular file"), std::string::npos) << error->reason;
    }
    ::unlink(fifo.c_str());
}

TEST_F(RuntimeFixture, AnIndexInAPathPicksThatChildWhateverItsName) {
    ASSERT_FALSE(rt.openScreen("IndexedPath"));
    // The target was bound from a path while the scene loaded; it must be the very object that a
    // lookup by name finds.
    EXPECT_EQ(rt.find("A")->get<Probe>()->target.get(), rt.find("Row/Three"));
    EXPECT_EQ(rt.find("Row/[0]"), rt.find("Row/0"));
}

TEST_F(RuntimeFixture, ATemplateInAFileOfItsOwnIsInstantiatedLikeOneInTheScreensFile) {
    ASSERT_FALSE(rt.openScreen("Framed"));
    // The template is held by the Probe's field, and from there it is instantiated the same way as
    // one written in the screen's own file.
    const Template& popup = rt.find("Board")->get<Probe>()->bonus;
    ASSERT_TRUE(popup.valid());
    Object* instance = rt.instantiate(popup);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->name(), "Popup");
    EXPECT_EQ(instance->layer(), 4);
    rt.advance(0.1f);
    Probe* inside = instance->get<Probe>();
    // The target resolves inside the instance, to its own child and not to an object elsewhere in
    // the tree.
    EXPECT_EQ(inside->target.get(), instance->child("Inner"));
    // Its own templates live in its file.
    Object* coin = rt.instantiate(inside->bonus);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->get<Image>()->picture.name, "leaf");
}

// Like BadScene, but with the file the error must name, which for a broken template is not the
// screen's own. The file is matched against the end of the reported path.
struct BadTemplateFile {
    const char* screen;
    const char* file;
    const char* path;
    const char* reason;
};

class TemplateFileErrors : public RuntimeFixture,
                           public ::testing::WithParamInterface<BadTemplateFile> {};

// Also serves the generated parts further down, which use the same fixture under another prefix.
TEST_P(TemplateFileErrors, StopTheScreensLoadNamingTheTemplateFile) {
    const BadTemplateFile c = GetParam();
    const auto error = rt.openScreen(c.screen);
    ASSERT_TRUE(error);
    // The leading slash makes the match start at a whole name: "/BrokenFile.Popup.json" does not
    // match a file called "OtherBrokenFile.Popup.json". An entry may include its folder, as
    // "generated/GeneratedBroken.json" does.
    const std::string tail = std::string("/").append(c.file);
    EXPECT_TRUE(error->file.ends_with(tail)) << error->message();
    EXPECT_EQ(error->path, c.path) << error->message();
    EXPECT_NE(error->reason.find(c.reason), std::string::npos) << error->message();
    EXPECT_EQ(rt.find("Ok"), nullptr);
}

// A template file is named after the screen and the template, as in BrokenFile.Popup.json. Inside
// it the paths start at "/template" for the template itself and at "/templates/Coin" for one
// nested in the file. When neither place has the template, the error names the screen's file and
// the field that asked for it.
INSTANTIATE_TEST_SUITE_P(
    Files, TemplateFileErrors,
    ::testing::Values(
        BadTemplateFile{"BrokenFile", "BrokenFile.Popup.json",
                        "/template/children/0/components/0/picture", "no picture \"nothing\""},
        BadTemplateFile{"BrokenNested", "BrokenNested.Popup.json",
                        "/templates/Coin/components/0/picture", "no picture \"nothing\""},
        BadTemplateFile{"MissingTemplate", "MissingTemplate.json", "/objects/1/components/0/bonus",
                        "nor in MissingTemplate.Bonus9.json"}),
    [](const auto& each) { return std::string(each.param.screen); });

// Regular sets live in a generated file beside the hand-edited one; a marker says where each goes.
TEST_F(RuntimeFixture, AGeneratedPartStandsWhereItsMarkerIs) {
    ASSERT_FALSE(rt.openScreen("Generated"));
    Object* row = rt.find("Row");
    ASSERT_NE(row, nullptr);
    // The part's three objects become direct children of Row; the marker leaves no object of its
    // own, which would make the count four.
    ASSERT_EQ(row->childCount(), 3u);
    EXPECT_EQ(row->child(0)->name(), "c0");
    EXPECT_EQ(row->child(2)->get<Image>()->picture.name, "sun");
    const Probe* probe = rt.find("Board")->get<Probe>();
    EXPECT_EQ(probe->target.get(), row->child(2)) << "a path reaches into a generated part";
    // A marker works inside a list of pictures as well as among children.
    ASSERT_EQ(probe->pictures.size(), 3u);
    EXPECT_EQ(probe->pictures[1].name, "sun");
    EXPECT_EQ(rt.find("never"), nullptr) << "a part no marker asks for is not built";
}

// A mistake in a generated part names the generated file; a marker that finds no part, its own.
INSTANTIATE_TEST_SUITE_P(
    GeneratedParts, TemplateFileErrors,
    ::testing::Values(
        BadTemplateFile{"GeneratedBroken", "generated/GeneratedBroken.json",
                        "/parts/Cells/1/components/0/picture", "no picture \"nothing\""},
        BadTemplateFile{"GeneratedAlone", "scenes/GeneratedAlone.json", "/objects/1/children",
                        "cannot read generated/GeneratedAlone.json"},
        BadTemplateFile{"GeneratedUnknown", "scenes/GeneratedUnknown.json", "/objects/1/children",
                        "no generated part \"Rows\" in generated/GeneratedUnknown.json"},
        BadTemplateFile{"GeneratedNotAName", "scenes/GeneratedNotAName.json",
                        "/objects/1/children/generated", "expected a generated part's name"}),
    [](const auto& each) { return std::string(each.param.screen); });

// The field reference comes from bind() itself: each field's kind as a scene writes it, and
// whether leaving it out stops the load.
TEST_F(RuntimeFixture, TheFieldReferenceListsEachFieldAsBindDeclaresIt) {
    const std::vector<ComponentEntry> all = describeComponents(rt);
    // The pointer leads into the list above, so it is valid only while that list lives unchanged;
    // null means the type is not listed.
    auto entry = [&](const std::string& type) -> const ComponentEntry* {
        for (const ComponentEntry& c : all)
            if (c.type == type) return &c;
        return nullptr;
    };
    // Sorted by type name, so the order does not depend on how the components were registered.
    ASSERT_TRUE(std::is_sorted(all.begin(), all.end(),
                               [](const auto& a, const auto& b) { return a.type < b.type; }));
    ASSERT_NE(entry("Label"), nullptr) << "the built-in components are listed too";
    const ComponentEntry* probe = entry("Probe");
    const ComponentEntry* needy = entry("Needy");
    ASSERT_NE(probe, nullptr);
    ASSERT_NE(needy, nullptr);
    // Flattens a field to one line of text, so that a mismatch prints readably; "required" is
    // added only when it applies.
    auto row = [](const FieldEntry& f) {
        return f.name + " | " + f.kind + (f.required ? " | required" : "");
    };
    std::vector<std::string> rows;
    for (const FieldEntry& f : probe->fields)
        rows.push_back(row(f));
    const std::vector<std::string> probeRows = {
        "tag | text",       "count | integer",      "speed | number",
        "flag | bool",      "picture | picture",    "pictures | list of pictures",
        "clip | clip",      "target | object path", "label | path of an object with a Label",
        "bonus | template", "color | colour"};
    // The whole lists are compared, so order counts: a field added to Probe's bind() needs its row
    // above at the same place.
    EXPECT_EQ(rows, probeRows);
    EXPECT_EQ(probe->handlers, (std::vector<std::string>{"First", "Second"}));
    rows.clear();
    for (const FieldEntry& f : needy->fields)
        rows.push_back(row(f));
    EXPECT_EQ(rows, (std::vector<std::string>{"label | path of an object with a Label | required",
                                              "pictures | list of pictures | required"}));
    const std::string page = fieldReferenceMarkdown(all);
    const auto at = page.find("## Needy\n");
    ASSERT_NE(at, std::string::npos);
    // Cuts out Needy's section alone, so a row of another component cannot satisfy the checks. The
    // search for "\n## " starts on the heading's own "##", which no newline precedes from there,
    // so it finds the next heading. If Needy comes last, find gives npos and the oversized length
    // makes substr run to the end of the page.
    const std::string section = page.substr(at, page.find("\n## ", at) - at);
    EXPECT_NE(section.find("| `label` | path of an object with a Label | yes |\n"),
              std::string::npos)
        << section;
    EXPECT_NE(section.find("| `pictures` | list of pictures | yes |\n"), std::string::npos)
        << section;
}

// With no earlier screen to fall back on, a failed load must leave nothing behind: no object and
// no screen name, even though the faulty field sits in the second object of the file.
TEST_F(RuntimeFixture, TheFirstScreenFailingLeavesAnEmptyRuntime) {
    const auto error = rt.openScreen("WrongType");
    ASSERT_TRUE(error);
    EXPECT_EQ(rt.objectCount(), 0u);
    EXPECT_EQ(rt.screenName(), "");
}

}  // namespace
}  // namespace selva::platform::test
