# make run   — install what is missing, build, start the program with the stand-ins
# make test  — install what is missing, build, run every test
# make build — build the page and every program without running tests
# make windows — cross-build the core and its Windows tests (run by make test under Wine)
# make bench — measure start-up, memory and command costs against their floors, and the
#              link readers on long and hostile links (not a test)
# make test-under-load — make test with every CPU kept busy beside it (stress-ng)
# make fuzz  — run each fuzz target for FUZZ_SECONDS (libFuzzer); make tsan — the native tests under TSan

SHELL := /bin/bash
BUILD_DIR ?= build
WINDOWS_BUILD_DIR ?= $(BUILD_DIR)/windows
BUILD_TYPE ?= RelWithDebInfo
NPROC := $(shell nproc)

.PHONY: run test build deps page backend windows test-backend test-page clean format bench check-layers
.PHONY: test-asan tsan fuzz test-under-load

build: deps page backend

deps:
	@scripts/install-deps

# What the test build of the page is made from, type check included. What the
# build writes into the tree itself (src/generated, public/fonts) is left out,
# or running the page's tests would make the page look out of date.
PAGE_INPUTS := $(shell find frontend/src frontend/tests frontend/e2e frontend/scripts frontend/public \
    -type f -not -path 'frontend/src/generated/*' -not -path 'frontend/public/fonts/*') \
  $(wildcard frontend/*.json frontend/*.ts frontend/*.js frontend/*.html) \
  frontend/stand-in/addresses.json frontend/stand-in/index.d.mts \
  $(wildcard frontend/node_modules/.package-lock.json) \
  config/commands.json config/shared-values.json config/app.json $(wildcard config/codegen/*.mjs)
# The built page itself: a missing one, or one rewritten by hand (a release
# build, say), is built again.
PAGE_STAMP := $(BUILD_DIR)/page.stamp
PAGE_OUTPUT := $(if $(wildcard frontend/dist/index.html),frontend/dist/index.html,FORCE)

# A test build of the page: the account service is the local stand-in. Built
# only when something it is made from changed: the program embeds the page,
# and a page written anew relinks it.
page: $(PAGE_STAMP)

$(PAGE_STAMP): $(PAGE_INPUTS) $(PAGE_OUTPUT) | deps
	cd frontend && npm run build:test
	@mkdir -p $(@D) && touch $@

FORCE:

# Configured once; ninja configures again by itself when a CMake file or a
# globbed folder changes. A different build type, or another build of the
# static libcurl (scripts/native-curl: built once into a cache outside the
# tree, then only its folder is printed), configures again here.
backend: deps page
	@curl=$$(scripts/native-curl) && \
	  { grep -qx 'CMAKE_BUILD_TYPE:STRING=$(BUILD_TYPE)' $(BUILD_DIR)/CMakeCache.txt 2>/dev/null && \
	    grep -qx "HALVICOR_CURL_PREFIX:PATH=$$curl" $(BUILD_DIR)/CMakeCache.txt && [[ -f $(BUILD_DIR)/build.ninja ]] || \
	    cmake -S backend -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DHALVICOR_CURL_PREFIX="$$curl"; }
	cmake --build $(BUILD_DIR) -j $(NPROC)

# The libraries Debian ships for Linux only are cross-built once from Debian's
# sources into a cache outside the tree (scripts/mingw-deps; HALVICOR_MINGW_CACHE
# moves it); a warm cache only prints its folder.
windows: deps
	prefix=$$(scripts/mingw-deps) && \
	cmake -S backend -B $(WINDOWS_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/backend/cmake/mingw-w64-toolchain.cmake -DHALVICOR_MINGW_DEPS="$$prefix"
	cmake --build $(WINDOWS_BUILD_DIR) -j $(NPROC)

test: build windows check-layers test-page test-backend test-asan

# No include of the back end and no import of the page points up a layer (README, Layout).
check-layers: deps
	node scripts/check-layers.mjs

test-page:
	cd frontend && npm test && npm run e2e

# The same tests with every CPU kept busy by stress-ng: no test may wait on a clock.
test-under-load:
	scripts/test-under-load BUILD_DIR=$(BUILD_DIR) BUILD_TYPE=$(BUILD_TYPE)

test-backend:
	scripts/run-backend-tests $(BUILD_DIR) $(WINDOWS_BUILD_DIR)

run: build
	scripts/run-program $(BUILD_DIR)

# The native tests and the fuzz corpora again under sanitizers, each build in
# a folder of its own (without the Qt shell, which no native test runs).
test-asan: deps
	scripts/run-sanitized-tests address,undefined $(BUILD_DIR)/asan

tsan: deps
	scripts/run-sanitized-tests thread $(BUILD_DIR)/tsan

# Each fuzz target for FUZZ_SECONDS on FUZZ_JOBS processes; findings are kept
# in $(BUILD_DIR)/fuzz/findings.
FUZZ_SECONDS ?= 180
fuzz: deps
	scripts/run-fuzzers $(BUILD_DIR)/fuzz $(FUZZ_SECONDS)

# Both pages and the programs the benchmark measures, in a tree of their own;
# then the figures, printed as a table and written to $(BUILD_DIR)/bench.json.
# Needs root (live WireGuard peers) and Xvfb, as make test does.
BENCH_DIR ?= $(BUILD_DIR)/bench
BENCH_ROUNDS ?= 7
BENCH_ARGS ?=
bench: deps
	cd frontend && npm run gen && \
	  npx vite build --mode stand-in --outDir $(abspath $(BENCH_DIR))/page-test --emptyOutDir && \
	  npx vite build --outDir $(abspath $(BENCH_DIR))/page-release --emptyOutDir
	curl=$$(scripts/native-curl) && \
	cmake -S backend -B $(BENCH_DIR)/programs -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DHALVICOR_BUILD_TESTS=OFF \
	  -DHALVICOR_CURL_PREFIX="$$curl" -DHALVICOR_BUILD_BENCH=ON -DHALVICOR_PAGE_DIR=$(abspath $(BENCH_DIR))/page-test \
	  -DHALVICOR_BENCH_RELEASE_PAGE_DIR=$(abspath $(BENCH_DIR))/page-release
	cmake --build $(BENCH_DIR)/programs -j $(NPROC)
	node --experimental-websocket backend/bench/run.mjs --bin $(BENCH_DIR)/programs/bin --rounds $(BENCH_ROUNDS) \
	  --test-page $(BENCH_DIR)/page-test --release-page $(BENCH_DIR)/page-release --out $(BUILD_DIR)/bench.json $(BENCH_ARGS)
	cd frontend && npm run bench:links

format:
	find backend -name '*.cpp' -o -name '*.hpp' | grep -v '/build' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) frontend/dist
