# The two commands of the README:
#   make run    build the game and play it (a window; headless tour without a display)
#   make test   check the formatting, build and run every test, then again under AddressSanitizer
#               + UBSan, then a short round of every fuzzer, then the browser version in headless Chromium
# More:
#   make format     reformat every source file with the repo's .clang-format
#   make test-fast  the normal build's tests only, for quick iterations
#   make test-tsan  the threaded test programs (TSAN_TESTS) under ThreadSanitizer (CI runs it)
#   make fuzz       each fuzz program for a minute (FUZZ_SECONDS=N)
#   make web        build the browser version into build/web/ and serve it (HOST, PORT)
#   make test-web   build the browser version and play it in headless Chromium (make test ends with it)
JOBS ?= $(shell nproc)
CLANG_FORMAT ?= clang-format-14
# Test programs that run threads of their own (the ad network's loader, the audio device, the
# settings store's crash tests); add yours here.
TSAN_TESTS ?= wf_adsdk_tests wf_ads_tests wf_audio_tests wf_store_tests
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# New build folders use Ninja when it is there: on two cores it keeps both busy where make's
# per-folder steps leave one waiting (a cold ci build ~13% faster). Existing folders keep theirs.
CMAKE_GENERATOR ?= $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles)
export CMAKE_GENERATOR
# $(call timed,STAGE,COMMAND): runs COMMAND and prints how long it took, so that a run's log
# shows where its time went.
timed = s=$$(date +%s); $(2) && echo "make: $(1) took $$(( $$(date +%s) - s )) s"

.PHONY: deps web-deps build run web test test-fast test-tsan test-web format format-check fuzz clean

deps:
	@scripts/install-deps

# The native build never needs emscripten or a browser; the web targets add them.
web-deps:
	@scripts/install-deps --web

build: deps
	@cmake --preset release >/dev/null
	@cmake --build build/release -j $(JOBS)

run: build
	@scripts/run-game

web: web-deps
	@JOBS=$(JOBS) scripts/build-web
	@scripts/serve-web

test: deps format-check test-fast
	@cmake --preset ci-asan-ubsan >/dev/null
	@$(call timed,the sanitizer build,cmake --build build/ci-asan-ubsan -j $(JOBS))
	@$(call timed,the sanitizer tests,$(SANITIZER_ENV) ctest --test-dir build/ci-asan-ubsan -j $(JOBS) --output-on-failure --timeout 600)
	@$(call timed,the fuzzers,JOBS=$(JOBS) scripts/fuzz --short)
	@$(call timed,the browser version,$(MAKE) --no-print-directory test-web)

# Each fuzz program for a minute (FUZZ_SECONDS=N to change), new inputs every run.
FUZZ_SECONDS ?= 60
fuzz: deps
	@JOBS=$(JOBS) scripts/fuzz $(FUZZ_SECONDS)

test-fast: deps
	@cmake --preset ci >/dev/null
	@$(call timed,the ci build,cmake --build build/ci -j $(JOBS))
	@$(call timed,the ci tests,ctest --test-dir build/ci -j $(JOBS) --output-on-failure --timeout 300)

test-tsan: deps
	@cmake --preset ci-tsan >/dev/null
	@$(call timed,the ThreadSanitizer build,cmake --build build/ci-tsan -j $(JOBS) --target $(TSAN_TESTS))
	@TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
		ctest --test-dir build/ci-tsan -j $(JOBS) --output-on-failure --timeout 600 \
		-L '^($(subst $() ,|,$(strip $(TSAN_TESTS))))$$'

test-web: web-deps
	@JOBS=$(JOBS) scripts/test-web

# Fails, naming each file, when a tracked C++ file differs from its clang-format output.
format-check:
	@files=$$(git ls-files '*.cpp' '*.h'); \
	if ! $(CLANG_FORMAT) --dry-run --Werror $$files 2>/tmp/wf-format.$$$$; then \
		grep -o '^[^: ]*\.\(cpp\|h\):[0-9]*:[0-9]*: ' /tmp/wf-format.$$$$ | cut -d: -f1 | sort -u | sed 's/^/unformatted: /'; \
		rm -f /tmp/wf-format.$$$$; \
		echo "format check failed: run 'make format' and commit the result"; exit 1; \
	fi; rm -f /tmp/wf-format.$$$$

format:
	@git ls-files '*.cpp' '*.h' | xargs $(CLANG_FORMAT) -i

clean:
	rm -rf build
