BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps build run test bench clean fuzz

all: build

deps:
	./scripts/install-deps

build: deps
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/bin/lumetick

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	./bench/run-bench $(BUILD)

clean:
	rm -rf $(BUILD)

fuzz: deps
	FUZZ_SECONDS=$${FUZZ_SECONDS:-600} ./tests/fuzz/wav-fuzz.sh $(BUILD)/fuzz
