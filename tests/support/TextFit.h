#pragma once
// Measures where the backend draws each label's text, with the game's own font at a given
// number of real pixels per design pixel, and checks that every text stays inside the card or
// panel it is drawn on and that no two texts on one card overlap.

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Elements.h"
#include "platform/Runtime.h"
#include "platform/sdl/Text.h"

namespace selva::test {

using platform::RectF;

// Fonts by pixel size and weight, opened once for the whole program.
class Fonts {
public:
    Fonts() { ok_ = TTF_Init() == 0; }
    ~Fonts() {
        for (auto& [key, font] : fonts_)
            TTF_CloseFont(font);
        if (ok_) TTF_Quit();
    }
    TTF_Font* get(int pixels, bool bold) {
        auto& font = fonts_[{pixels, bold}];
        if (!font && ok_) font = TTF_OpenFont(platform::sdl::fontFile(bold).c_str(), pixels);
        return font;
    }

private:
    bool ok_ = false;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
};

// Where a label's text is drawn, in design pixels, as the backend lays it out at `scale`
// real pixels per design pixel: the widest line, the lines' height, aligned in the label's box
// and centred vertically.
inline RectF drawnText(Fonts& fonts, const platform::Label& label, const RectF& box, float scale) {
    TTF_Font* font = fonts.get(int(std::lround(label.fontSize * scale)), label.bold);
    if (!font) return {};
    int widest = 0, lines = 0;
    std::istringstream in(label.text);
    for (std::string line; std::getline(in, line); ++lines) {
        int w = 0, h = 0;
        if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0)
            widest = std::max(widest, w);
    }
    // The backend centres the whole block, line gaps and the last line's descent included; the
    // check takes the block without that descent, where no capital or digit reaches.
    const float block = float(lines * TTF_FontLineSkip(font)) / scale;
    const float w = float(widest) / scale,
                h = block - float(TTF_FontDescent(font) < 0 ? -TTF_FontDescent(font) : 0) / scale;
    float x = box.x;
    if (label.align == platform::TextAlign::Center) x += (box.w - w) / 2;
    if (label.align == platform::TextAlign::Right) x += box.w - w;
    return {x, box.y + (box.h - block) / 2, w, h};
}

inline bool inside(const RectF& inner, const RectF& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

inline bool overlap(const RectF& a, const RectF& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

struct Placed {
    std::string name;
    RectF text;
};

// The texts of a screen grouped by the card they are drawn on: the nearest enclosing object
// with a picture, or the whole screen.
class TextsByCard {
public:
    TextsByCard(platform::Runtime& rt, Fonts& fonts, float scale)
        : rt_(rt), fonts_(fonts), scale_(scale) {}

    void collect(const platform::Object& o, const platform::Object* card, const std::string& path) {
        if (!o.activeSelf()) return;
        const std::string here = path.empty() ? o.name() : path + "/" + o.name();
        if (auto* label = o.get<platform::Label>();
            label && label->enabled() && !label->text.empty())
            byCard_[card].push_back({here + " \"" + label->text + "\"",
                                     drawnText(fonts_, *label, rt_.designRect(o), scale_)});
        auto* image = o.get<platform::Image>();
        const platform::Object* next = image && !image->picture.empty() ? &o : card;
        for (std::size_t i = 0; i < o.childCount(); ++i)
            collect(*o.child(i), next, here);
    }

    void expectFitting(const std::string& where) const {
        constexpr float kMargin = 3.0f;  // clear of the card's rim at the sides
        // A button's wooden rim is darker and wider than a panel's edge: its caption keeps clear
        // of it, so a word that touches the rim reads as running off the button.
        constexpr float kButtonMargin = 6.0f;
        for (const auto& [card, texts] : byCard_) {
            RectF area{0, 0, platform::kDesignWidth, platform::kDesignHeight};
            if (card) {
                const RectF r = rt_.designRect(*card);
                const float m = card->get<platform::Button>() ? kButtonMargin : kMargin;
                area = {r.x + m, r.y, r.w - 2 * m, r.h};
            }
            const std::string cardName = card ? card->name() : "the screen";
            for (std::size_t i = 0; i < texts.size(); ++i) {
                EXPECT_TRUE(inside(texts[i].text, area))
                    << where << ": " << texts[i].name << " runs past " << cardName;
                for (std::size_t j = i + 1; j < texts.size(); ++j)
                    EXPECT_FALSE(overlap(texts[i].text, texts[j].text))
                        << where << ": " << texts[i].name << " overlaps " << texts[j].name;
            }
        }
    }

private:
    platform::Runtime& rt_;
    Fonts& fonts_;
    float scale_;
    std::map<const platform::Object*, std::vector<Placed>> byCard_;
};

// Every text of the screen now shown; kept objects (the advertising stand-in) are left out.
inline void expectTextsFit(platform::Runtime& rt, Fonts& fonts, const std::string& where) {
    for (float scale : {1.0f, 1.6f}) {  // 800 x 450 and 1280 x 720
        TextsByCard texts(rt, fonts, scale);
        for (platform::Object* root : rt.roots())
            if (!root->kept()) texts.collect(*root, nullptr, "");
        texts.expectFitting(where + " x" + std::to_string(scale));
    }
}

}  // namespace selva::test
