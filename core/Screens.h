#pragma once
// The screens, by the names their scene files and switches use.

namespace selva::core {

inline constexpr const char* kSplashScreen =
    "Splash";  // the first screen; its "m" carries the GameManager
inline constexpr const char* kMainMenuScreen = "MainMenu";
inline constexpr const char* kTableScreen = "Gameplay";
inline constexpr const char* kStoreScreen = "Store";
inline constexpr const char* kAboutScreen = "About";
inline constexpr const char* kPrizeListScreen = "Prize List";
inline constexpr const char* kSettingsScreen = "Settings";
inline constexpr const char* kHistoryScreen = "History";
inline constexpr const char* kHowToPlayScreen = "How To Play";

}  // namespace selva::core
