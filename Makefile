# make run   — install what is missing, build, start the program with the stand-ins
# make test  — install what is missing, build, run every test
# make build — build the page and every program without running tests
# make windows — cross-build the core and its Windows tests (run by make test under Wine)

SHELL := /bin/bash
BUILD_DIR ?= build
WINDOWS_BUILD_DIR ?= $(BUILD_DIR)/windows
BUILD_TYPE ?= RelWithDebInfo
NPROC := $(shell nproc)

.PHONY: run test build deps page backend windows test-backend test-page clean format

build: deps page backend

deps:
	@scripts/install-deps

# A test build of the page: the account service is the local stand-in.
page: deps
	cd frontend && npm run build:test

backend: deps page
	cmake -S backend -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD_DIR) -j $(NPROC)

windows: deps
	cmake -S backend -B $(WINDOWS_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/backend/cmake/mingw-w64-toolchain.cmake
	cmake --build $(WINDOWS_BUILD_DIR) -j $(NPROC)

test: build windows test-page test-backend

test-page:
	cd frontend && npm test && npm run e2e

test-backend:
	scripts/run-backend-tests $(BUILD_DIR) $(WINDOWS_BUILD_DIR)

run: build
	scripts/run-program $(BUILD_DIR)

format:
	find backend -name '*.cpp' -o -name '*.hpp' | grep -v '/build' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) frontend/dist
