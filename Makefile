# The two commands a user needs: `make run` and `make test`. Each installs
# what is missing with apt-get (through sudo when not root), builds, and
# does its job.

BUILD ?= build
JOBS ?= $(shell nproc)
# What building, testing and running need on Debian.
PACKAGES := cmake g++ make pkg-config libsdl2-dev libpng-dev libgif-dev libgtest-dev \
            xvfb xdotool imagemagick x11-utils \
            emscripten node-acorn nodejs chromium
# npm comes inside some builds of nodejs, which then refuse Debian's npm.
PACKAGES += $(if $(shell command -v npm 2>/dev/null),,npm)

# The fuzzer needs clang and its libFuzzer runtime.
PACKAGES += clang libclang-rt-14-dev

# The performance benchmark needs Google Benchmark and the X test extension.
PACKAGES += libbenchmark-dev libxtst-dev

SUDO := $(if $(filter 0,$(shell id -u)),,sudo)

.PHONY: all deps build run test pictures clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The program runs in build/run, which holds the small font and, unless one
# is there already, a config.cfg with the default cyan desktop.
run: build
	mkdir -p $(BUILD)/run
	cp $(BUILD)/LITT.CHR $(BUILD)/run/LITT.CHR
	[ -e $(BUILD)/run/config.cfg ] || printf '3\r\n' > $(BUILD)/run/config.cfg
	cd $(BUILD)/run && ../rovos

test: build web web-deps
	cd $(BUILD) && ROVOS_WEB_BUILD=$(abspath $(WEB_BUILD)) ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-sanitized

# The browser page: build-web/site/ holds all that a static web server needs,
# and nothing else; the build's own files stay in build-web/.
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
.PHONY: web web-serve web-deps

web: deps
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WEB_BUILD) -j $(JOBS)

web-serve: web
	@echo "R.O.V. OS: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)/site

# The browser test's npm packages, as web/package-lock.json pins them.
web-deps: deps
	cd web && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; }

# The performance benchmark: every figure of the performance goals beside
# its goal, as medians of BENCH_REPS runs of the real program under Xvfb
# (about a minute a run).
BENCH_REPS ?= 3
.PHONY: bench
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target rovos_bench
	$(BUILD)/bench/rovos_bench --reps $(BENCH_REPS)

# The README's pictures: docs/*.png and docs/tour.gif, made by the scripts
# in examples/, and docs/web.png, the page in chromium.
pictures: build web web-deps
	bash tools/make_pictures.sh $(BUILD) docs
	node web/test/page_picture.mjs $(WEB_BUILD) docs/web.png

clean:
	rm -rf $(BUILD) $(WEB_BUILD)

# The whole suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of its own. Any report stops the
# program it is in, and the log of every test, passed or not, is searched
# for reports as well.
ASAN_BUILD ?= build-asan
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
                 UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
SANITIZER_REPORT := runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)

.PHONY: test-sanitized fuzz soak

# Warnings are checked by the plain build; under the sanitizers' instrumentation
# GCC warns of things that are not there.
test-sanitized: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVOS_SANITIZE=ON -DROVOS_WERROR=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) || exit 1; status=0; \
	  $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) || status=$$?; \
	  if grep -Eq '$(SANITIZER_REPORT)' Testing/Temporary/LastTest.log; then \
	    grep -E -m 5 -B2 -A12 '$(SANITIZER_REPORT)' Testing/Temporary/LastTest.log; \
	    echo "Sanitizer reports in $(ASAN_BUILD)/Testing/Temporary/LastTest.log"; status=1; \
	  fi; exit $$status

# libFuzzer over the reading of config.cfg, built with clang and both
# sanitizers: FUZZ_SECONDS of fuzzing, from the seeds of fuzz/corpus. What it
# finds new is kept in build-fuzz/corpus, a failing input in build-fuzz/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 300
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DROVOS_FUZZ=ON -DROVOS_WERROR=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target config_fuzzer
	mkdir -p $(FUZZ_BUILD)/corpus
	$(FUZZ_BUILD)/fuzz/config_fuzzer -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	  -artifact_prefix=$(abspath $(FUZZ_BUILD))/ $(abspath $(FUZZ_BUILD))/corpus $(abspath fuzz/corpus)

# The random-input run over the whole shell at length: SOAK_CALLS driver
# calls from SEED (a random seed when empty), with how often each menu,
# dialog and entry was reached.
SOAK_CALLS ?= 1000000
SEED ?=
soak: build
	ROVOS_RANDOM_CALLS=$(SOAK_CALLS) ROVOS_RANDOM_SEED=$(SEED) $(BUILD)/tests/rovos_random_input \
	  --gtest_filter=RandomInput.DISABLED_Soak --gtest_also_run_disabled_tests
