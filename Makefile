# The commands a user needs: `make run`, `make deb` and `make test`. Each
# installs what is missing with apt-get (through sudo when not root), builds,
# and does its job; `make run`, `make deb` and `make web` install only what
# building and running need. `make check`, the quick loop while changing the
# code, installs nothing.

# The builds' own makes are quiet about the folders they enter.
MAKEFLAGS += --no-print-directory

BUILD ?= build
JOBS ?= $(shell nproc)
# What building and running need on Debian.
RUN_PACKAGES := cmake g++ make pkg-config libsdl2-dev libx11-dev libpng-dev
# The package: dpkg-shlibdeps computes its dependencies, file tells CPack
# which files are programs.
DEB_PACKAGES := $(RUN_PACKAGES) dpkg-dev file
# The page: emscripten, whose optimiser needs acorn, and esbuild; the font
# and the icons are made by the native compiler, with libpng; python3 serves
# it (make web-serve).
WEB_PACKAGES := cmake make g++ libpng-dev python3 emscripten node-acorn esbuild nodejs
# The libraries the tests are built with: GoogleTest, and giflib, which reads
# back the GIFs we write.
TEST_LIBRARIES := libgtest-dev libgif-dev
# What the tests need besides; openbox and weston: the window tests on X11
# under a real window manager and on Wayland.
PACKAGES := $(DEB_PACKAGES) $(WEB_PACKAGES) $(TEST_LIBRARIES) xvfb xdotool imagemagick x11-utils \
            openbox weston lintian desktop-file-utils chromium
# npm comes inside some builds of nodejs, which then refuse Debian's npm.
PACKAGES += $(if $(shell command -v npm 2>/dev/null),,npm)

# The fuzzer needs clang and its libFuzzer runtime; make tidy clang-tidy.
PACKAGES += clang libclang-rt-14-dev clang-tidy

# The performance benchmark needs Google Benchmark and the X test extension.
PACKAGES += libbenchmark-dev libxtst-dev

SUDO := $(if $(filter 0,$(shell id -u)),,sudo)

.PHONY: all deps deps-run deps-deb deps-web build build-run run deb test pictures clean tidy

all: build

# The Debian packages of $(1) that are missing, in a shell variable.
define missing_of
missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done)
endef

# Installs the Debian packages of $(1) that are missing.
define install_missing
@$(call missing_of,$(1)); \
if [ -n "$$missing" ]; then \
  echo "Installing:" $$missing; \
  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
fi
endef

deps:
	$(call install_missing,$(sort $(PACKAGES)))
deps-run:
	$(call install_missing,$(RUN_PACKAGES))
deps-deb:
	$(call install_missing,$(DEB_PACKAGES))
deps-web:
	$(call install_missing,$(WEB_PACKAGES))

# Each long step says what it does as it starts.
step = @echo "== $(1)"

# Each build folder is configured from its preset in CMakePresets.json,
# all but test-clang's.
build: deps
	$(call step,the program and the tests in $(BUILD)/)
	cmake --preset plain -B $(BUILD) -DROVOS_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

# A build folder made by `make run` (the run preset) leaves the tests out,
# so that running needs no test library; `make test` turns them on in the
# same folder. It builds rovos-replay beside rovos, for the README's scripts.
build-run: deps-run
	cmake --preset run -B $(BUILD) $(if $(wildcard $(BUILD)/CMakeCache.txt),,-DROVOS_TESTS=OFF)
	cmake --build $(BUILD) -j $(JOBS) --target rovos rovos-replay small_font

# The program runs in run/, beside the build folders rather than in one, so
# that `make clean` keeps its config.cfg: the font is copied in, and a
# config.cfg with the default cyan desktop unless one is there already.
RUN_DIR ?= run
run: build-run
	mkdir -p $(RUN_DIR)
	cp $(BUILD)/LITT.CHR $(RUN_DIR)/LITT.CHR
	[ -e $(RUN_DIR)/config.cfg ] || printf '3\r\n' > $(RUN_DIR)/config.cfg
	cd $(RUN_DIR) && $(abspath $(BUILD))/rovos

# The Debian package, rovos_VERSION_ARCH.deb in build-deb/: a release build
# for /usr with Debian's own compiler and linker flags, without the tests.
DEB_BUILD ?= build-deb
# Warnings are errors there only under make test: a user's make deb never fails
# on a warning that a newer compiler or Debian's flags add.
DEB_WARNINGS_AS_ERRORS ?= OFF
deb: deps-deb
	$(call step,the Debian package in $(DEB_BUILD)/)
	cmake --preset package -B $(DEB_BUILD) -DCMAKE_COMPILE_WARNING_AS_ERROR=$(DEB_WARNINGS_AS_ERRORS) \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB
	@ls $(DEB_BUILD)/rovos_*.deb

test: DEB_WARNINGS_AS_ERRORS := ON
# The cross builds take the generator tools from $(BUILD), built first,
# rather than building them once more each; on its own, make web or make
# windows builds its own (tools/CMakeLists.txt).
test: NATIVE_TOOLS := $(abspath $(BUILD))
test: build web web-deps deb tidy windows
	$(call step,the whole suite in $(BUILD)/)
	cd $(BUILD) && ROVOS_WEB_BUILD=$(abspath $(WEB_BUILD)) ROVOS_DEB_BUILD=$(abspath $(DEB_BUILD)) \
	  ROVOS_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD)) \
	  ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-sanitized
	$(MAKE) --no-print-directory test-clang

# The quick loop while changing the code: builds what changed in $(BUILD) and
# runs the fast tests, all but the real window, the page, the package and the
# slow ones, in seconds. It installs nothing: a first run builds the tests,
# with the test libraries that make test or make build installs.
.PHONY: check test-clang
check:
	@[ -e $(BUILD)/tests/CTestTestfile.cmake ] || { \
	  ! command -v dpkg-query >/dev/null || { $(call missing_of,$(TEST_LIBRARIES)); [ -z "$$missing" ]; } || \
	  { echo "make check installs nothing, and the tests need $$missing: run make test (or make build) first: it installs the test libraries"; exit 1; }; \
	  cmake --preset plain -B $(BUILD) -DROVOS_TESTS=ON; }
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest -j $(JOBS) --progress --output-on-failure -LE 'window|page|package|slow'

# The page is emscripten's build, the same whichever build's suite runs: it is
# tested once, in $(BUILD)/, and the sanitizer and clang suites leave it out.
NOT_THE_PAGE := -LE page

# A packager's build beside our own, so that other compilers and build types
# cannot rot unseen: plain cmake, Release, with clang, its tests run. It is
# the one build without a preset, on purpose: a packager has none. Warnings
# are errors here too, as in our own builds.
CLANG_BUILD ?= build-clang
test-clang: deps
	$(call step,a packager's Release build with clang in $(CLANG_BUILD)/ and its suite)
	cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DROVOS_TESTS=ON
	cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && ctest --output-on-failure -j $(JOBS) $(NOT_THE_PAGE)

# The Windows programs, cross-built with MinGW-w64 in build-windows/, with
# rovos-VERSION-win64.zip and the installer rovos-VERSION-setup.exe; libpng
# is built from Debian's source package first, and the build's tools and
# tests run under Wine in the build folder's own prefix. The font and the
# icon are made by the native compiler, with libpng.
WINDOWS_BUILD ?= build-windows
WINDOWS_PACKAGES := cmake make dpkg-dev g++ libpng-dev g++-mingw-w64-x86-64-posix libz-mingw-w64-dev \
                    nsis wine64 wine
.PHONY: windows deps-windows
deps-windows:
	$(call install_missing,$(WINDOWS_PACKAGES))
windows: deps-windows
	$(call step,the Windows programs in $(WINDOWS_BUILD)/)
	JOBS=$(JOBS) bash packaging/windows/debian_libpng.sh $(WINDOWS_BUILD)/libpng cmake/mingw-w64.cmake
	cmake --preset windows -B $(WINDOWS_BUILD) -DROVOS_NATIVE_TOOLS=$(NATIVE_TOOLS)
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The browser page: build-web/site/ holds all that a static web server needs,
# and nothing else; the build's own files stay in build-web/.
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
.PHONY: web web-serve web-deps

web: deps-web
	$(call step,the browser page in $(WEB_BUILD)/)
	emcmake cmake --preset browser -B $(WEB_BUILD) -DROVOS_NATIVE_TOOLS=$(NATIVE_TOOLS)
	cmake --build $(WEB_BUILD) -j $(JOBS)

web-serve: web
	@python3 tools/serve_page.py $(WEB_PORT) $(WEB_BUILD)/site

# The browser test's npm packages, as web/package-lock.json pins them.
web-deps: deps
	cd web && { [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; }

# The performance benchmark: every figure of the performance goals beside
# its goal, as medians of BENCH_REPS runs of the real program under Xvfb
# (about a minute a run); then the idle CPU of rovos.exe under Wine, when
# make windows has made it.
BENCH_REPS ?= 3
.PHONY: bench
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target rovos_bench
	$(BUILD)/bench/rovos_bench --reps $(BENCH_REPS)
	@if [ -x $(WINDOWS_BUILD)/rovos.exe ]; then bash bench/windows_idle.sh $(WINDOWS_BUILD) 20; \
	  else echo "windows idle: no Windows build (make windows makes it)"; fi

# clang-tidy with the checks of .clang-tidy over every source file the build
# compiles (its compile_commands.json), and ESLint over the page's
# JavaScript (web/eslint.config.js); any finding fails.
tidy: build web-deps
	$(call step,ESLint over the page's script and clang-tidy over $(BUILD)/'s sources)
	cd web && npx --no-install eslint .
	bash tools/run_tidy.sh $(BUILD) $(JOBS) $(abspath .)

# The documents' pictures: docs/pictures/*.png and tour.gif, made by the
# scripts in examples/, and web.png, the page in chromium; then the pictures
# of tests/reference/ that differ from what the tests see now.
pictures: build web web-deps
	bash tools/make_pictures.sh $(BUILD) docs/pictures
	node web/test/page_picture.mjs $(WEB_BUILD) docs/pictures/web.png
	bash tools/renew_references.sh $(BUILD) tests/reference

# Every build folder, and nothing a user saved: run/ stays.
clean:
	rm -rf $(BUILD) $(WEB_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) $(CLANG_BUILD) \
	  $(WINDOWS_BUILD)

# The whole suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of its own. Any report stops the
# program it is in, and the log of every test, passed or not, is searched
# for reports as well.
ASAN_BUILD ?= build-asan
SANITIZER_ENV := ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
                 UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
SANITIZER_REPORT := runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)

.PHONY: test-sanitized fuzz soak

# Warnings are errors here too (the preset).
test-sanitized: deps
	$(call step,the suite under AddressSanitizer and UndefinedBehaviorSanitizer in $(ASAN_BUILD)/)
	cmake --preset sanitizers -B $(ASAN_BUILD)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) || exit 1; status=0; \
	  $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) $(NOT_THE_PAGE) || status=$$?; \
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
	cmake --preset fuzzing -B $(FUZZ_BUILD)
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
