// Every screen of the game, its overlays and the advertising stand-in speak the device's
// language: no English word on a Portuguese screen, no Portuguese one on an English screen,
// and no bilingual "E|P" text left uncut.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>

#include "app/Game.h"
#include "core/Screens.h"
#include "platform/Elements.h"
#include "platform/Runtime.h"
#include "table/BigWin.h"
#include "table/NoCreditMessage.h"
#include "table/gManager.h"
#include "tests/app/SessionSupport.h"
#include "tests/support/ScratchDir.h"

namespace selva::app {
namespace {
namespace fs = std::filesystem;

// Words of the game's English texts that Portuguese never uses; names such as JACKPOT, SENA
// and Selva Slots belong to both.
const std::set<std::string> kEnglishWords = {
    "ABOUT",   "ADVERTISEMENT", "ALSO",    "AND",   "ANYWHERE", "APART",  "AWAITS",
    "BACK",    "BALL",          "BET",     "BIG",   "CLICK",    "COLUMN", "CREDIT",
    "CREDITS", "DICE",          "EVERY",   "FEWER", "FOLLOW",   "FOR",    "FROGS",
    "FUN",     "GAME",          "GAMES",   "HOURS", "IN",       "JAGUAR", "JUNGLE",
    "LINE",    "LINES",         "LOWER",   "MORE",  "NOW",      "ONLY",   "OR",
    "PAID",    "PAYS",          "PLAY",    "PRIZE", "PRIZES",   "REDEEM", "REELS",
    "REWARD",  "REWARDED",      "ROW",     "SKIP",  "SPIN",     "STORE",  "SUNS",
    "TAP",     "THE",           "VERSION", "VIDEO", "WAIT",     "WATCH",  "WHEEL",
    "WIN",     "WITH",          "YOU",     "YOUR"};
// Words of the Portuguese texts that English never uses; accented letters count on their own.
const std::set<std::string> kPortugueseWords = {
    "AGORA", "AGUARDE", "APOSTA",   "ASSISTA", "COLUNA", "COM",   "DA",   "DADOS",
    "DE",    "DO",      "EM",       "GANHE",   "GANHO",  "JOGAR", "JOGO", "JOGOS",
    "LINHA", "LINHAS",  "LOJA",     "MAIS",    "NOS",    "OS",    "OU",   "PAGA",
    "PARA",  "PULAR",   "RESGATAR", "ROLETA",  "ROLOS",  "SAPOS", "SEGS", "SEGUIDOS",
    "SIGA",  "SOBRE",   "TOQUE",    "UM",      "UMA",    "VOLTAR"};

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    for (unsigned char c : text) {
        if (std::isalpha(c) || c >= 0x80) {
            word += char(std::toupper(c));
        } else if (!word.empty()) {
            out.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

bool hasPortugueseLetter(const std::string& text) {
    for (const char* letter : {"á", "â", "ã", "à", "é", "ê", "í", "ó", "ô", "õ", "ú", "ç",
                               "Á", "Â", "Ã", "É", "Ê", "Í", "Ó", "Ô", "Õ", "Ú", "Ç"})
        if (text.find(letter) != std::string::npos) return true;
    return false;
}

class LanguageTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        useSourceAssetsAndDummyDevices();
        options.headless = true;
        options.dataDir = (dir / "data").string();
        options.seed = 7;
        options.lang = GetParam();
        ASSERT_EQ(session.start(options, err), 0) << err.str();
        ASSERT_TRUE(runUntilScreen("MainMenu"));
    }
    platform::Runtime& rt() { return session.runtime(); }
    bool portuguese() const { return std::string(GetParam()) == "pt"; }

    bool runUntilScreen(const std::string& screen) {
        return app::runUntilScreen(session, screen) >= 0;
    }
    void seconds(double s) {
        for (int i = 0; i < int(s * 60 + 0.5); ++i)
            session.frame();
    }
    void open(const std::string& screen) {
        rt().loadScreen(screen);
        ASSERT_TRUE(runUntilScreen(screen)) << screen;
        seconds(0.5);  // the table writes its labels 0.2 s after it starts
    }
    void press(const std::string& path) {
        platform::Object* o = rt().find(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->get<platform::Button>()->click()) << path;
        session.frame();
    }

    // Every label drawn now, with the words of the other language named.
    void expectOneLanguage(const std::string& where) {
        for (platform::Object* root : rt().roots())
            check(*root, where + ": " + root->name());
    }
    void check(const platform::Object& o, const std::string& path) {
        if (!o.activeSelf()) return;
        if (auto* label = o.get<platform::Label>();
            label && label->enabled() && !label->text.empty()) {
            const std::string& text = label->text;
            EXPECT_EQ(text.find('|'), std::string::npos) << path << " \"" << text << "\"";
            const std::set<std::string>& foreign = portuguese() ? kEnglishWords : kPortugueseWords;
            for (const std::string& w : words(text))
                EXPECT_FALSE(foreign.count(w))
                    << path << " \"" << text << "\" has the foreign word " << w;
            EXPECT_FALSE(!portuguese() && hasPortugueseLetter(text))
                << path << " \"" << text << "\"";
        }
        for (std::size_t i = 0; i < o.childCount(); ++i)
            check(*o.child(i), path + "/" + o.child(i)->name());
    }

    // Declared first, so it is removed after the session has closed its files in it.
    test::ScratchDir scratch{"selva-language"};
    const fs::path dir = scratch.path();
    AppOptions options;
    std::ostringstream err;
    GameSession session;
};

TEST_P(LanguageTest, TheMenuScreensAndTheAdvertisingStandInSpeakOneLanguage) {
    seconds(0.2);
    expectOneLanguage("MainMenu");
    for (const char* screen : {"About", "Prize List", "Store"}) {
        open(screen);
        expectOneLanguage(screen);
    }
    press("VideoButton");
    ASSERT_NE(rt().find("AdRewarded"), nullptr);
    seconds(1.0);
    expectOneLanguage("Store with the rewarded video");
}

TEST_P(LanguageTest, TheTableAndItsOverlaysSpeakOneLanguage) {
    open("Gameplay");
    expectOneLanguage("Gameplay");
    press("SpinButton");
    seconds(3.0);
    expectOneLanguage("Gameplay after a spin");

    // The table's own overlays: the big win banner and the out-of-credit message.
    table::gManager& table = *rt().find("Manager")->get<table::gManager>();
    ASSERT_NE(table.bigWin, nullptr);
    table.bigWin->celebrate(2500, 25, nullptr);
    session.frame();
    expectOneLanguage("Gameplay with a big win");
    table.bigWin->end();
    ASSERT_NE(table.noCreditMessage, nullptr);
    table.noCreditMessage->show(10, 25, 1);
    session.frame();
    expectOneLanguage("Gameplay without credit");
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTest, ::testing::Values("en", "pt"),
                         [](const auto& each) { return std::string(each.param); });

}  // namespace
}  // namespace selva::app
