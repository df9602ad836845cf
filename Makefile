# make run   — install what is missing, build, start the program with the stand-ins
# make test  — install what is missing, build, run every test
# make build — build the page and every program without running tests

SHELL := /bin/bash
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
NPROC := $(shell nproc)

.PHONY: run test build deps page backend test-backend test-page clean format

build: deps page backend

deps:
	@scripts/install-deps

page: deps
	cd frontend && npm run build

backend: deps page
	cmake -S backend -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build $(BUILD_DIR) -j $(NPROC)

test: build test-page test-backend

test-page:
	cd frontend && npm test && npm run e2e

test-backend:
	scripts/run-backend-tests $(BUILD_DIR)

run: build
	scripts/run-program $(BUILD_DIR)

format:
	find backend -name '*.cpp' -o -name '*.hpp' | grep -v '/build' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) frontend/dist
