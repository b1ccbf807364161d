#pragma once
// Folders of the checkout for tests and benchmarks, found relative to the running program.
//
// The build hands each program the path from its own folder to what it needs (the assets, the
// game, the simulator, ...) as SELVA_<NAME>_FROM_PROGRAM. A relative path is the same in every
// checkout, so the compiler cache can reuse objects across checkouts; here it becomes absolute
// again, from the program's own file, so a test still finds the folders whatever its working
// directory. The build includes this header into every program that uses one of the macros.
#include <filesystem>
#include <string>
#include <system_error>

namespace selva::test {

inline std::string besideProgram(const char* relative) {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) program = std::filesystem::current_path() / "program";
    return (program.parent_path() / relative).lexically_normal().string();
}

}  // namespace selva::test

// One resolution per use site, kept for the whole run, handed out as a C string as before.
#define SELVA_BESIDE_PROGRAM(relative)                                              \
    ([] {                                                                           \
        static const std::string resolved = ::selva::test::besideProgram(relative); \
        return resolved.c_str();                                                    \
    }())

#ifdef SELVA_ASSETS_DIR_FROM_PROGRAM
#define SELVA_ASSETS_DIR SELVA_BESIDE_PROGRAM(SELVA_ASSETS_DIR_FROM_PROGRAM)
#endif
#ifdef SELVA_TEST_SCENES_FROM_PROGRAM
#define SELVA_TEST_SCENES SELVA_BESIDE_PROGRAM(SELVA_TEST_SCENES_FROM_PROGRAM)
#endif
#ifdef SELVA_TEST_PICTURES_FROM_PROGRAM
#define SELVA_TEST_PICTURES SELVA_BESIDE_PROGRAM(SELVA_TEST_PICTURES_FROM_PROGRAM)
#endif
#ifdef SELVA_GAME_PATH_FROM_PROGRAM
#define SELVA_GAME_PATH SELVA_BESIDE_PROGRAM(SELVA_GAME_PATH_FROM_PROGRAM)
#endif
#ifdef SELVA_SIM_PATH_FROM_PROGRAM
#define SELVA_SIM_PATH SELVA_BESIDE_PROGRAM(SELVA_SIM_PATH_FROM_PROGRAM)
#endif
#ifdef SELVA_DEPLOY_DIR_FROM_PROGRAM
#define SELVA_DEPLOY_DIR SELVA_BESIDE_PROGRAM(SELVA_DEPLOY_DIR_FROM_PROGRAM)
#endif
