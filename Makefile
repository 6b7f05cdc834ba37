# SPDX-License-Identifier: GPL-3.0-or-later
BUILD ?= build
JOBS ?= $(shell nproc)
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps deps-test deps-bench build run test bench clean fuzz

all: build

# What building and running need; the test tools come with `make test`.
deps:
	./scripts/install-deps run

deps-test:
	./scripts/install-deps test

deps-bench:
	./scripts/install-deps bench

build: deps
	@[ -f $(BUILD)/build.ninja ] || $(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

run: deps
	@[ -f $(BUILD)/build.ninja ] || $(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target lumetick
	./$(BUILD)/bin/lumetick

# Configured again so that a build folder made by `make run`, before the
# test tools were there, gains the tests.
test: deps-test
	$(CONFIGURE) -DBUILD_TESTING=ON -DLUMETICK_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

bench: deps-bench
	$(CONFIGURE) -DBUILD_TESTING=ON -DLUMETICK_TESTS=ON
	./bench/run-bench $(BUILD)

clean:
	rm -rf $(BUILD)

fuzz: deps-test
	FUZZ_SECONDS=$${FUZZ_SECONDS:-600} ./tests/fuzz/wav-fuzz.sh $(BUILD)/fuzz
