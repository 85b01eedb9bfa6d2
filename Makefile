# make run   – install what is missing, build, and start Tavimel under Wine
# make test  – install what is missing, build, and run every test
# make build – build build/bin/Tavimel.exe
# make bench – build and run the benchmarks
# make dist  – the Windows release: dist/Tavimel-<version>-windows.zip and its checksum
# make install, make uninstall – Tavimel for this user (PREFIX ~/.local), under Wine
# make screenshot – the README's picture, docs/tavimel-at-work.png, from the real program
BUILD ?= build
export BUILD

.PHONY: all build run test bench dist install uninstall screenshot setup clean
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

dist: setup
	@scripts/dist.sh

install: setup
	@scripts/install.sh install

uninstall:
	@scripts/install.sh uninstall

screenshot: setup
	@scripts/screenshot.sh

clean:
	rm -rf $(BUILD)/w32 $(BUILD)/w16p $(BUILD)/w16 $(BUILD)/w64 $(BUILD)/bin dist
