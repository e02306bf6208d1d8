# Brisotane: `make run` builds and starts the program; `make test` builds and passes every test.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD_TEST := build/test
BUILD_REL := build/release
CMAKE_FLAGS := -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
# Tests and the program run in a UTF-8 locale (Arabic file names cross the native side and the browser); a fresh
# machine's shell may have none set.
export LANG ?= C.UTF-8

.PHONY: all setup web native native-test run test test-native test-web test-reach test-e2e test-window bench clean

all: native

setup:
	@scripts/setup

web: setup
	cd web && npm run --silent build

native: web
	cmake -S native -B $(BUILD_REL) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRS_TESTS=OFF >/dev/null
	cmake --build $(BUILD_REL) -j $(JOBS) --target brisotane

native-test: web
	cmake -S native -B $(BUILD_TEST) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DBRS_SANITIZE=ON >/dev/null
	cmake --build $(BUILD_TEST) -j $(JOBS)

run: native
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then $(BUILD_REL)/brisotane; \
	else echo "No display: starting under xvfb-run"; xvfb-run -a $(BUILD_REL)/brisotane; fi

test: test-native test-web test-reach test-e2e test-window

test-native: native-test
	cd $(BUILD_TEST) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) -LE window

test-web: setup
	cd web && npx vitest run

# Every production file of the page is reached from its entries, or listed in web/unreached-allowlist.txt.
test-reach: setup
	cd web && node scripts/reach.mjs

test-e2e: native-test
	cd web && BRS_TESTHOST=$(CURDIR)/$(BUILD_TEST)/brs_testhost npx playwright test

test-window: native-test
	cd $(BUILD_TEST) && xvfb-run -a ctest --output-on-failure -L window

bench: web
	cd web && node bench/buildPage.mjs
	cmake -S native -B build/bench $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build/bench -j $(JOBS)
	@# Every benchmark runs; a missed goal fails the target at the end, after one line per goal. A goal's summary
	@# line ends in ": met" or ": NOT met" (terminal colours taken off); detail lines stay in each benchmark's output.
	@set -o pipefail; failed=0; : > build/bench/goals.txt; \
	goals() { sed -E 's/(\x1b)?\[[0-9;]*m//g' "$$1" | grep -E ': (NOT )?met[[:space:]]*$$' | sed -E "s|^ *|$$2: |" >> build/bench/goals.txt || true; }; \
	for b in build/bench/*_bench; do [ -x "$$b" ] || continue; \
	  "$$b" | tee build/bench/last.txt || failed=1; \
	  goals build/bench/last.txt "$$(basename $$b)"; \
	done; \
	(cd web && npx vitest run --config bench/vitest.config.ts) | tee build/bench/web.txt || failed=1; \
	goals build/bench/web.txt page; \
	if [ -f scripts/bench ]; then scripts/bench | tee build/bench/web-cases.txt || failed=1; goals build/bench/web-cases.txt page; fi; \
	! grep -qE ': NOT met[[:space:]]*$$' build/bench/goals.txt || failed=1; \
	echo "Goals:"; cat build/bench/goals.txt; \
	if [ $$failed -ne 0 ]; then echo "make bench: a goal was missed"; fi; exit $$failed

clean:
	rm -rf build web/dist
