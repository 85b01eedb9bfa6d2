# make run   – install what is missing, build, and start Tavimel under Wine
# make test  – install what is missing, build, and run every test
# make build – build build/bin/Tavimel.exe
# make bench – build and run the benchmarks
BUILD ?= build
export BUILD

.PHONY: all build run test bench setup clean
all: build

setup:
	@scripts/setup.sh

build: setup
	@TAVIMEL_TESTS=OFF scripts/build.sh w32

run: setup
	@scripts/run.sh

test:
	@scripts/test.sh

bench: setup
	@scripts/bench.sh

clean:
	rm -rf $(BUILD)/w32 $(BUILD)/w16p $(BUILD)/w64 $(BUILD)/bin
