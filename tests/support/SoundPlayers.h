#pragma once
// The sound players the layout puts under the application object "m", found by their objects
// as the layout names them ("spinPlayer", "collectCoins", "BonusSounds"), so a test listens to
// what the player would hear rather than to the application object's insides.

#include <stdexcept>
#include <string>

#include "platform/Audio.h"
#include "platform/Runtime.h"

namespace selva::test {

inline const platform::AudioSource& soundPlayer(const platform::Runtime& rt,
                                                const std::string& name) {
    const platform::Object* object = rt.find("m/" + name);
    const platform::AudioSource* player = object ? object->get<platform::AudioSource>() : nullptr;
    if (!player) throw std::runtime_error("no sound player \"m/" + name + "\"");
    return *player;
}

}  // namespace selva::test
