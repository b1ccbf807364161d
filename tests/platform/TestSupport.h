/*
 * Gives tests a Runtime whose pictures and clip are added from memory, while its scenes come from
 * SELVA_TEST_SCENES. RuntimeFixture points Probe's static journal at its own vector and registers
 * the components by name, so Probes note their starts, ticks and handler calls there in the order
 * they happen. Tests read them back whole or through journalWith. Needy serves the cases about
 * required fields.
 */
#pragma once
// A runtime set up with the test scenes, two pictures, one clip and the Probe component.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Elements.h"
#include "platform/Log.h"
#include "platform/Pictures.h"
#include "platform/Runtime.h"

namespace selva::platform::test {

// Records what happens to it in a journal shared by the test.
class Probe : public Component {
public:
    // Static because components are registered by type, which leaves no instance to hand a journal
    // to. All Probes share it, so only one fixture can record at a time; while it is null, note()
    // drops its lines.
    static inline std::vector<std::string>* journal = nullptr;
    std::string tag;
    int count = 0;
    float speed = 0.0f;
    bool flag = false;
    Picture picture;
    std::vector<Picture> pictures;
    Clip clip;
    ObjectRef target;
    Label* label = nullptr;
    Template bonus;
    Color color;

    void bind(Binder& b) override {
        b.field("tag", tag);
        b.field("count", count);
        b.field("speed", speed);
        b.field("flag", flag);
        b.field("picture", picture);
        b.field("pictures", pictures);
        b.field("clip", clip);
        b.field("target", target);
        b.field("label", label);
        b.field("bonus", bonus);
        b.field("color", color);
        b.handler("First", &Probe::First);
        b.handler("Second", &Probe::Second);
    }
    void start() override { note("start " + tag); }
    void tick(float) override { note("tick " + tag); }
    void First() { note("First " + tag); }
    void Second() { note("Second " + tag); }
    void note(const std::string& line) {
        if (journal) journal->push_back(line);
    }
};

// Declares two fields it cannot work without.
class Needy : public Component {
public:
    Label* label = nullptr;
    std::vector<Picture> pictures;
    void bind(Binder& b) override {
        b.required("label", label);
        b.required("pictures", pictures);
    }
};

inline const char* kSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>";

class RuntimeFixture : public ::testing::Test {
protected:
    RuntimeFixture() {
        Probe::journal = &journal;
        rt.setScenesFolder(SELVA_TEST_SCENES);
        rt.log().setEcho(false);
        rt.log().setCapture(true);
        rt.components().add<Probe>("Probe");
        rt.components().add<Needy>("Needy");
        rt.pictures().add("leaf", kSvg);
        rt.pictures().add("sun", kSvg);
        PcmClip beep;
        beep.samples.assign(44100 / 2, 0);  // half a second
        rt.audio().addClip("beep", beep);
    }
    // Runs before the members are destroyed, so a Probe that outlived the fixture would not write
    // into a dead vector.
    ~RuntimeFixture() override { Probe::journal = nullptr; }

    // Keeps the journal's order and matches only at the start of a line: "tick" finds "tick a" but
    // not "start tick". An empty prefix returns everything.
    std::vector<std::string> journalWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& line : journal)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    // Declared before the runtime and so destroyed after it.
    std::vector<std::string> journal;
    Runtime rt;
};

}  // namespace selva::platform::test
