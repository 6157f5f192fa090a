# The two commands of the README:
#   make run    build the game and play it (a window; headless tour without a display)
#   make test   build and run every test, then again under AddressSanitizer + UBSan, then the fuzzers briefly
JOBS ?= $(shell nproc)

.PHONY: deps build run test test-fast fuzz clean

deps:
	@scripts/install-deps

build: deps
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS)

run: build
	@scripts/run-game

test: deps
	@cmake --preset ci >/dev/null
	@cmake --build build/ci -j $(JOBS)
	@ctest --test-dir build/ci -j $(JOBS) --output-on-failure --timeout 300
	@cmake --preset ci-asan-ubsan >/dev/null
	@cmake --build build/ci-asan-ubsan -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir build/ci-asan-ubsan -j $(JOBS) --output-on-failure --timeout 600
	@scripts/fuzz --short

# Each fuzz program for a minute (FUZZ_SECONDS=N to change), new inputs every run.
FUZZ_SECONDS ?= 60
fuzz: deps
	@scripts/fuzz $(FUZZ_SECONDS)

# The normal build's tests only, for quick iterations.
test-fast: deps
	@cmake --preset ci >/dev/null
	@cmake --build build/ci -j $(JOBS)
	@ctest --test-dir build/ci -j $(JOBS) --output-on-failure --timeout 300

clean:
	rm -rf build
