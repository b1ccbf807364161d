# Thin wrapper over CMake: `make test` and `make play` set everything up on a fresh Debian 12.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
# Warnings fail the build (as in CI); `make build WERROR=OFF` lets a half-done change compile.
WERROR     ?= ON

# Where `make sim-static` builds the selva-sim of deploy/Containerfile.
STATIC_BUILD ?= build-static

.PHONY: sim-static deploy-test deps configure build test play sim bench spin-ratios asan-test tsan-test tidy format format-check clean

deps:
	@./scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DSELVA_WERROR=$(WERROR)

configure: deps $(BUILD)/CMakeCache.txt
	@grep -q '^SELVA_WERROR:BOOL=$(WERROR)$$' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DSELVA_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Only what playing needs: no tests, benchmarks or tools.
play: configure
	@if grep -q '^SELVA_ENGINE_ONLY:BOOL=ON' $(BUILD)/CMakeCache.txt; then \
		cmake --build $(BUILD) -j $(JOBS) --target selva-sim && $(BUILD)/tools/sim/selva-sim --spins 200000; \
	else \
		cmake --build $(BUILD) -j $(JOBS) --target selva && $(BUILD)/app/selva $(ARGS); \
	fi

# selva-sim linked statically, for the container image of deploy/Containerfile.
sim-static: deps
	cmake -S . -B $(STATIC_BUILD) -DCMAKE_BUILD_TYPE=Release -DSELVA_ENGINE_ONLY=ON -DSELVA_BENCH=OFF \
		-DCMAKE_EXE_LINKER_FLAGS=-static -DSELVA_WERROR=$(WERROR)
	cmake --build $(STATIC_BUILD) -j $(JOBS) --target selva-sim

# deploy/ on a one-node Slurm of its own, and the Kubernetes manifests against their schema.
deploy-test: build
	timeout 10m bash deploy/test-slurm.sh $(BUILD)/tools/sim/selva-sim
	timeout 5m bash deploy/check-k8s.sh $(BUILD)

sim: build
	$(BUILD)/tools/sim/selva-sim $(ARGS)

bench: build
	@for b in $(BUILD)/bench/bench-*; do $$b; done

# The spin against its floor and the simulator against the plain reading, taken together.
spin-ratios: build
	python3 scripts/spin-ratios.py $(BUILD)/bench/bench-engine --rounds 3

asan-test: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DSELVA_SANITIZE=ON -DSELVA_WERROR=$(WERROR)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# ThreadSanitizer over the test programs that run threads (labelled "threads"): the address
# opener, the picture worker, the simulator's workers. Optimised, so it stays within minutes.
TSAN_PROGRAMS = selva_platform_tests selva_sdl_tests test_sim selva-sim
tsan-test: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVA_TSAN=ON -DSELVA_BENCH=OFF -DSELVA_WERROR=$(WERROR)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_PROGRAMS)
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		ctest --test-dir $(TSAN_BUILD) -L threads --output-on-failure --timeout 300 -j $(JOBS)

# The checks of .clang-tidy over the game's own sources (needs a configured $(BUILD)).
tidy: configure
	./scripts/tidy.sh $(BUILD) $(JOBS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Lists the files that do not follow .clang-format; exit 1 if any.
format-check:
	./scripts/format-check.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
