# Thin wrapper over CMake: `make test` and `make play` set everything up on a fresh Debian 12.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
# Warnings fail the build (as in CI); `make build WERROR=OFF` lets a half-done change compile.
WERROR     ?= ON

WEB_BUILD  ?= build-web
# Where `make sim-static` builds the selva-sim of deploy/Containerfile.
STATIC_BUILD ?= build-static

.PHONY: fuzz deps configure build test play sim sim-static deploy-test bench spin-ratios asan-test tsan-test tidy format format-check clean web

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

# The browser version: a static site in $(WEB_BUILD)/site, with its libraries built from
# Debian's source packages into $(WEB_BUILD)/sysroot the first time.
web:
	@./scripts/web/install-deps.sh
	@JOBS=$(JOBS) ./scripts/web/build-libs.sh $(WEB_BUILD)
	@if [ ! -f $(WEB_BUILD)/game/CMakeCache.txt ]; then \
		NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD)/game -DCMAKE_BUILD_TYPE=Release \
			-DCMAKE_PREFIX_PATH=$(abspath $(WEB_BUILD))/sysroot -DCMAKE_FIND_ROOT_PATH=$(abspath $(WEB_BUILD))/sysroot \
			-DSELVA_SITE_DIR=$(abspath $(WEB_BUILD))/site >/dev/null; \
	fi
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD)/game -j $(JOBS) --target selva-web
	@./scripts/web/site.sh $(WEB_BUILD)/site

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Lists the files that do not follow .clang-format; exit 1 if any.
format-check: deps
	./scripts/format-check.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD)

# The browser version's site served on this machine, its browser tests, their screenshots for
# docs/web/ and its benchmark. WEB_PORT=0 takes a free port.
WEB_PORT  ?= 0
.PHONY: web-serve web-test web-shots web-bench

web-serve: web
	@/usr/bin/python3 scripts/web/serve.py $(WEB_BUILD)/site --port $(WEB_PORT)

# The tests compare the page's pictures with the desktop game's: it is built first.
web-test: web configure
	cmake --build $(BUILD) -j $(JOBS) --target selva
	/usr/bin/python3 tests/web/run_tests.py --site $(WEB_BUILD)/site --desktop $(BUILD)/app/selva

web-shots: web configure
	cmake --build $(BUILD) -j $(JOBS) --target selva
	/usr/bin/python3 tests/web/run_tests.py --site $(WEB_BUILD)/site --desktop $(BUILD)/app/selva --shots docs/web

web-bench: web
	/usr/bin/python3 bench/web/bench_web.py --site $(WEB_BUILD)/site
	/usr/bin/python3 bench/web/bench_web_screens.py --site $(WEB_BUILD)/site

# The parsers' libFuzzer targets, each run for FUZZ_SECONDS on a seed corpus of the real files;
# their executions and findings go to $(FUZZ_BUILD)/fuzz-report.txt.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 25
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSELVA_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz-scene fuzz-script fuzz-config fuzz-svg fuzz-stored fuzz-shard selva-sim
	./scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)
