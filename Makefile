# Kestrune: `make run` sets up, builds and starts the game; `make test` sets up,
# builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer, has clang compile every
# file as well (warnings as errors) and runs the tests.
#
# The leak check runs at the exit of every test process. LeakSanitizer's tracer stops every thread
# then and may crash on one that is ending, so each test program that may start the platform ends
# it after its last test as the program's main does (Application::endPlatform, linked in from
# tests/support/platform_end.cpp): the workers, the sound output, SDL with its controller support
# and the GL driver's threads are gone and only the main thread is left. One child process is
# checked without it: the test whose child ends from inside the event loop (as Xlib does when the
# display goes) sets detect_leaks=0 for that child, whose GL driver threads still run at its exit.
# In the sanitizer build the programs ask the sanitizer not to follow the thread-local blocks of
# libraries loaded at run time (src/hostkit/app/PlatformPosix.cpp says why): on some heap layouts
# the leak check crashed on their bounds, the same way on every run of a machine.

JOBS ?= $(shell nproc)
# Let ccache reuse objects across checkouts in different folders.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
RUN_DIR := build/release
TEST_DIR := build/test
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
# How long `make fuzz` (and so `make test`) runs each fuzz target: a minute, and a third of
# that under CI (CI set), whose first run on two cores has an hour for everything; the seeds
# of fuzz/corpus, every crash once found among them, are run in full either way.
FUZZ_SECONDS ?= $(if $(CI),20,60)
# The program `make run` starts; a test checks that the build puts it there.
PROGRAM = $(RUN_DIR)/kestrune

CLANG_DIR := build/clang
# The Windows build: the program cross-compiled with mingw-w64 and the players' zip.
WINDOWS_DIR := build/windows

.PHONY: setup run build test traceable tidy bench fuzz clang-check clean print-program setup-windows windows test-windows

setup:
	@scripts/setup

$(RUN_DIR)/build.ninja: | setup
	cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=OFF

build: setup $(RUN_DIR)/build.ninja
	cmake --build $(RUN_DIR) -j $(JOBS) --target kestrune

run: build
	$(PROGRAM) $(ARGS)

print-program:
	@echo $(PROGRAM)

# Under CI the test build keeps only line tables (-g1) for debug information: the sanitizers'
# reports still name each function with its file and line, and the build takes a fifth less time.
TEST_DEBUG_INFO := $(if $(CI),-g1,-g)
TEST_CONFIGURE = cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRUNE_SANITIZE=ON -DKESTRUNE_WERROR=ON -DKESTRUNE_TESTS=ON -DKESTRUNE_BENCH=ON \
  -DCMAKE_C_FLAGS_DEBUG=$(TEST_DEBUG_INFO) -DCMAKE_CXX_FLAGS_DEBUG=$(TEST_DEBUG_INFO) \
  -DKESTRUNE_TRACEABLE_PROGRAM=$(CURDIR)/$(TRACEABLE_DIR)/kestrune

# The program that the test tool_heap_owners runs under heaptrack, which cannot trace the test
# build's program (AddressSanitizer's): the game built without the sanitizers, where heaptrack is
# installed only. It comes on top of the test build, so it is built as cheaply as serves: the
# program alone, unoptimised, with line tables only for debug information (by them heap_owners
# names the program's source folders) and the standard headers precompiled for every file
# (cmake/PrecompiledStandardHeaders.cmake).
TRACEABLE_DIR := build/traceable

# `make test WINDOWS=0` leaves out the Windows build and its tests under Wine.
WINDOWS ?= 1

# The Windows build and its tests under Wine come before ctest, whose test windows_zip checks the
# zip; a failure of either fails the run after both have run.
#
# The program for heaptrack is built meanwhile, at the lowest priority, from the end of the test
# build to the start of ctest: the fuzz runs, the configure scripts of the Windows libraries and
# the runs under Wine keep one core busy at a time, and the build takes what the others leave
# (on two cores it would add some 4 minutes if it ran on its own). Its output goes to
# $(TEST_DIR)/traceable.log, printed whole when it fails; a failed clang pass or fuzz run ends it.
test: setup
	$(TEST_CONFIGURE)
	cmake --build $(TEST_DIR) -j $(JOBS)
	@nice -n 19 $(MAKE) --no-print-directory traceable >$(TEST_DIR)/traceable.log 2>&1 & traceable=$$!; \
	end() { kill -- $$traceable 2>/dev/null; wait $$traceable 2>/dev/null; exit 1; }; \
	$(MAKE) --no-print-directory clang-check || end; \
	$(MAKE) --no-print-directory fuzz || end; \
	status=0; \
	if [ "$(WINDOWS)" != 0 ]; then $(MAKE) --no-print-directory test-windows WINDOWS_TESTS="$(WINDOWS_CI_TESTS)" || status=1; fi; \
	if wait $$traceable; then tail -n 1 $(TEST_DIR)/traceable.log; \
	else cat $(TEST_DIR)/traceable.log; echo "traceable: the program for heaptrack failed to build"; status=1; fi; \
	cd $(TEST_DIR) && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
	  ctest --output-on-failure --timeout 600 -j $(JOBS) || status=1; \
	exit $$status

traceable: setup
	@if command -v heaptrack >/dev/null 2>&1; then \
	  cmake -S . -B $(TRACEABLE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
	    -DCMAKE_PROJECT_INCLUDE=$(CURDIR)/cmake/PrecompiledStandardHeaders.cmake \
	    -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=OFF >/dev/null && \
	  cmake --build $(TRACEABLE_DIR) -j $(JOBS) --target kestrune; \
	else \
	  echo "traceable: no heaptrack, the program for it is not built (tool_heap_owners skips)"; \
	fi

# The fuzz targets, built by clang in their own folder with only the libraries
# they read through; skipped where there is no clang.
fuzz: setup
	@if command -v clang++ >/dev/null 2>&1; then \
	  cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	    -DCMAKE_CXX_COMPILER=clang++ -DKESTRUNE_FUZZ=ON -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=OFF >/dev/null && \
	  cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets && \
	  scripts/fuzz $(FUZZ_DIR) $(FUZZ_SECONDS); \
	else \
	  echo "fuzz: no clang++, the fuzz targets are skipped"; \
	fi

# Every C++ file of src/, tools/, bench/ and tests/ compiled by clang as well, with
# the test build's warnings as errors: clang warns of things GCC does not. Syntax
# only (clang's analyses run, nothing is generated or linked), each target's files starting
# from one precompiled header of the standard library (and GoogleTest), so it costs a
# fraction of a build. Skipped where there is no clang.
clang-check: setup
	@if command -v clang++ >/dev/null 2>&1; then \
	  cmake -S . -B $(CLANG_DIR) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DKESTRUNE_WERROR=ON -DKESTRUNE_TESTS=ON -DKESTRUNE_BENCH=ON >/dev/null && \
	  scripts/clang-check $(CLANG_DIR) $(JOBS); \
	else \
	  echo "clang-check: no clang++, the clang pass is skipped"; \
	fi

# The naming rules of .clang-tidy over every C++ file the test build compiles.
# Not part of `make test`: it takes several minutes on two cores.
tidy: setup
	$(TEST_CONFIGURE) >/dev/null
	run-clang-tidy -p $(TEST_DIR) -j $(JOBS) -quiet -extra-arg=-Wno-error -header-filter='^$(CURDIR)/(src|tests|tools|bench)/' \
	  '^$(CURDIR)/(src|tests|tools|bench)/'

# Every benchmark, then one table of their goals: fails when a benchmark fails or a goal is not met.
bench: setup
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_TESTS=OFF -DKESTRUNE_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@rm -f $(BENCH_DIR)/goals.tsv; status=0; for b in $(BENCH_DIR)/bench/bench_*; do echo "== $$b"; \
	  KESTRUNE_BENCH_GOALS=$(CURDIR)/$(BENCH_DIR)/goals.tsv SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null $$b || status=1; \
	done; bench/goals_table.py $(BENCH_DIR)/goals.tsv && exit $$status

# `make windows` builds $(WINDOWS_DIR)/kestrune.exe for 64-bit Windows and the players' zip
# $(WINDOWS_DIR)/Kestrune-win64.zip. The libraries it links are built once by scripts/windows-deps
# and kept outside the checkout (see there); their DLLs are copied beside the program, so that
# `wine $(WINDOWS_DIR)/kestrune.exe` runs it. A build folder configured with another prefix (of
# other versions) is configured anew, so that no library of the old one stays in its cache.
setup-windows: setup
	@scripts/setup-windows

windows: setup-windows
	@prefix=$$(scripts/windows-deps) && prefix=$$(printf '%s\n' "$$prefix" | tail -1) && \
	if [ -f $(WINDOWS_DIR)/CMakeCache.txt ] && \
	  ! grep -qxF "KESTRUNE_WINDOWS_PREFIX:PATH=$$prefix" $(WINDOWS_DIR)/CMakeCache.txt; then \
	  rm -f $(WINDOWS_DIR)/CMakeCache.txt; \
	fi && \
	cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	  -DKESTRUNE_WINDOWS_PREFIX="$$prefix" -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_TESTS=ON -DKESTRUNE_BENCH=OFF && \
	cmake --build $(WINDOWS_DIR) -j $(JOBS) --target kestrune && \
	cp "$$prefix"/bin/*.dll $(WINDOWS_DIR)/ && \
	scripts/windows-zip $(WINDOWS_DIR)/kestrune.exe $(WINDOWS_DIR)/Kestrune-win64.zip "$$prefix"/share/licences

# The Windows build's test programs (test_<layer>, test_main), built in the same folder as the
# program (its objects serve both) and run under Wine on a private Xvfb, each program once
# (scripts/wine-test); then the program itself played under Wine (scripts/wine-play). Both run
# whatever the first gave; a run skipped (77: no Wine or Xvfb) is no failure. The tools are not
# built for Windows.
#
# `make test` runs the platform layer's and the slot store's programs and the scripts (compiling
# every test program for Windows as well would add some 20 minutes of processor time to a run on
# two cores); `make test-windows` alone runs them all. WINDOWS_TESTS names the programs.
WINDOWS_CI_TESTS := test_hostkit test_save
WINDOWS_TESTS ?=
test-windows: windows
	cmake --build $(WINDOWS_DIR) -j $(JOBS) --target \
	  $(if $(WINDOWS_TESTS),$(WINDOWS_TESTS),$$(ninja -C $(WINDOWS_DIR) -t targets | sed -n 's/^\(test_[a-z_]*\): phony$$/\1/p'))
	@status=0; \
	scripts/wine-test $(WINDOWS_DIR) $(WINDOWS_TESTS) --jobs $(JOBS) || { [ $$? -eq 77 ] || status=1; }; \
	scripts/wine-play $(WINDOWS_DIR) || { [ $$? -eq 77 ] || status=1; }; \
	exit $$status

clean:
	rm -rf build
