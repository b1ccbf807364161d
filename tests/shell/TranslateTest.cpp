// Bilingual "E|P" layout texts cut to the device language.
#include <gtest/gtest.h>

#include "platform/Device.h"
#include "platform/Elements.h"
#include "platform/Log.h"
#include "platform/Runtime.h"
#include "shell/Translate.h"

namespace selva::shell::test {
namespace {

// Checks how Translate cuts a label's text at its first bar: the part before it is kept for
// English and other languages, the part after it for Portuguese. translated() sets the language,
// builds an object with a label and a Translate, and refreshes it by hand, while the last test
// leaves that to the first frame. The log is captured so that the report of a missing label can be
// counted.
struct Case {
    const char* text;
    const char* english;
    const char* portuguese;
};

class TranslateTest : public ::testing::Test {
protected:
    TranslateTest() {
        rt.log().setEcho(false);
        rt.log().setCapture(true);
    }
    // A label with Translate on its object, refreshed once in the given language.
    platform::Label& translated(const std::string& text, const std::string& language) {
        rt.device().overrideLanguage(language);
        platform::Object& o = rt.createObject("Text");
        platform::Label& label = o.add<platform::Label>();
        label.text = text;
        // Points at the newest Translate, so a later Refresh acts on the label returned last.
        translate = &o.add<Translate>();
        translate->Refresh();
        return label;
    }
    platform::Runtime rt;
    Translate* translate = nullptr;
};

TEST_F(TranslateTest, KeepsTheHalfOfTheDeviceLanguage) {
    const Case cases[] = {
        {"Play|Jogar", "Play", "Jogar"},
        {"No bar here", "No bar here", "No bar here"},
        {"|Só português", "", "Só português"},
        {"Only English|", "Only English", ""},
        {"A|B|C", "A", "B|C"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(translated(c.text, "en").text, c.english) << c.text;
        EXPECT_EQ(translated(c.text, "pt").text, c.portuguese) << c.text;
        EXPECT_EQ(translated(c.text, "es").text, c.english)
            << c.text;  // any other language: English
    }
}

TEST_F(TranslateTest, ASecondRefreshCutsAPortugueseTextAgain) {
    platform::Label& english = translated("A|B|C", "en");
    translate->Refresh();
    EXPECT_EQ(english.text, "A");
    platform::Label& portuguese = translated("A|B|C", "pt");
    // The first cut left "B|C", which still holds a bar, so this one leaves "C". The English "A"
    // has no bar and stays.
    translate->Refresh();
    EXPECT_EQ(portuguese.text, "C");
}

TEST_F(TranslateTest, RunsWhenItsScreenStartsAndReportsAMissingLabel) {
    rt.device().overrideLanguage("pt");
    platform::Object& o = rt.createObject("Caption");
    platform::Label& label = o.add<platform::Label>();
    label.text = "Store|Loja";
    o.add<Translate>();
    platform::Object& bare = rt.createObject("NoLabel");
    bare.add<Translate>();
    rt.advance(1.0f / 60);
    EXPECT_EQ(label.text, "Loja");
    // Exactly one message: the object that has a label must report nothing.
    ASSERT_EQ(rt.log().captured().size(), 1u);
    EXPECT_NE(rt.log().captured()[0].text.find("NoLabel"), std::string::npos);
}

}  // namespace
}  // namespace selva::shell::test
